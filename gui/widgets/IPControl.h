// Three decimal digit widgets read as one number 0 to 999 (set as 0 to 255).
#pragma once

#include <QObject>

namespace gui {

class BcdWidget;

class IPControl : public QObject {
    Q_OBJECT
public:
    IPControl() = default;

    void attach(BcdWidget* hundreds, BcdWidget* tens, BcdWidget* units);
    void setEnabled(bool on);
    // Clamped to 0...255; emits nothing.
    void setValue(int value);
    // The digits of value (0...999) put in as the operator would type them:
    // a change emits valueChanged. Nothing while the digits are disabled.
    void enter(int value);
    int value() const { return value_; }

signals:
    void valueChanged(int value);

private:
    void recombine();

    BcdWidget* hundreds_ = nullptr;
    BcdWidget* tens_ = nullptr;
    BcdWidget* units_ = nullptr;
    int value_ = 0;
};

}  // namespace gui
