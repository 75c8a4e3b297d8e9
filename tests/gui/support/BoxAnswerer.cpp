/*
 * Looks every 10 ms for an active modal message box and clicks one of its buttons; the timer keeps
 * firing inside the box's own event loop. A box is recorded when first seen, then answered once
 * the test's hook agrees or its time is up.
 */
#include "BoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>

namespace guitest {

BoxAnswerer::BoxAnswerer() {
    poller_.setInterval(10);
    connect(&poller_, &QTimer::timeout, this, &BoxAnswerer::poll);
    poller_.start();
}

QMessageBox* BoxAnswerer::openBox() const { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

void BoxAnswerer::poll() {
    QMessageBox* box = openBox();
    if (!box || !box->isVisible()) return;
    if (box != lastSeen_) {
        lastSeen_ = box;
        seen_.append(SeenBox{box->windowTitle(), box->text(), box->informativeText(), box->detailedText()});
        openFor_.start();
    }
    if (whileOpen_ && !whileOpen_(box) && openFor_.elapsed() < boundMs_) return;
    QMessageBox::StandardButton button = answers_.value(box->windowTitle(), QMessageBox::NoButton);
    // With no answer set, a Yes/No box gets No; a box with neither No nor Ok gets its first
    // button.
    if (button == QMessageBox::NoButton)
        button = box->button(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    QAbstractButton* target = box->button(button);
    if (!target && !box->buttons().isEmpty()) target = box->buttons().first();
    // Forgotten before the click, so a later box at the same address is recorded anew.
    lastSeen_ = nullptr;
    if (target) target->click();
}

int BoxAnswerer::count(const QString& title) const {
    int n = 0;
    for (const SeenBox& b : seen_)
        if (b.title == title) ++n;
    return n;
}

QString BoxAnswerer::titles() const {
    QStringList list;
    for (const SeenBox& b : seen_) list << b.title + QStringLiteral(": ") + b.text;
    return list.join(QStringLiteral(" | "));
}

}  // namespace guitest
