// The host's side of the TCU clock: setRTC's data and the offset of a read clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "client/TcuClock.h"

namespace {

using jsonx::json;

TEST(TcuClock, SetClockDataOfALocalTime) {
    std::tm sunday{};
    sunday.tm_year = 2027 - 1900;
    sunday.tm_mon = 0;
    sunday.tm_mday = 3;
    // In tm Sunday is 0, but the expected dow is 7; Thursday's 4 stays 4 below.
    sunday.tm_wday = 0;
    sunday.tm_hour = 23;
    sunday.tm_min = 5;
    sunday.tm_sec = 9;
    EXPECT_EQ(client::setClockData(sunday).dump(),
              R"({"day":3,"dow":7,"hour":23,"min":5,"month":1,"sec":9,"year":2027})");
    sunday.tm_wday = 4;
    EXPECT_EQ(client::setClockData(sunday).find("dow").toInt(), 4);
}

TEST(TcuClock, OffsetOfAClockReadFromTheTcu) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const auto clockAt = [&](int shiftSeconds, bool twoDigitYear) {
        std::tm t = local;
        // The seconds may now be far out of range, as 9 - 120 = -111. Carrying them over as UTC
        // moves the wall-clock fields by exactly the shift, where a local-time conversion could
        // add a daylight-saving hour.
        t.tm_sec += shiftSeconds;
        ::timegm(&t);  // normalises the fields in place
        json c = json::parse(R"({"dow":1})");
        // tm_year counts from 1900, so 2027 is held as 127 and goes out as 27 or 2027.
        c.member("year") = twoDigitYear ? t.tm_year - 100 : t.tm_year + 1900;
        c.member("month") = t.tm_mon + 1;
        c.member("day") = t.tm_mday;
        c.member("hour") = t.tm_hour;
        c.member("min") = t.tm_min;
        c.member("sec") = t.tm_sec;
        return c;
    };
    EXPECT_EQ(client::clockOffsetSeconds(clockAt(-120, true), now), -120);
    // Twenty-five hours always changes the date, so comparing times of day alone would give one
    // hour here.
    EXPECT_EQ(client::clockOffsetSeconds(clockAt(3600 * 25, false), now), 3600 * 25);
    EXPECT_EQ(client::clockOffsetSeconds(clockAt(0, true), now), 0);
    json incomplete = clockAt(0, true);
    // Text in place of a number must yield no offset at all, just as absent members do.
    incomplete.member("sec") = "x";
    EXPECT_FALSE(client::clockOffsetSeconds(incomplete, now));
    EXPECT_FALSE(client::clockOffsetSeconds(json::parse(R"({"year":26})"), now));
}

}  // namespace
