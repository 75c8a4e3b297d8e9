#include "gui/widgets/RxSensor.h"

#include <QProgressBar>

#include "client/Readings.h"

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

int RxSensor::convert(int raw) { return client::brightnessPercent(raw); }

}  // namespace gui
