#include "gui/widgets/BcdWidget.h"

#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

namespace {

const QString& digitText(int value) {
    static const QString digits[16] = {
        QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
        QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("A"), QStringLiteral("B"),
        QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
    };
    return digits[value & 0xF];
}

QPushButton* arrowButton(QWidget* parent, const char* icon) {
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(48, 48));
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0; margin: 0; border-width: 0; }"));
    button->setFlat(true);
    button->setMinimumSize(64, 32);
    button->setMaximumSize(64, 32);
    return button;
}

}  // namespace

BcdWidget::BcdWidget(QWidget* parent, Mode mode) : QWidget(parent), mode_(mode) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    up_ = arrowButton(this, ":/res/arrow-up.ico");
    edit_ = new QLineEdit(QStringLiteral("0"), this);
    edit_->setMaxLength(1);
    edit_->setInputMask(QStringLiteral("9"));
    edit_->setAlignment(Qt::AlignHCenter);
    edit_->setFrame(true);
    edit_->setMinimumSize(64, 64);
    edit_->setMaximumSize(64, 64);
    edit_->setStyleSheet(QStringLiteral("Font: 36pt"));
    down_ = arrowButton(this, ":/res/arrow-down.ico");

    layout->addWidget(up_);
    layout->addWidget(edit_);
    layout->addWidget(down_);
    layout->setGeometry(QRect(0, 0, 24, 64));
    setGeometry(0, 0, 24, 64);
    setFocusProxy(edit_);
    showValue();

    connect(up_, &QPushButton::clicked, this, [this] { step(+1); });
    connect(down_, &QPushButton::clicked, this, [this] { step(-1); });
    connect(edit_, &QLineEdit::textEdited, this, &BcdWidget::edited);
}

void BcdWidget::step(int delta) {
    value_ = (value_ + delta + base()) % base();
    showValue();
    emit valueChanged(value_);
}

void BcdWidget::edited(const QString& text) {
    static const QString decimal = QStringLiteral("0123456789");
    static const QString hexadecimal = QStringLiteral("0123456789abcdef");
    const int position = (mode_ == HEX ? hexadecimal : decimal).indexOf(text, 0, Qt::CaseInsensitive);
    if (position < 0) {
        edit_->undo();
    } else if (position != value_) {
        value_ = position;
        emit valueChanged(value_);
    }
    showValue();
}

void BcdWidget::setMode(Mode mode) {
    mode_ = mode;
    if (mode == DEC) {
        if (value_ > 9) value_ = 0;
        edit_->setInputMask(QStringLiteral("9"));
    } else {
        edit_->setInputMask(QStringLiteral("H"));
    }
    showValue();
}

void BcdWidget::setValue(int value) {
    if (value < 0) value = 0;
    value_ = mode_ == HEX ? (value & 0xF) : value % 10;
    showValue();
}

void BcdWidget::showValue() { edit_->setText(digitText(value_)); }

}  // namespace gui
