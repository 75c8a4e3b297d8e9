#include "gui/widgets/BrSensor.h"

#include <QColor>
#include <QProgressBar>

#include "client/Readings.h"

namespace gui {

void BrSensor::init(QProgressBar* gauge, QProgressBar* rssiGauge, QLineEdit* secondsField) {
    Sensor::init(gauge, rssiGauge, secondsField);
    if (gauge_) {
        gauge_->setRange(-100, 100);
        gauge_->setFormat(QStringLiteral("%v"));
    }
}

void BrSensor::setActive(bool on, bool clear) {
    if (!gauge_) return;
    if (gauge_->isEnabled() != on) {
        setActiveBase(on);
        if (on) gauge_->setFormat(QStringLiteral("%v"));
    }
    if (clear) {
        reading_ = -100;
        gauge_->setFormat(QString());
    }
    showReading();
}

int BrSensor::convert(int raw) {
    return client::sensorReading(raw);
}

void BrSensor::setReading(int raw) {
    Sensor::setReading(raw);
    if (!gauge_) return;
    const client::Brightness judged = client::judge(reading_);
    QString format;
    QString alignment;
    QColor colour;
    switch (judged) {
    case client::Brightness::TooDark:
        format = tr("  Zu dunkel: %v%");
        alignment = QStringLiteral("left");
        colour = QColor(255, 0, 0);
        break;
    case client::Brightness::Ok:
        format = tr("OK: %v%");
        alignment = QStringLiteral("center");
        colour = QColor(0, 255, 0);
        break;
    case client::Brightness::TooBright:
        format = tr("Zu hell: +%v%  ");
        alignment = QStringLiteral("right");
        colour = QColor(255, 255, 0);
        break;
    }
    gauge_->setFormat(format);
    // A new style sheet re-polishes the gauge: only when the judgement moves,
    // not with every frame of the sensor.
    if (judged_ == judged) return;
    judged_ = judged;
    gauge_->setStyleSheet(QStringLiteral("QProgressBar {  font: 16pt \"MS Shell Dlg 2\";  text-align: %2;}"
                                         "QProgressBar::chunk {  background-color: %1;}")
                              .arg(colour.name(), alignment));
}

}  // namespace gui
