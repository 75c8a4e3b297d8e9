#include "gui/widgets/BcdWidget.h"

#include <QIcon>
#include <QKeyEvent>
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

// Sized so that the row of six digits and the window fit a 1024 x 600
// screen: a digit is 48 px wide, arrows and field 88 px high together.
constexpr int kDigitWidth = 48;
constexpr int kArrowHeight = 22;
constexpr int kFieldHeight = 44;

QPushButton* arrowButton(QWidget* parent, const char* icon) {
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(kArrowHeight + 8, kArrowHeight + 8));
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0; margin: 0; border-width: 0; }"));
    button->setFlat(true);
    // Clicked, not tabbed to: the field takes the keys (arrows type digits).
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kDigitWidth, kArrowHeight);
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
    edit_->setFixedSize(kDigitWidth, kFieldHeight);
    edit_->setStyleSheet(QStringLiteral("Font: 24pt"));
    down_ = arrowButton(this, ":/res/arrow-down.ico");

    layout->addWidget(up_);
    layout->addWidget(edit_);
    layout->addWidget(down_);
    layout->setGeometry(QRect(0, 0, kDigitWidth, kArrowHeight * 2 + kFieldHeight));
    setGeometry(0, 0, kDigitWidth, kArrowHeight * 2 + kFieldHeight);
    setFocusProxy(edit_);
    showValue();

    connect(up_, &QPushButton::clicked, this, [this] { step(+1); });
    connect(down_, &QPushButton::clicked, this, [this] { step(-1); });
    connect(edit_, &QLineEdit::textEdited, this, &BcdWidget::edited);
    edit_->installEventFilter(this);
}

bool BcdWidget::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys in the field do what the arrow buttons do.
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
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
