// The conversions of a radio frame's raw numbers into the instruments'
// units, which VarnoPad, the units table, varno and the bridge share.
#include <gtest/gtest.h>

#include <climits>

#include "client/Readings.h"

namespace {

TEST(Readings, ConversionsOfTheInstruments) {
    struct Case {
        int raw, percent, dbm, reading;
    } cases[] = {
        {0, 0, -120, -100},   {8, 3, -120, -100},  {30, 12, -108, -100}, {76, 30, -84, 0},
        {128, 50, -56, 100},  {234, 91, 0, 100},   {255, 100, 10, 100},  {256, 100, 10, 100},
        {INT_MAX, 100, 10, 100}, {INT_MIN, 0, -120, -100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(client::brightnessPercent(c.raw), c.percent) << c.raw;
        EXPECT_EQ(client::signalDbm(c.raw), c.dbm) << c.raw;
        EXPECT_EQ(client::sensorReading(c.raw), c.reading) << c.raw;
    }
    EXPECT_EQ(client::sensorReading(60), -35);
    EXPECT_EQ(client::sensorReading(100), 52);
    EXPECT_STREQ(client::brightnessWord(client::judge(-2)), "too dark");
    EXPECT_STREQ(client::brightnessWord(client::judge(-1)), "ok");
    EXPECT_STREQ(client::brightnessWord(client::judge(1)), "ok");
    EXPECT_STREQ(client::brightnessWord(client::judge(2)), "too bright");
}

}  // namespace
