#include "gui/widgets/BrSensor.h"

#include <QColor>
#include <QDebug>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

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
    const double x = std::round((static_cast<double>(raw) - 30.0) / 92.0 * 200.0 - 100.0);
    qDebug() << "Value" << x;
    return static_cast<int>(std::clamp(x, -100.0, 100.0));
}

void BrSensor::setReading(int raw) {
    Sensor::setReading(raw);
    if (!gauge_) return;
    QString format;
    QString alignment;
    QColor colour;
    if (reading_ < -1) {
        format = tr("  Zu dunkel: %v%");
        alignment = QStringLiteral("left");
        colour = QColor(255, 0, 0);
    } else if (reading_ <= 1) {
        format = tr("OK: %v%");
        alignment = QStringLiteral("center");
        colour = QColor(0, 255, 0);
    } else {
        format = tr("Zu hell: +%v%  ");
        alignment = QStringLiteral("right");
        colour = QColor(255, 255, 0);
    }
    gauge_->setFormat(format);
    gauge_->setStyleSheet(QStringLiteral("QProgressBar {  font: 16pt \"MS Shell Dlg 2\";  text-align: %2;}"
                                         "QProgressBar::chunk {  background-color: %1;}")
                              .arg(colour.name(), alignment));
}

}  // namespace gui
