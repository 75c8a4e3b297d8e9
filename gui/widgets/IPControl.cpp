#include "gui/widgets/IPControl.h"

#include <algorithm>

#include "gui/widgets/BcdWidget.h"

namespace gui {

void IPControl::attach(BcdWidget* hundreds, BcdWidget* tens, BcdWidget* units) {
    hundreds_ = hundreds;
    tens_ = tens;
    units_ = units;
    for (BcdWidget* digit : {hundreds_, tens_, units_}) {
        if (!digit) continue;
        digit->setMode(BcdWidget::DEC);
        connect(digit, &BcdWidget::valueChanged, this, &IPControl::recombine);
    }
}

void IPControl::recombine() {
    if (!hundreds_ || !tens_ || !units_) return;
    const int v = hundreds_->value() * 100 + tens_->value() * 10 + units_->value();
    if (v == value_) return;
    value_ = v;
    emit valueChanged(v);
}

void IPControl::setEnabled(bool on) {
    for (BcdWidget* digit : {hundreds_, tens_, units_})
        if (digit) digit->setEnabled(on);
}

void IPControl::setValue(int value) {
    value_ = std::clamp(value, 0, 255);
    if (hundreds_) hundreds_->setValue(value_ / 100);
    if (tens_) tens_->setValue((value_ % 100) / 10);
    if (units_) units_->setValue(value_ % 10);
}

void IPControl::enter(int value) {
    if (!hundreds_ || !tens_ || !units_ || !hundreds_->isEnabled()) return;
    const int v = std::clamp(value, 0, 999);
    hundreds_->setValue(v / 100);
    tens_->setValue((v % 100) / 10);
    units_->setValue(v % 10);
    recombine();
}

}  // namespace gui
