// A TCU's gauges as the bridge publishes them: the newest values of the
// decoded radio frames of the TCU and of its brightness sensor, converted to
// the units VarnoPad's instruments show (percent, dBm, too dark / ok / too bright).
#pragma once

#include <optional>
#include <string>

#include "client/FrameDecoder.h"
#include "json/jsonx.h"

namespace bridge {

// Raw 0..255 to 0..100 %: (raw * 100 + 128) / 256.
int brightnessPercent(int raw);
// Raw signal strength to dBm: (raw - 8) * 53 / 100 - 120, rounded, within -120..10.
int signalDbm(int raw);
// A sensor's raw reading to -100..100: (raw - 30) / 92 * 200 - 100, rounded.
int sensorReading(int raw);
// "too dark" below -1, "ok" from -1 to 1, "too bright" above.
const char* sensorVerdict(int reading);

class Gauges {
public:
    // Takes a frame of the TCU (its own luminaire link) or of its sensor;
    // frames of other units of the installation (another address) are not
    // this TCU's and are left out. True when a value was taken.
    bool apply(const client::FrameRecord& frame, int ip0, int ip1);
    bool empty() const;
    // {"brightness_pct","signal_dbm","sensor_reading","sensor_state",
    // "sensor_signal_dbm"}, each only once known.
    jsonx::json toJson() const;

private:
    std::optional<int> brightness_;
    std::optional<int> signal_;
    std::optional<int> sensorReading_;
    std::optional<int> sensorSignal_;
};

}  // namespace bridge
