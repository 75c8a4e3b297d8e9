#include "gui/widgets/RxSensor.h"

#include <QProgressBar>
#include <algorithm>

namespace gui {

void RxSensor::init(QProgressBar* gauge, QProgressBar* rssiGauge, QLineEdit* secondsField) {
    Sensor::init(gauge, rssiGauge, secondsField);
    if (gauge_) {
        gauge_->setRange(0, 100);
        gauge_->setFormat(QString());
    }
}

void RxSensor::setActive(bool on, bool clear) {
    if (!gauge_) return;
    if (gauge_->isEnabled() != on) {
        setActiveBase(on);
        if (on) gauge_->setFormat(QStringLiteral("%v%"));
    }
    if (clear) {
        reading_ = 0;
        gauge_->setFormat(QString());
    }
    showReading();
}

int RxSensor::convert(int raw) {
    const int r = std::clamp(raw, 0, 255);
    return std::clamp((r * 100 + 128) / 256, 0, 100);
}

}  // namespace gui
