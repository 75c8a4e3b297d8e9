// The shared radio-frame decoder: the frames of every channel, the values of
// TCU and sensor frames, the lines that are no frame, and the filter.
#include <gtest/gtest.h>

#include <string>

#include "client/FrameDecoder.h"
#include "client/Protocol.h"

namespace {

// A monitor line as the host shows it, in the simulated TCU's layout.
std::string frameLine(const std::string& dir, int ch, int ip0, int ip1, int p6, int p7, const std::string& bracket,
                      const std::string& tail = "", const std::string& stamp = "12.345") {
    // Holds the fixed part of the line alone; bracket and tail are appended as strings below, so a
    // text of 2000 characters is not cut at 160 bytes.
    char head[160];
    // The "RX[%d]" here is the same for each direction: the direction a test asks for is written
    // after the "#", and only the channel varies in this prefix.
    std::snprintf(head, sizeof head, "%s: RX[%d]: [#%s/10:20/0A 1B 2C/%03d.%03d.056.078 001 000.000.000.000.000.000.%03d.%03d[",
                  stamp.c_str(), ch, dir.c_str(), ip0, ip1, p6, p7);
    return head + bracket + "]" + tail + "]";
}

struct Case {
    const char* name;
    std::string line;
    int channel;
    const char* direction;
    bool hasValue;
    int value;
    bool hasRssi;
    int rssi;
};

class FrameDecoder : public ::testing::TestWithParam<Case> {};

// The address parts checked are the ones the cases share, 12 from their argument and 056 and 078
// from the format. The second part differs, 134 for the sensor and 34 elsewhere, and is not
// compared.
TEST_P(FrameDecoder, Decodes) {
    const Case& c = GetParam();
    const auto record = client::decodeFrame(c.line);
    ASSERT_TRUE(record.has_value()) << c.line;
    EXPECT_EQ(record->channel, c.channel);
    EXPECT_EQ(record->direction, c.direction);
    EXPECT_EQ(record->ip[0], 12);
    EXPECT_EQ(record->ip[2], 56);
    EXPECT_EQ(record->ip[3], 78);
    EXPECT_EQ(record->hasValue, c.hasValue);
    // A value is compared only where one is expected, so a record without one may hold anything
    // there; the signal strength below is treated alike.
    if (c.hasValue) {
        EXPECT_EQ(record->value, c.value);
    }
    EXPECT_EQ(record->hasRssi, c.hasRssi);
    if (c.hasRssi) {
        EXPECT_EQ(record->rssi, c.rssi);
    }
}

// For sent and received frames the number starts after the bracket's first two characters: "GI055"
// gives 55 and "xy -12ab" gives -12. A bracket too short or a number beyond int still counts as
// having a value, but it is -1. The sensor's 123 comes from the numbers 30 and 7 before the
// bracket, not from "zz".
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameDecoder,
    ::testing::Values(Case{"sent", frameLine("TX", 0, 12, 34, 0, 0, "GI055"), 0, "TX", true, 55, false, -1},
                      Case{"sent_on_channel_3", frameLine("TX", 3, 12, 34, 0, 0, "GI007"), 3, "TX", true, 7, false, -1},
                      Case{"sent_short_bracket", frameLine("TX", 0, 12, 34, 0, 0, "x"), 0, "TX", true, -1, false, -1},
                      Case{"sent_sign", frameLine("TX", 0, 12, 34, 0, 0, "xy -12ab"), 0, "TX", true, -12, false, -1},
                      Case{"sent_beyond_int", frameLine("TX", 0, 12, 34, 0, 0, "xy99999999999"), 0, "TX", true, -1, false, -1},
                      Case{"received", frameLine("RX", 1, 12, 34, 0, 0, "xy40", "/77"), 1, "RX", true, 40, true, 77},
                      Case{"received_no_strength", frameLine("RX", 0, 12, 34, 0, 0, "xy40"), 0, "RX", true, 40, true, -1},
                      Case{"sensor", frameLine("RX", 0, 12, 134, 30, 7, "zz", "/120"), 0, "RX", true, 123, true, 120},
                      Case{"other_direction", frameLine("EV", 0, 12, 34, 0, 0, "xy1"), 0, "EV", false, -1, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameDecoderRefuses, LinesThatAreNoFrame) {
    const std::string good = frameLine("TX", 0, 12, 34, 0, 0, "xy55");
    // Each line breaks one rule: a stamp of three digits before the point, no stamp at all
    // ("12.345: " is 8 characters), text after the last bracket, nothing, another kind of line,
    // and one far too long.
    for (const std::string& line :
         {frameLine("TX", 0, 12, 34, 0, 0, "xy55", "", "123.456"), good.substr(8), good + " x", std::string(),
          std::string("<<RX>>: {\"ch\":0}"), frameLine("TX", 0, 12, 34, 0, 0, "xy5" + std::string(2000, 'z'))})
        EXPECT_FALSE(client::decodeFrame(line).has_value()) << line;
}

TEST(FrameDecoderRules, FilterOnTheAddress) {
    client::FrameRecord r;
    // The second part 134 matches a filter of 34, so its hundreds do not count. A 0 in the filter
    // matches anything, as (0, 0) and (13, 0) show together.
    r.ip = {12, 134, 0, 1};
    EXPECT_TRUE(client::passesFilter(r, 0, 0));
    EXPECT_TRUE(client::passesFilter(r, 12, 34));
    EXPECT_FALSE(client::passesFilter(r, 13, 0));
    EXPECT_FALSE(client::passesFilter(r, 12, 35));
}

// The line the decoder reads is built from the driver's monitor message.
TEST(FrameDecoderRules, FromAMonitorMessage) {
    jsonx::json m = jsonx::json::make(jsonx::json::Object);
    // The stamp is cut off because monitorLine puts its own in front, made from tm. The blank and
    // carriage return must be trimmed on the way, as trailing text would make the line no frame.
    m.member("monitor") = frameLine("RX", 2, 12, 34, 0, 0, "GI040", "/90").substr(8) + " \r";
    m.member("tm") = 5007;
    const std::string line = client::monitorLine(m);
    EXPECT_EQ(line.substr(0, 8), "05.007: ");
    const auto record = client::decodeFrame(line);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channel, 2);
    EXPECT_EQ(record->value, 40);
    EXPECT_EQ(client::frameJson(*record), R"({"ch":2,"direction":"RX","ip":[12,34,56,78],"rssi":90,"value":40})");
}

}  // namespace
