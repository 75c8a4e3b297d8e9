/*
 * Checks how a clock reading is brought into one set of fields, compared, and written out.
 * Readings come from three sides, the TCU's object with its two-digit year, the PC's local time
 * and the "data" of a host command, and all end up as ClockFields with a full year and Sunday as
 * 7. From there the tests follow two paths: the decision whether the TCU's clock is far enough off
 * to be set, and the text that sets it. Most tests are tables whose row names appear in the
 * failure output.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "jobs/Clock.h"

namespace {

using jobs::ClockFields;

// Takes the full year and the day of the week as given. Nothing here checks that they match the
// date.
ClockFields at(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t dow, std::int64_t hour,
               std::int64_t min, std::int64_t sec) {
    ClockFields f;
    f.year = year;
    f.month = month;
    f.day = day;
    f.dow = dow;
    f.hour = hour;
    f.min = min;
    f.sec = sec;
    return f;
}

// The TCU's clock object as getRTC and init report it (two-digit year).
jsonx::json tcuTime(int yy, int month, int day, int dow, int hour, int min, int sec) {
    jsonx::json t;
    t.member("year") = yy;
    t.member("month") = month;
    t.member("day") = day;
    t.member("dow") = dow;
    t.member("hour") = hour;
    t.member("min") = min;
    t.member("sec") = sec;
    return t;
}

TEST(ClockDecision, Table) {
    struct Case {
        const char* name;
        jsonx::json tcu;
        ClockFields pc;
        bool needsSetting;
    };
    // Wednesday 2026-03-04 12:30:30 on the PC.
    const ClockFields pc = at(2026, 3, 4, 3, 12, 30, 30);
    // A difference of up to 15 seconds is tolerated in both directions, counted over the whole
    // time of day: 12:29:45 against 12:30:00 is 15 and passes, 12:59:50 against 13:00:06 is 16 and
    // does not. The date and the day of the week must match exactly, so 23:59:59 against 00:00:02
    // of the next day needs setting although only 3 seconds lie between. The TCU's year 26 means
    // 2026, so a reported 2026 does not match.
    const Case cases[] = {
        {"same time", tcuTime(26, 3, 4, 3, 12, 30, 30), pc, false},
        {"15 s behind", tcuTime(26, 3, 4, 3, 12, 30, 15), pc, false},
        {"15 s ahead", tcuTime(26, 3, 4, 3, 12, 30, 45), pc, false},
        {"16 s behind", tcuTime(26, 3, 4, 3, 12, 30, 14), pc, true},
        {"16 s ahead", tcuTime(26, 3, 4, 3, 12, 30, 46), pc, true},
        {"15 s across a minute", tcuTime(26, 3, 4, 3, 12, 29, 45), at(2026, 3, 4, 3, 12, 30, 0), false},
        {"16 s across an hour", tcuTime(26, 3, 4, 3, 12, 59, 50), at(2026, 3, 4, 3, 13, 0, 6), true},
        {"an hour ahead", tcuTime(26, 3, 4, 3, 13, 30, 30), pc, true},
        {"year 2026 reported as 2026", tcuTime(2026, 3, 4, 3, 12, 30, 30), pc, true},
        {"last year", tcuTime(25, 3, 4, 3, 12, 30, 30), pc, true},
        {"other month", tcuTime(26, 4, 4, 3, 12, 30, 30), pc, true},
        {"other day", tcuTime(26, 3, 5, 3, 12, 30, 30), pc, true},
        {"other day of week", tcuTime(26, 3, 4, 4, 12, 30, 30), pc, true},
        {"Sunday is 7", tcuTime(26, 3, 8, 7, 9, 0, 0), at(2026, 3, 8, 7, 9, 0, 0), false},
        {"Sunday is not 0", tcuTime(26, 3, 8, 0, 9, 0, 0), at(2026, 3, 8, 7, 9, 0, 0), true},
        {"a second before midnight", tcuTime(26, 3, 4, 3, 23, 59, 59), at(2026, 3, 5, 4, 0, 0, 2), true},
        {"at midnight, 15 s", tcuTime(26, 3, 5, 4, 0, 0, 0), at(2026, 3, 5, 4, 0, 0, 15), false},
        {"New Year", tcuTime(26, 12, 31, 4, 23, 59, 58), at(2027, 1, 1, 5, 0, 0, 3), true},
        {"New Year reached", tcuTime(27, 1, 1, 5, 0, 0, 1), at(2027, 1, 1, 5, 0, 0, 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jobs::clockNeedsSetting(jobs::tcuClockFrom(c.tcu), c.pc), c.needsSetting);
    }
}

TEST(ClockDecision, MalformedTcuValuesAreOffNotUndefined) {
    jsonx::json t = tcuTime(26, 3, 4, 3, 12, 30, 30);
    // Converting such an hour to seconds, or adding the century to such a year, would overflow a
    // signed 64-bit number, which is undefined. The values must simply count as a clock that is
    // off.
    t.member("hour") = std::int64_t{9223372036854775807};
    t.member("year") = std::int64_t{9223372036854775807};
    EXPECT_TRUE(jobs::clockNeedsSetting(jobs::tcuClockFrom(t), at(2026, 3, 4, 3, 12, 30, 30)));
    // A text that is no number throws already while the object is read, before any comparison.
    t.member("year") = "x";
    EXPECT_THROW(jobs::tcuClockFrom(t), std::invalid_argument);
}

// The offset reads the fields as a wall-clock time (the offset itself is
// protocol::clockOffsetSeconds, tested with the protocol).
TEST(ClockOffset, FieldsAsAWallClockTime) {
    // All six values differ from one another, so two swapped fields would show.
    const common::CivilTime t = jobs::civilTime(jobs::tcuClockFrom(tcuTime(26, 3, 4, 3, 12, 30, 45)));
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 4);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 45);
}

TEST(ClockFields, FromLocalTime) {
    struct Case {
        const char* name;
        int tmYear, tmMon, tmMday, tmWday;
        ClockFields expected;
    };
    // std::tm counts years from 1900, months from 0 and weekdays from Sunday as 0. So 126 becomes
    // 2026, month 2 becomes March, and weekday 0 becomes 7 while 1 to 6 stay as they are.
    const Case cases[] = {
        {"Sunday", 126, 2, 8, 0, at(2026, 3, 8, 7, 1, 2, 3)},
        {"Monday", 126, 2, 9, 1, at(2026, 3, 9, 1, 1, 2, 3)},
        {"Saturday in December", 126, 11, 26, 6, at(2026, 12, 26, 6, 1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Value-initialised, so the members not set below are zero rather than indeterminate.
        std::tm tm{};
        tm.tm_year = c.tmYear;
        tm.tm_mon = c.tmMon;
        tm.tm_mday = c.tmMday;
        tm.tm_wday = c.tmWday;
        tm.tm_hour = 1;
        tm.tm_min = 2;
        tm.tm_sec = 3;
        EXPECT_EQ(jobs::clockFieldsFrom(tm), c.expected);
    }
}

TEST(ClockText, Table) {
    struct Case {
        const char* name;
        ClockFields fields;
        const char* text;
    };
    // The order is day, month, year, day of the week, hour, minute, second. The year is written as
    // its distance from 2000. Two digits are a minimum width and nothing is cut: 2005 gives 05,
    // 2100 gives 100, and a second of 123 stays 123.
    const Case cases[] = {
        {"5 March 2024, Tuesday", at(2024, 3, 5, 2, 14, 7, 9), "05-03-24-02-14-07-09"},
        {"2005 is zero-filled", at(2005, 12, 31, 6, 23, 59, 58), "31-12-05-06-23-59-58"},
        {"2100 keeps three digits", at(2100, 1, 1, 5, 0, 0, 0), "01-01-100-05-00-00-00"},
        {"2000 is 00", at(2000, 1, 1, 6, 0, 0, 0), "01-01-00-06-00-00-00"},
        {"a wide field stays whole", at(2024, 3, 5, 2, 14, 7, 123), "05-03-24-02-14-07-123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jobs::clockText(c.fields), c.text);
    }
}

TEST(ClockText, NegativeFieldsAreRefused) {
    struct Case {
        const char* name;
        ClockFields fields;
        const char* message;
    };
    // The year is judged by its distance from 2000, so 1999 is -1 and is refused like a negative
    // day. For the lowest 64-bit year that subtraction would itself overflow, yet it must end in
    // the same message.
    const Case cases[] = {
        {"year before 2000", at(1999, 3, 5, 2, 14, 7, 9), "Invalid parameter \"data.year\""},
        {"no year", at(0, 3, 5, 2, 14, 7, 9), "Invalid parameter \"data.year\""},
        {"negative day", at(2024, 3, -5, 2, 14, 7, 9), "Invalid parameter \"data.day\""},
        {"negative second", at(2024, 3, 5, 2, 14, 7, -1), "Invalid parameter \"data.sec\""},
        {"lowest year", at(INT64_MIN, 3, 5, 2, 14, 7, 9), "Invalid parameter \"data.year\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const std::string text = jobs::clockText(c.fields);
            ADD_FAILURE() << "accepted as " << text;
        } catch (const std::runtime_error& e) {
            // Compares the characters. EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ClockData, SetRTCDataChecks) {
    struct Case {
        const char* name;
        const char* data;  // JSON text, "" for absent
        const char* message;
    };
    const char* full = R"({"day":5,"month":3,"year":2024,"dow":2,"hour":14,"min":7,"sec":9})";
    // A missing object and one of the wrong type give different messages. Members are converted
    // first and checked for range afterwards: the text "-7" becomes a number and is then refused
    // as negative, while "x" and "99999999999" already fail in the conversion. A missing year
    // counts as 0, which lies before 2000, so the year is in effect mandatory.
    const Case cases[] = {
        {"absent", "", "Mandatory parameter \"data\" not found"},
        {"null", "null", "Mandatory parameter \"data\" not found"},
        {"a number", "5", "Invalid parameter \"data\""},
        {"an array", "[5,3,2024]", "Invalid parameter \"data\""},
        {"year 1999", R"({"day":5,"month":3,"year":1999,"dow":2,"hour":14,"min":7,"sec":9})",
         "Invalid parameter \"data.year\""},
        {"no year", R"({"day":5,"month":3,"dow":2,"hour":14,"min":7,"sec":9})", "Invalid parameter \"data.year\""},
        {"day an array", R"({"day":[5],"month":3,"year":2024,"dow":2,"hour":14,"min":7,"sec":9})",
         "Invalid parameter \"data.day\""},
        {"month an object", R"({"day":5,"month":{},"year":2024,"dow":2,"hour":14,"min":7,"sec":9})",
         "Invalid parameter \"data.month\""},
        {"negative hour", R"({"day":5,"month":3,"year":2024,"dow":2,"hour":-1,"min":7,"sec":9})",
         "Invalid parameter \"data.hour\""},
        {"minute as text below 0", R"({"day":5,"month":3,"year":2024,"dow":2,"hour":1,"min":"-7","sec":9})",
         "Invalid parameter \"data.min\""},
        {"day as text", R"({"day":"x","month":3,"year":2024,"dow":2,"hour":14,"min":7,"sec":9})",
         "invalid stoi argument"},
        {"year out of range", R"({"day":5,"month":3,"year":"99999999999","dow":2,"hour":14,"min":7,"sec":9})",
         "stoi argument out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty text stands for an absent member and is not parsed; a default-constructed
        // value takes its place.
        const jsonx::json data = *c.data ? jsonx::json::parse(c.data) : jsonx::json();
        try {
            jobs::clockFieldsFromData(data);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(jobs::clockFieldsFromData(jsonx::json::parse(full)), at(2024, 3, 5, 2, 14, 7, 9));
    // Texts and reals convert; absent members other than the year count as 0.
    EXPECT_EQ(jobs::clockFieldsFromData(jsonx::json::parse(R"({"year":"2030","day":"07","hour":9.6})")),
              at(2030, 0, 7, 0, 10, 0, 0));
}

TEST(ClockData, RoundTripsThroughTheCommandObject) {
    const ClockFields f = at(2031, 11, 30, 7, 23, 5, 0);
    const jsonx::json data = jobs::clockData(f);
    // The members come out sorted by name, not in the order of the clock text, and the year is
    // written in full, which is what lets it be read back unchanged.
    EXPECT_EQ(data.dump(), R"({"day":30,"dow":7,"hour":23,"min":5,"month":11,"sec":0,"year":2031})");
    EXPECT_EQ(jobs::clockFieldsFromData(data), f);
}

TEST(ClockData, LocalNowIsAValidClock) {
    // The real time changes from run to run, so only limits are checked. The test relies on the
    // machine's clock standing at 2000 or later, since clockText refuses earlier years.
    const ClockFields now = jobs::localClockNow();
    EXPECT_GE(now.year, 2000);
    EXPECT_GE(now.dow, 1);
    EXPECT_LE(now.dow, 7);
    EXPECT_NO_THROW(jobs::clockText(now));
}

}  // namespace
