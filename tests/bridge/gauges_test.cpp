// A TCU's gauges from decoded radio frames, in the units of the instruments.
#include <gtest/gtest.h>

#include "bridge/Gauges.h"
#include "client/FrameDecoder.h"
#include "client/Readings.h"

namespace {

// Builds the decoded frame that a test feeds to Gauges::apply. A negative rssi stands for a frame
// without signal strength and clears hasRssi. The value has no such switch: hasValue is set even
// for -1, so the unreadable case reaches apply as a value that is present but out of range.
client::FrameRecord frame(const char* direction, int ip0, int ip1, int value, int rssi) {
    client::FrameRecord f;
    f.direction = direction;
    f.ip = {ip0, ip1, 0, 1};
    f.hasValue = true;
    f.value = value;
    f.hasRssi = rssi >= 0;
    f.rssi = rssi;
    return f;
}

TEST(Gauges, TakesTheTcusAndItsSensorsFramesOnly) {
    bridge::Gauges g;
    EXPECT_TRUE(g.empty());
    // 128 of 255 is 50.2 %, shown as the whole number 50.
    EXPECT_TRUE(g.apply(frame("TX", 12, 34, 128, -1), 12, 34));
    EXPECT_EQ(g.toJson().dump(), R"({"brightness_pct":50})");
    EXPECT_TRUE(g.apply(frame("RX", 12, 134, 76, 234), 12, 34));  // the sensor (second number + 100)
    EXPECT_FALSE(g.apply(frame("RX", 12, 35, 255, 100), 12, 34));  // another TCU's frame
    EXPECT_FALSE(g.apply(frame("RX", 13, 34, 255, 100), 12, 34));
    // The exact text also proves that the two refused frames left no trace: their 255 would have
    // made the brightness 100.
    EXPECT_EQ(g.toJson().dump(),
              R"({"brightness_pct":50,"sensor_reading":0,"sensor_signal_dbm":0,"sensor_state":"ok"})");
    // A frame received from the TCU's own address fills signal_dbm and the brightness, not the
    // sensor's fields.
    EXPECT_TRUE(g.apply(frame("RX", 12, 34, 255, 8), 12, 34));
    EXPECT_EQ(g.toJson().find("signal_dbm").toInt(), -120);
    EXPECT_EQ(g.toJson().find("brightness_pct").toInt(), 100);
    // An unreadable value changes nothing.
    EXPECT_FALSE(g.apply(frame("TX", 12, 34, -1, -1), 12, 34));
    EXPECT_EQ(g.toJson().find("brightness_pct").toInt(), 100);
}

TEST(Gauges, FromADriverMonitorLineThroughTheSharedDecoder) {
    const auto record = client::decodeFrame(
        "05.123: RX[0]: [#RX/12:34/01 02 08/012.134.000.001 000 000.000.000.000.000.000.019.000[BR076]/180]");
    ASSERT_TRUE(record.has_value());
    bridge::Gauges g;
    EXPECT_TRUE(g.apply(*record, 12, 34));
    // The line's source 012.134 is the sensor of 12.34, and its 019 is in steps of four: 19 * 4 =
    // 76, the sensor value used in the test above.
    EXPECT_EQ(g.toJson().find("sensor_reading").toInt(), client::sensorReading(19 * 4));
    EXPECT_EQ(g.toJson().find("sensor_signal_dbm").toInt(), client::signalDbm(180));
}

}  // namespace
