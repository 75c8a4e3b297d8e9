// The TCU's clock as the protocol carries it: setRTC's data for a local
// time, the clock object read as a time, and its offset from the PC's clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "common/System.h"
#include "common/Time.h"
#include "protocol/TcuClock.h"

namespace {

using jsonx::json;

common::CivilTime at(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour, std::int64_t min,
                     std::int64_t sec) {
    common::CivilTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = min;
    t.second = sec;
    return t;
}

// The TCU's clock object as getRTC and init report it (two-digit year).
json tcuTime(int yy, int month, int day, int dow, int hour, int min, int sec) {
    json t;
    t.member("year") = yy;
    t.member("month") = month;
    t.member("day") = day;
    t.member("dow") = dow;
    t.member("hour") = hour;
    t.member("min") = min;
    t.member("sec") = sec;
    return t;
}

std::int64_t offset(const json& tcu, const common::CivilTime& pc) {
    const std::optional<common::CivilTime> time = protocol::tcuClockTime(tcu);
    EXPECT_TRUE(time) << tcu.dump();
    return time ? protocol::clockOffsetSeconds(*time, pc) : 0;
}

TEST(TcuClock, SetClockDataOfALocalTime) {
    std::tm sunday{};
    sunday.tm_year = 2027 - 1900;
    sunday.tm_mon = 0;
    sunday.tm_mday = 3;
    sunday.tm_wday = 0;
    sunday.tm_hour = 23;
    sunday.tm_min = 5;
    sunday.tm_sec = 9;
    EXPECT_EQ(protocol::setClockData(sunday).dump(),
              R"({"day":3,"dow":7,"hour":23,"min":5,"month":1,"sec":9,"year":2027})");
    sunday.tm_wday = 4;
    EXPECT_EQ(protocol::setClockData(sunday).find("dow").toInt(), 4);
}

TEST(TcuClock, OffsetIsTheTcuClockMinusThePcs) {
    struct Case {
        const char* name;
        json tcu;
        common::CivilTime pc;
        std::int64_t seconds;
    };
    const common::CivilTime pc = at(2026, 3, 4, 12, 30, 30);
    const Case cases[] = {
        {"same time", tcuTime(26, 3, 4, 3, 12, 30, 30), pc, 0},
        {"two minutes slow", tcuTime(26, 3, 4, 3, 12, 28, 30), pc, -120},
        {"an hour ahead", tcuTime(26, 3, 4, 3, 13, 30, 30), pc, 3600},
        // The date counts, not only the time of day.
        {"a day behind at the same hour", tcuTime(26, 3, 3, 2, 12, 30, 30), pc, -86400},
        {"across New Year", tcuTime(26, 12, 31, 4, 23, 59, 58), at(2027, 1, 1, 0, 0, 3), -5},
        {"over a leap day", tcuTime(28, 3, 1, 3, 0, 0, 0), at(2028, 2, 28, 0, 0, 0), 2 * 86400},
        {"a year behind", tcuTime(25, 3, 4, 2, 12, 30, 30), pc, -365 * 86400},
        // Out-of-range fields carry over as a calendar would.
        {"month 13 is next January", tcuTime(26, 13, 1, 5, 0, 0, 0), at(2027, 1, 1, 0, 0, 0), 0},
        {"month 0 is last December", tcuTime(26, 0, 31, 3, 0, 0, 0), at(2025, 12, 31, 0, 0, 0), 0},
        // The day of the week is not part of the time.
        {"another day of week", tcuTime(26, 3, 4, 6, 12, 30, 31), pc, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offset(c.tcu, c.pc), c.seconds);
    }
    // A four-digit year is taken as it is.
    json fourDigits = tcuTime(26, 3, 4, 3, 12, 30, 30);
    fourDigits.member("year") = 2026;
    EXPECT_EQ(offset(fourDigits, pc), 0);
    // Malformed values give some number, never undefined behaviour.
    json t = tcuTime(26, 3, 4, 3, 12, 30, 30);
    t.member("hour") = std::int64_t{9223372036854775807};
    t.member("year") = std::int64_t{-9223372036854775807};
    EXPECT_NE(offset(t, pc), 0);
}

TEST(TcuClock, OffsetOfAClockReadFromTheTcu) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_TRUE(common::localTime(now, local));
    // The PC's local wall clock as seconds of the calendar, shifted, and
    // back to fields as the TCU would show them.
    const std::int64_t localSeconds = common::civilSeconds(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                           local.tm_hour, local.tm_min, local.tm_sec);
    const auto clockAt = [&](int shiftSeconds, bool twoDigitYear) {
        const common::CivilTime t = common::civilTime(localSeconds + shiftSeconds);
        json c = json::parse(R"({"dow":1})");
        c.member("year") = twoDigitYear ? t.year - 2000 : t.year;
        c.member("month") = t.month;
        c.member("day") = t.day;
        c.member("hour") = t.hour;
        c.member("min") = t.minute;
        c.member("sec") = t.second;
        return c;
    };
    EXPECT_EQ(protocol::clockOffsetSeconds(clockAt(-120, true), now), -120);
    EXPECT_EQ(protocol::clockOffsetSeconds(clockAt(3600 * 25, false), now), 3600 * 25);
    EXPECT_EQ(protocol::clockOffsetSeconds(clockAt(0, true), now), 0);
    json incomplete = clockAt(0, true);
    incomplete.member("sec") = "x";
    EXPECT_FALSE(protocol::clockOffsetSeconds(incomplete, now));
    EXPECT_FALSE(protocol::clockOffsetSeconds(json::parse(R"({"year":26})"), now));
}

}  // namespace
