// The TCU row: the reading is a brightness value 0...255 shown in percent.
#pragma once

#include "gui/widgets/Sensor.h"

namespace gui {

class RxSensor : public Sensor {
    Q_OBJECT
public:
    void init(QProgressBar* gauge, QProgressBar* rssiGauge, QLineEdit* secondsField) override;
    void setActive(bool on, bool clear) override;
    // Percent for a raw value, clamped to 0...255 first: 0...100.
    int convert(int raw) override;
};

}  // namespace gui
