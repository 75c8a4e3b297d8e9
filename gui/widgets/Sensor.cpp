#include "gui/widgets/Sensor.h"

#include <QLineEdit>
#include <QProgressBar>

namespace gui {

void Sensor::init(QProgressBar* gauge, QProgressBar* rssiGauge, QLineEdit* secondsField) {
    gauge_ = gauge;
    rssiGauge_ = rssiGauge;
    secondsField_ = secondsField;
    if (rssiGauge_) {
        rssiGauge_->setRange(kMinDbm, kMaxDbm);
        rssiGauge_->setFormat(QStringLiteral("%v dBm"));
    }
}

void Sensor::setReading(int raw) {
    if (!gauge_) return;
    setActive(true, false);
    reading_ = convert(raw);
    gauge_->setValue(reading_);
    seconds_ = 0;
    if (secondsField_) secondsField_->setText(QStringLiteral("0s"));
}

void Sensor::setRssi(int raw) {
    if (!rssiGauge_) return;
    setActive(true, false);
    rssi_ = rssiToDbm(raw);
    rssiGauge_->setValue(rssi_);
    seconds_ = 0;
    if (secondsField_) secondsField_->setText(QStringLiteral("0s"));
}

void Sensor::setActive(bool on, bool /*clear*/) { setActiveBase(on); }

void Sensor::setActiveBase(bool on) {
    if (!gauge_ || gauge_->isEnabled() == on) return;
    rssi_ = kMinDbm;
    if (on) {
        if (rssiGauge_) rssiGauge_->setFormat(QStringLiteral("%v dBm"));
        seconds_ = 0;
        if (secondsField_) secondsField_->setText(QStringLiteral("0s"));
    } else {
        if (rssiGauge_) rssiGauge_->setFormat(QString());
        seconds_ = -1;
        if (secondsField_) secondsField_->setText(QString());
    }
    if (rssiGauge_) rssiGauge_->setValue(rssi_);
    gauge_->setEnabled(on);
    if (rssiGauge_) rssiGauge_->setEnabled(on);
    if (secondsField_) secondsField_->setEnabled(on);
}

void Sensor::showReading() {
    if (gauge_) gauge_->setValue(reading_);
}

void Sensor::tick() {
    if (!secondsField_ || !secondsField_->isEnabled()) return;
    ++seconds_;
    secondsField_->setText(QString::number(seconds_) + QStringLiteral("s"));
    if (seconds_ >= kStaleSeconds) setActive(false, false);
}

}  // namespace gui
