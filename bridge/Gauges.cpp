#include "bridge/Gauges.h"

#include <algorithm>
#include <cmath>

namespace bridge {

int brightnessPercent(int raw) { return std::clamp((raw * 100 + 128) / 256, 0, 100); }

int signalDbm(int raw) {
    const double dbm = std::round((raw - 8) * 53.0 / 100.0 - 120.0);
    return std::clamp(static_cast<int>(dbm), -120, 10);
}

int sensorReading(int raw) {
    const double x = std::round((raw - 30) / 92.0 * 200.0 - 100.0);
    return std::clamp(static_cast<int>(x), -100, 100);
}

const char* sensorVerdict(int reading) {
    if (reading < -1) return "too dark";
    if (reading > 1) return "too bright";
    return "ok";
}

bool Gauges::apply(const client::FrameRecord& frame, int ip0, int ip1) {
    if (!client::passesFilter(frame, ip0, ip1)) return false;
    bool taken = false;
    if (frame.isSensor()) {
        if (frame.direction != "RX") return false;  // the sensor's own reports only
        if (frame.hasValue && frame.value >= 0) {
            sensorReading_ = sensorReading(frame.value);
            taken = true;
        }
        if (frame.hasRssi && frame.rssi >= 0) {
            sensorSignal_ = signalDbm(frame.rssi);
            taken = true;
        }
        return taken;
    }
    if (frame.hasValue && frame.value >= 0) {
        brightness_ = brightnessPercent(frame.value);
        taken = true;
    }
    if (frame.hasRssi && frame.rssi >= 0) {
        signal_ = signalDbm(frame.rssi);
        taken = true;
    }
    return taken;
}

bool Gauges::empty() const { return !brightness_ && !signal_ && !sensorReading_ && !sensorSignal_; }

jsonx::json Gauges::toJson() const {
    jsonx::json out = jsonx::json::make(jsonx::json::Object);
    if (brightness_) out.member("brightness_pct") = *brightness_;
    if (signal_) out.member("signal_dbm") = *signal_;
    if (sensorReading_) {
        out.member("sensor_reading") = *sensorReading_;
        out.member("sensor_state") = sensorVerdict(*sensorReading_);
    }
    if (sensorSignal_) out.member("sensor_signal_dbm") = *sensorSignal_;
    return out;
}

}  // namespace bridge
