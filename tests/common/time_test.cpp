// Calendar arithmetic without the C library's zone: seconds of a wall-clock
// date and back, with fields carried over as a calendar carries them.
#include <gtest/gtest.h>

#include "common/Time.h"

namespace {

TEST(CivilTime, SecondsOfKnownDates) {
    struct Case {
        const char* name;
        std::int64_t year, month, day, hour, minute, second;
        std::int64_t seconds;
    };
    const Case cases[] = {
        {"the epoch", 1970, 1, 1, 0, 0, 0, 0},
        {"a second before", 1969, 12, 31, 23, 59, 59, -1},
        {"the first of 2000", 2000, 1, 1, 0, 0, 0, 946684800},
        {"a leap day", 2028, 2, 29, 12, 0, 0, 1835438400},
        {"New Year's eve 2026", 2026, 12, 31, 23, 59, 59, 1798761599},
        // Carried over as timegm carries them.
        {"month 13", 2026, 13, 1, 0, 0, 0, 1798761600},
        {"month 0", 2027, 0, 31, 23, 59, 59, 1798761599},
        {"31 April", 2026, 4, 31, 0, 0, 0, 1777593600},
        {"second 60", 2026, 12, 31, 23, 59, 60, 1798761600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::civilSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second), c.seconds) << c.name;
}

TEST(CivilTime, FieldsOfACountAndTheirDayOfWeek) {
    struct Case {
        std::int64_t seconds;
        common::CivilTime fields;
    };
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 4}},                // a Thursday
        {-1, {1969, 12, 31, 23, 59, 59, 3}},
        {1835438400, {2028, 2, 29, 12, 0, 0, 2}},     // a Tuesday
        {1798761599, {2026, 12, 31, 23, 59, 59, 4}},
        {1777593600, {2026, 5, 1, 0, 0, 0, 5}},       // "31 April" is 1 May, a Friday
        {-2208988800, {1900, 1, 1, 0, 0, 0, 1}},      // not a leap year: a Monday
    };
    for (const Case& c : cases) {
        const common::CivilTime t = common::civilTime(c.seconds);
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(t.year, c.fields.year);
        EXPECT_EQ(t.month, c.fields.month);
        EXPECT_EQ(t.day, c.fields.day);
        EXPECT_EQ(t.hour, c.fields.hour);
        EXPECT_EQ(t.minute, c.fields.minute);
        EXPECT_EQ(t.second, c.fields.second);
        EXPECT_EQ(t.weekday, c.fields.weekday);
    }
    // Every day of four centuries there and back.
    for (std::int64_t day = -146097; day <= 146097; day += 1) {
        const common::CivilTime t = common::civilTime(day * 86400 + 3723);
        ASSERT_EQ(common::civilSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second), day * 86400 + 3723) << day;
    }
}

TEST(CivilTime, IsoUtcWritesMillisecondsAlsoBeforeTheEpoch) {
    using std::chrono::milliseconds;
    const std::chrono::system_clock::time_point epoch{};
    EXPECT_EQ(common::isoUtc(epoch + milliseconds(1798708506123)), "2026-12-31T09:15:06.123Z");
    EXPECT_EQ(common::isoUtc(epoch - milliseconds(1)), "1969-12-31T23:59:59.999Z");
}

}  // namespace
