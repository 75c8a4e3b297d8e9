#include "gui/widgets/FocusFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace gui {

FocusFrame::FocusFrame(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("focusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    follow(QApplication::focusWidget());
}

void FocusFrame::follow(QWidget* now) {
    if (framed_) framed_->removeEventFilter(this);
    // The window's own widgets only; a box or a dialog has its own.
    framed_ = now && now != this && now->window() == parentWidget() ? now : nullptr;
    if (framed_) framed_->installEventFilter(this);
    place();
}

void FocusFrame::place() {
    if (!framed_ || !framed_->isVisible()) {
        hide();
        return;
    }
    const QPoint at = framed_->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(at, framed_->size()).adjusted(-kWidth - 1, -kWidth - 1, kWidth + 1, kWidth + 1));
    raise();
    show();
    update();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        // The framed widget, or the window's layout, moved it.
        if (watched == framed_ || watched == parentWidget()) place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), kWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = kWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 3, 3);
}

}  // namespace gui
