/*
 * Folds decoded radio frames into four optional gauges and renders the known ones as JSON. Each
 * accepted frame overwrites the values it carries and leaves the others alone, so a gauge can be
 * older than its neighbours. Raw numbers are converted on the way in; toJson() derives the
 * sensor's word from the stored reading.
 */
#include "bridge/Gauges.h"

#include "client/Readings.h"

namespace bridge {

using client::brightnessPercent;
using client::sensorReading;
using client::signalDbm;

bool Gauges::apply(const client::FrameRecord& frame, int ip0, int ip1) {
    if (!client::passesFilter(frame, ip0, ip1)) return false;
    bool taken = false;
    if (frame.isSensor()) {
        if (frame.direction != "RX") return false;  // the sensor's own reports only
        // A negative raw value counts as absent, so the previous reading stays.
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
    // True means a value was present, even when it equals the stored one.
    return taken;
}

bool Gauges::empty() const { return !brightness_ && !signal_ && !sensorReading_ && !sensorSignal_; }

jsonx::json Gauges::toJson() const {
    jsonx::json out = jsonx::json::make(jsonx::json::Object);
    if (brightness_) out.member("brightness_pct") = *brightness_;
    if (signal_) out.member("signal_dbm") = *signal_;
    if (sensorReading_) {
        out.member("sensor_reading") = *sensorReading_;
        out.member("sensor_state") = client::brightnessWord(client::judge(*sensorReading_));
    }
    if (sensorSignal_) out.member("sensor_signal_dbm") = *sensorSignal_;
    return out;
}

}  // namespace bridge
