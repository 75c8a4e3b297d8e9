// The brightness-sensor row: the reading is shown from -100 (too dark) over
// 0 (OK) to +100 (too bright), coloured accordingly.
#pragma once

#include <optional>

#include "gui/widgets/Sensor.h"

namespace gui {

class BrSensor : public Sensor {
    Q_OBJECT
public:
    void init(QProgressBar* gauge, QProgressBar* rssiGauge, QLineEdit* secondsField) override;
    void setReading(int raw) override;
    void setActive(bool on, bool clear) override;
    // (raw - 30) / 92 * 200 - 100, rounded, clamped to -100...100.
    int convert(int raw) override;

private:
    // The judgement the gauge's format and colours show, none before the first reading.
    std::optional<client::Brightness> judged_;
};

}  // namespace gui
