// One digit with an up and a down button, decimal or hexadecimal.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace gui {

class BcdWidget : public QWidget {
    Q_OBJECT
public:
    enum Mode { DEC = 0, HEX = 1 };
    Q_ENUM(Mode)

private:
    Q_PROPERTY(Mode mode READ mode WRITE setMode)
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit BcdWidget(QWidget* parent = nullptr, Mode mode = DEC);

    Mode mode() const { return mode_; }
    int value() const { return value_; }

    QLineEdit* lineEdit() const { return edit_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }

signals:
    void valueChanged(int value);

public slots:
    void setMode(Mode mode);
    void setValue(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int delta);
    void edited(const QString& text);
    void showValue();
    int base() const { return mode_ == HEX ? 16 : 10; }

    Mode mode_;
    QLineEdit* edit_;
    QPushButton* up_;
    QPushButton* down_;
    int value_ = 0;
};

}  // namespace gui
