// The identity, clock, restart and reboot commands through the real VarnoTCU
// against the simulated TCU: results, progress and what reached the TCU on a
// ready channel, and the refusals of bad data, of a channel whose port another
// process holds, and of a TCU that does not come back from a reboot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "CommandRig.h"
#include "common/EventId.h"
#include "tests/support/PortHolder.h"
#include "client/Protocol.h"

namespace {

using rig::CommandRig;
using namespace std::chrono_literals;

using Texts = std::vector<std::string>;
using Values = std::vector<std::int64_t>;

// Seconds of a civil date and time counted like a wall clock, free of time
// zones, so a TCU clock can be compared with the PC's local time.
long long wallSeconds(long long y, long long m, long long d, long long hour, long long min, long long sec) {
    // January and February count as months of the year before, which puts a leap day at the end of
    // the counted year. For 1 January 1970 this gives y 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and so days 0, because 4 * 146097 + 135080 equals 719468.
    y -= m <= 2;
    // An era is 400 years. Division rounds towards zero, so negative years are shifted by 399
    // first to round down and keep yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Months run from March as 0, and the integer formula yields the days before each one: 0 for
    // March, 31 for April, 61 for May.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = era * 146097 + doe - 719468;
    return days * 86400 + hour * 3600 + min * 60 + sec;
}

long long localWallSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // The tm fields count years from 1900 and months from 0, while wallSeconds wants the civil
    // numbers.
    return wallSeconds(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// The clock answer carries a year without its century, so 31 stands for 2031 here. A full year
// would land two thousand years off and fail each comparison.
long long clockSeconds(const jsonx::json& clock) {
    return wallSeconds(2000 + clock.find("year").toInt(), clock.find("month").toInt(), clock.find("day").toInt(),
                       clock.find("hour").toInt(), clock.find("min").toInt(), clock.find("sec").toInt());
}

bool isMonitor(const jsonx::json& m) { return client::kindOf(m) == client::MessageKind::Monitor; }

// The messages that came after the first history entries.
std::vector<jsonx::json> since(const testsupport::DriverProcess& d, std::size_t first) {
    // The start is clamped to the history's size, so a count taken too high gives an empty list
    // instead of an iterator past the end. The result is a copy and does not grow with later
    // messages.
    const auto& h = d.history();
    return std::vector<jsonx::json>(h.begin() + static_cast<std::ptrdiff_t>(std::min(first, h.size())), h.end());
}

// The cases share one rig and run in the order of the table, because one of them depends on the
// job just before it. Each sets the simulator's mode itself, so no mode is left over from the case
// above.
TEST(IdentityReady, ReadsOfTheIdentity) {
    CommandRig r({'D'});
    r.tcu().setAddress(12, 34);
    r.tcu().setRadioAddress(1, 2, 3, 4);
    struct Case {
        const char* name;
        char mode;
        const char* command;
        const char* result;
        Values progress;
        Texts received;
    };
    const Case cases[] = {
        {"getIP", 'D', R"({"cmd":"getIP"})", "[12,34]", {100}, {"?", "H"}},
        {"getMAC", 'D', R"({"cmd":"getMAC"})", "[1,2,3,4]", {100}, {"?", "M"}},
        // Right after getMAC: its trailing acknowledgement must not upset the next job.
        {"getIP at once after getMAC", 'D', R"({"cmd":"getIP"})", "[12,34]", {100}, {"?", "H"}},
        {"getMode R", 'R', R"({"cmd":"getMode"})", "true", {1, 50, 75, 100}, {"?", "G", "X"}},
        {"getMode D", 'D', R"({"cmd":"getMode"})", "false", {1, 50, 75, 100}, {"?", "G", "X"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh id for each case keeps progress() and exceptionsWith() from counting messages of
        // an earlier one.
        const std::string id = "r" + std::to_string(n++);
        r.tcu().setMode(c.mode);
        // Emptied just before the call, so that received() can be compared whole with the letters
        // of this single command.
        r.tcu().clearReceived();
        const jsonx::json answer = r.call(c.command, id);
        ASSERT_FALSE(rig::isException(answer)) << answer.dump();
        EXPECT_EQ(answer.find("result").dump(), c.result);
        EXPECT_EQ(answer.find("ch").toInt(), 0);
        EXPECT_EQ(r.progress(id), c.progress);
        EXPECT_EQ(r.tcu().received(), c.received);
        EXPECT_EQ(r.exceptionsWith(id), 0u);
    }
}

TEST(IdentityReady, GetRTCReadsTheTcuClock) {
    CommandRig r({'D'});
    const std::chrono::seconds offsets[] = {0s, -48h, 1h, -std::chrono::hours(24 * 365)};
    int n = 0;
    for (const auto offset : offsets) {
        SCOPED_TRACE(offset.count());
        const std::string id = "t" + std::to_string(n++);
        r.tcu().setClockOffset(offset);
        r.tcu().clearReceived();
        // Taken before the command goes out, so the TCU's reading can only be as late or a little
        // later. The tolerance of 3 seconds below covers the time the job takes.
        const long long expected = localWallSeconds() + offset.count();
        const jsonx::json clock = r.result(R"({"cmd":"getRTC"})", id);
        // The field checks below make sense only on an object, so the test ends here if the result
        // has another form.
        ASSERT_EQ(clock.kind(), jsonx::json::Object) << clock.dump();
        for (const char* key : {"day", "month", "year", "dow", "hour", "min", "sec"}) {
            // A number may be held as signed or unsigned; both count as whole numbers, while a
            // text such as "07" fails.
            const auto kind = clock.find(key).kind();
            EXPECT_TRUE(kind == jsonx::json::Integer || kind == jsonx::json::Unsigned) << key;
        }
        EXPECT_LE(std::llabs(clockSeconds(clock) - expected), 3) << clock.dump();
        EXPECT_EQ(r.progress(id), (Values{1, 100}));
        EXPECT_EQ(r.tcu().received(), (Texts{"?", "T"}));
    }
}

TEST(IdentityReady, SetRTCThenGetRTC) {
    CommandRig r({'D'});
    // Tuesday 15 July 2031, 10:20:30.
    const jsonx::json answer = r.call(
        R"({"cmd":"setRTC","data":{"day":15,"month":7,"year":2031,"dow":2,"hour":10,"min":20,"sec":30}})", "s");
    ASSERT_FALSE(rig::isException(answer)) << answer.dump();
    EXPECT_EQ(answer.find("result").dump(), "0");
    EXPECT_EQ(r.progress("s"), (Values{1, 50, 100}));
    // The time goes out as one text after the menu letter, in the order day, month, year, dow,
    // hour, minute, second. Each field has two digits: 2031 becomes 31 and dow 2 becomes 02.
    EXPECT_EQ(r.tcu().received(), (Texts{"?", "R", "15-07-31-02-10-20-30"}));

    const jsonx::json clock = r.result(R"({"cmd":"getRTC"})", "g");
    const long long set = wallSeconds(2031, 7, 15, 10, 20, 30);
    const long long read = clockSeconds(clock);
    // The clock runs on from the time that was set, so the reading may lie up to 3 seconds after
    // it but never before it.
    EXPECT_GE(read, set) << clock.dump();
    EXPECT_LE(read - set, 3) << clock.dump();
    EXPECT_EQ(clock.find("dow").toInt(), 2);
}

TEST(IdentityReady, HostInitAnswersWithoutAConnectionIndication) {
    CommandRig r({'R'});
    r.tcu().setAddress(12, 34);
    r.tcu().setRadioAddress(1, 2, 3, 4);
    // Counted once the rig is up, so that an indication from the driver's own start is not
    // mistaken for one caused by the command.
    const std::size_t before = r.driver().history().size();
    const jsonx::json result = r.result(R"({"cmd":"init"})", "i");
    EXPECT_EQ(result.find("ip").dump(), "[12,34]");
    EXPECT_EQ(result.find("mac").dump(), "[1,2,3,4]");
    EXPECT_EQ(result.find("rm").dump(), "true");
    EXPECT_LE(std::llabs(clockSeconds(result.find("time")) - localWallSeconds()), 3) << result.dump();
    EXPECT_EQ(r.progress("i"), (Values{20, 40, 60, 80, 100}));
    // The one letter "E" brings address, radio address, mode and time together; none of the single
    // letters H, M, G or T is sent.
    EXPECT_EQ(r.tcu().received(), (Texts{"?", "E"}));
    // A later command's answer fences the output: nothing announced the channel again.
    r.result(R"({"cmd":"getMAC"})", "fence");
    for (const jsonx::json& m : since(r.driver(), before))
        EXPECT_NE(m.find("info").find("event").text(), "connect_indication") << m.dump();
}

TEST(IdentityReady, RestartThroughTheMenu) {
    CommandRig r({'D'});
    const int boots = r.tcu().bootCount();
    const jsonx::json answer = r.call(R"({"cmd":"restart"})", "x");
    ASSERT_FALSE(rig::isException(answer)) << answer.dump();
    EXPECT_EQ(answer.find("result").dump(), "0");
    EXPECT_EQ(r.progress("x"), (Values{25, 50, 100}));
    EXPECT_EQ(r.tcu().received(), (Texts{"?", "Z", "X"}));
    EXPECT_EQ(r.tcu().bootCount(), boots + 1);
    // Asking for the address afterwards shows that the channel takes jobs again once the restart
    // has been answered.
    EXPECT_EQ(r.result(R"({"cmd":"getIP"})", "after").kind(), jsonx::json::Array);
}

TEST(IdentityReady, RebootWithTheBreakByte) {
    CommandRig r({'D'});
    const int boots = r.tcu().bootCount();
    const std::size_t before = r.driver().history().size();
    const jsonx::json answer = r.call(R"({"cmd":"reboot"})", "b");
    ASSERT_FALSE(rig::isException(answer)) << answer.dump();
    EXPECT_EQ(answer.find("result").dump(), "0");
    EXPECT_EQ(answer.find("id").text(), "b");
    // Unlike restart, which reports 25, 50 and 100, this command gives its result without any
    // progress.
    EXPECT_TRUE(r.progress("b").empty());
    // One break byte, on its own: no text line, no carriage return turned into a line.
    EXPECT_EQ(r.tcu().received(), (Texts{"\x03"}));
    EXPECT_EQ(r.tcu().bootCount(), boots + 1);
    int traces = 0;
    for (const jsonx::json& m : since(r.driver(), before)) {
        if (!isMonitor(m))
            continue;
        const std::string line = m.find("monitor").text();
        if (line == "Reboot TCU") {
            ++traces;
            EXPECT_EQ(m.find("ch").toInt(), 0);
        }
        // Sent texts are traced with a "TX[" prefix. The break byte must leave no such line, only
        // the "Reboot TCU" trace counted above.
        EXPECT_NE(line.rfind("TX[", 0), 0u) << line;
    }
    EXPECT_EQ(traces, 1);
    EXPECT_EQ(r.result(R"({"cmd":"getMAC"})", "after").kind(), jsonx::json::Array);
}

// The cases cover a year out of range, a missing object, a text that is no number and a negative
// value. After each one a getMAC goes through the same channel, which would show a job left
// pending.
TEST(IdentityErrors, SetRTCRefusesBadDataAndSendsNothing) {
    CommandRig r({'D'});
    struct Case {
        const char* name;
        const char* command;
        const char* exception;
    };
    const Case cases[] = {
        {"year 1999", R"({"cmd":"setRTC","data":{"day":1,"month":1,"year":1999,"dow":5,"hour":0,"min":0,"sec":0}})",
         "Invalid parameter \"data.year\""},
        {"no data", R"({"cmd":"setRTC"})", "Mandatory parameter \"data\" not found"},
        {"day a text", R"({"cmd":"setRTC","data":{"day":"x","month":1,"year":2030,"dow":2,"hour":0,"min":0,"sec":0}})",
         "invalid stoi argument"},
        {"negative minute",
         R"({"cmd":"setRTC","data":{"day":1,"month":1,"year":2030,"dow":2,"hour":0,"min":-5,"sec":0}})",
         "Invalid parameter \"data.min\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "v" + std::to_string(n++);
        r.tcu().clearReceived();
        const jsonx::json answer = r.call(c.command, id);
        EXPECT_EQ(answer.find("exception").text(), c.exception) << answer.dump();
        EXPECT_EQ(answer.find("ch").toInt(), 0);
        // The channel is free and the TCU heard nothing of it.
        EXPECT_EQ(r.result(R"({"cmd":"getMAC"})", id + "m").kind(), jsonx::json::Array);
        // The list was emptied before the refused command, so it would also hold anything that
        // command had sent. Only the prompt and the letter of getMAC may be there.
        EXPECT_EQ(r.tcu().received(), (Texts{"?", "M"}));
        EXPECT_EQ(r.exceptionsWith(id), 1u);
    }
}

TEST(IdentityErrors, RebootOfATcuThatDoesNotComeBack) {
    CommandRig r({'D'});
    // The boot takes longer than the driver is willing to wait, so the reboot ends in its own
    // error and not in a late success. The call gets a bound of 30 seconds to leave room for that
    // error.
    r.tcu().setBootDelay(30s);
    const jsonx::json answer = r.call(R"({"cmd":"reboot"})", "late", 0, 30s);
    EXPECT_EQ(answer.find("exception").text(), "Reboot of TCU failed, giving up") << answer.dump();
    EXPECT_EQ(answer.find("ch").toInt(), 0);
    EXPECT_FALSE(r.responded("late"));
    // One break byte only.
    EXPECT_EQ(r.tcu().received(), (Texts{"\x03"}));
}

TEST(IdentityErrors, ChannelWhosePortAnotherProcessHolds) {
    sim::Simulator tcu;
    sim::FakeSysfs sysfs;
    sysfs.addCp210x("ttyUSB0", tcu.portName());
    // The port has to be taken before the driver starts, since the driver opens its ports while
    // starting. Being declared earlier, the holder also outlives the driver.
    testsupport::PortHolder holder(tcu.portName());
    testsupport::DriverProcess driver({{"VARNO_SYSFS_ROOT", sysfs.root()}});
    driver.waitFor([](const jsonx::json& m) { return m.find("exception").text() == "Unable to connect"; }, 20s);
    driver.waitForEvent("init_done", 30s);

    struct Case {
        const char* name;
        const char* command;  // sent with "id" = name
        const char* exception;
        std::int64_t ch;
    };
    // Two refusals are told apart: the first five commands report a missing connection, while
    // reboot and getMode report the missing port. A reboot without "ch" is answered with channel
    // -1 instead of 0.
    const Case cases[] = {
        {"getRTC", R"({"cmd":"getRTC","ch":0})", "Not connected to TCU", 0},
        {"getIP", R"({"cmd":"getIP","ch":0})", "Not connected to TCU", 0},
        {"getMAC", R"({"cmd":"getMAC","ch":0})", "Not connected to TCU", 0},
        {"restart", R"({"cmd":"restart","ch":0})", "Not connected to TCU", 0},
        {"setRTC",
         R"({"cmd":"setRTC","ch":0,"data":{"day":1,"month":1,"year":2030,"dow":2,"hour":0,"min":0,"sec":0}})",
         "Not connected to TCU", 0},
        {"reboot", R"({"cmd":"reboot","ch":0})", "COM port not attached", 0},
        {"reboot without ch", R"({"cmd":"reboot"})", "COM port not attached", -1},
        {"getMode", R"({"cmd":"getMode","ch":0})", "COM port not attached", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id is added after parsing, so the table need not repeat it. The names therefore have
        // to be unique, or waitForId could take another case's answer.
        jsonx::json command = jsonx::json::parse(c.command);
        command.member("id") = c.name;
        driver.send(command.dump());
        const jsonx::json answer = driver.waitForId(c.name, 20s);
        EXPECT_EQ(answer.find("exception").text(), c.exception) << answer.dump();
        EXPECT_EQ(answer.find("ch").toInt(), c.ch) << answer.dump();
    }
    // Neither the start nor any of the refused commands may have got a byte through to the
    // simulator, whose port the driver could not take.
    EXPECT_TRUE(tcu.received().empty());
    // One init_done, whatever failed afterwards.
    int initDone = 0;
    for (const jsonx::json& m : driver.history())
        initDone += m.find("info").find("event").text() == "init_done";
    EXPECT_EQ(initDone, 1);
}

}  // namespace
