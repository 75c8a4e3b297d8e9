// A TCU's gauges as the bridge publishes them: the newest values of the
// decoded radio frames of the TCU and of its brightness sensor, converted to
// the units VarnoPad's instruments show (percent, dBm, too dark / ok / too
// bright), by the conversions of client/Readings.h.
#pragma once

#include <optional>
#include <string>

#include "client/FrameDecoder.h"
#include "json/jsonx.h"

namespace bridge {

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
