// The readable forms and the argument checks of varno that depend on the
// PC's clock, checked against fixed times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "cli/Arguments.h"
#include "cli/Monitor.h"
#include "cli/Readable.h"

namespace {

// Local midnight plus seconds, on a fixed day.
std::time_t localTime(int year, int month, int day, int hour, int min, int sec) {
    // struct tm counts years from 1900 and months from 0; tm_isdst of -1 leaves it to mktime
    // whether summer time holds on that day in the machine's zone.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The year goes in as two digits, so 26 reads back as 2026, and dow counts Monday as 1 to Sunday
// as 7.
jsonx::json tcuClock(int year2, int month, int day, int dow, int hour, int min, int sec) {
    return jsonx::json::parse("{\"year\":" + std::to_string(year2) + ",\"month\":" + std::to_string(month) + ",\"day\":" +
                              std::to_string(day) + ",\"dow\":" + std::to_string(dow) + ",\"hour\":" + std::to_string(hour) +
                              ",\"min\":" + std::to_string(min) + ",\"sec\":" + std::to_string(sec) + "}");
}

TEST(Readable, ClockWithItsDifferenceToThePc) {
    // The cases differ from 10:00:00 by 0, +3, -3600 and -100 seconds. The last stays "100 s"
    // although it exceeds a minute, and the 3 s difference brings no advice to set the clock.
    const std::time_t pc = localTime(2026, 12, 31, 10, 0, 0);
    EXPECT_EQ(cli::clockText(tcuClock(26, 12, 31, 4, 10, 0, 0), pc), "2026-12-31 10:00:00 Thursday, the same as this PC");
    EXPECT_EQ(cli::clockText(tcuClock(26, 12, 31, 4, 10, 0, 3), pc), "2026-12-31 10:00:03 Thursday, 3 s ahead of this PC");
    EXPECT_EQ(cli::clockText(tcuClock(26, 12, 31, 4, 9, 0, 0), pc),
              "2026-12-31 09:00:00 Thursday, 1 h 0 min behind this PC (`varno rtc set now` sets it to this PC's time)");
    EXPECT_EQ(cli::clockText(tcuClock(26, 12, 31, 4, 9, 58, 20), pc),
              "2026-12-31 09:58:20 Thursday, 100 s behind this PC (`varno rtc set now` sets it to this PC's time)");
}

TEST(Readable, ClockDataHasTheTcusDayOfWeek) {
    // A written time ignores the second argument, hence the 0; "now" takes its time from it.
    const jsonx::json tuesday = cli::clockData("2024-03-05T14:07:09", 0);
    EXPECT_EQ(tuesday.dump(), R"({"day":5,"dow":2,"hour":14,"min":7,"month":3,"sec":9,"year":2024})");
    EXPECT_EQ(cli::clockData("2026-01-04T00:00:00", 0).find("dow").toInt(), 7);  // a Sunday
    const jsonx::json now = cli::clockData("now", localTime(2026, 12, 31, 23, 59, 58));
    EXPECT_EQ(now.dump(), R"({"day":31,"dow":4,"hour":23,"min":59,"month":12,"sec":58,"year":2026})");
    EXPECT_EQ(cli::clockDataText(tuesday), "2024-03-05 14:07:09 Tuesday");
}

TEST(Readable, MonitorTimeIsTheStampsMinute) {
    using namespace std::chrono;
    // 10:00:00.500 local: a stamp of 59.900 was made 600 ms earlier, in the
    // previous minute.
    const auto now = system_clock::from_time_t(localTime(2026, 12, 31, 10, 0, 0)) + milliseconds(500);
    // 59900 ms lies beyond the present 500 ms of the minute, so it belongs to the minute before;
    // 250 ms does not. A stamp of -1 gives the PC's time itself. The first 23 characters leave out
    // the zone offset, which depends on the machine.
    EXPECT_EQ(cli::eventTime(59900, now).substr(0, 23), "2026-12-31T09:59:59.900");
    EXPECT_EQ(cli::eventTime(250, now).substr(0, 23), "2026-12-31T10:00:00.250");
    EXPECT_EQ(cli::eventTime(-1, now).substr(0, 23), "2026-12-31T10:00:00.500");
    EXPECT_TRUE(std::regex_search(cli::eventTime(250, now), std::regex(R"([+-]\d\d:\d\d$)")));
}

TEST(Readable, ProgramTableOfEitherListingForm) {
    // Both forms name group 3 at 250 W: the second counts groups from 0 and writes watts in
    // hexadecimal, 00FA. A line of neither form is passed on as it stands.
    EXPECT_EQ(cli::programTable(jsonx::json::parse(R"(["03 250","2;00FA","something else"])")),
              "group  watts\n3      250\n3      250\nsomething else\n");
    EXPECT_EQ(cli::programTable(jsonx::json::make(jsonx::json::Array)), "no program entries\n");
}

}  // namespace
