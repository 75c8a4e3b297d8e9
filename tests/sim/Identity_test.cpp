// The wake-up, the identity and clock dialogues, and the log of what the TCU
// received, driven over the pty like the driver does.
#include <gtest/gtest.h>

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <regex>

#include "sim/Simulator.h"
#include "harness/DriverPort.h"

using namespace std::chrono_literals;
using harness::DriverPort;

namespace {

// The port opens by the simulator's name, so the simulator must be declared first. It also
// outlives the port when the test ends.
struct Tcu : ::testing::Test {
    sim::Simulator sim;
    DriverPort port{sim.portName()};
};

// Reads "dd.mm.yy-ww hh:mm:ss" into a wall-time second count (local fields
// taken as UTC), or -1.
long long wallOfLine(const std::string& line, int* dow = nullptr) {
    std::smatch m;
    static const std::regex form("^(\\d{2})\\.(\\d{2})\\.(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$");
    if (!std::regex_match(line, m, form)) return -1;
    std::tm t{};
    t.tm_mday = std::stoi(m[1]);
    // The struct counts months from 0 and years from 1900, so "03" becomes 2 and "24" becomes 124,
    // which is 2024.
    t.tm_mon = std::stoi(m[2]) - 1;
    t.tm_year = 100 + std::stoi(m[3]);
    t.tm_hour = std::stoi(m[5]);
    t.tm_min = std::stoi(m[6]);
    t.tm_sec = std::stoi(m[7]);
    // The weekday is passed on as written and takes no part in the time. It is set only when the
    // line has the right form.
    if (dow) *dow = std::stoi(m[4]);
    return static_cast<long long>(timegm(&t));
}

// Gives the local time on the same scale as wallOfLine, local fields read as UTC, so the two can
// be compared in plain seconds without regard to the time zone.
long long localWallNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<long long>(timegm(&local));
}

// Returns an empty string when the answer is not one line and "#receive". wallOfLine turns that
// into -1, so the caller's checks fail as well.
std::string clockLine(DriverPort& port) {
    EXPECT_TRUE(port.wake());
    port.send("T");
    auto lines = port.answer();
    if (lines.size() != 2 || lines[1] != "#receive") {
        ADD_FAILURE() << "clock answer has " << lines.size() << " lines";
        return {};
    }
    return lines[0];
}

}  // namespace

TEST_F(Tcu, AnswersTheWakeUpWithAckAndColonBeforeTheLineEnds) {
    port.write("?");
    // No line end has been sent yet: the answer comes on the "?" alone.
    EXPECT_EQ(port.bytes(2), std::string("\x06:"));
    port.write("\r");
    EXPECT_TRUE(sim.waitReceived("?", 2s));
    EXPECT_EQ(port.drain(100ms), "") << "the CR after \"?\" is not answered";
}

TEST_F(Tcu, WithoutAckSendsOnlyTheColon) {
    sim.setNoAck(true);
    port.write("?");
    EXPECT_EQ(port.bytes(1), ":");
    EXPECT_EQ(port.drain(100ms), "");
}

TEST_F(Tcu, SilentAnswersNothingButStillLogs) {
    sim.setSilent(true);
    port.write("?\rE\r");
    // "E" is the later of the two texts, so once it is logged the "?" has been taken in too, and
    // the silence below covers both.
    EXPECT_TRUE(sim.waitReceived("E", 2s));
    EXPECT_EQ(port.drain(200ms), "");
    sim.setSilent(false);
    EXPECT_TRUE(port.wake());
}

TEST_F(Tcu, IdentityDumpGivesFiveLinesInOrder) {
    sim.setMode('R');
    sim.setAddress(12, 34);
    sim.setRadioAddress(1, 2, 3, 4);
    ASSERT_TRUE(port.wake());
    port.send("E");
    auto lines = port.answer();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "01-02-03-04");
    EXPECT_EQ(lines[1], "012.034.");
    EXPECT_EQ(lines[2], "R");
    // The clock runs on during the test, so only the form of this line is checked.
    EXPECT_NE(wallOfLine(lines[3]), -1) << lines[3];
    EXPECT_EQ(lines[4], "#receive");
}

TEST_F(Tcu, ReadsOfAddressesAndMode) {
    struct Case {
        const char* name;
        std::vector<std::string> sent;
        std::vector<std::string> answer;
    } cases[] = {
        {"address", {"H"}, {"200.007.", "#receive"}},
        {"radio address", {"M"}, {"09-80-07-00", "#receive"}},
        {"mode menu", {"G"}, {">"}},
        {"mode", {"G", "X"}, {"D", "#receive"}},
    };
    sim.setAddress(200, 7);
    sim.setRadioAddress(9, 80, 7, 0);
    sim.setMode('D');
    for (const auto& c : cases) {
        ASSERT_TRUE(port.wake()) << c.name;
        std::vector<std::string> got;
        for (std::size_t i = 0; i < c.sent.size(); ++i) {
            port.send(c.sent[i]);
            // Cleared before each text is answered, so only the answer to the last one is
            // compared. For "G", "X" the ">" in between is dropped.
            got.clear();
            auto l = port.line();
            while (l) {
                got.push_back(*l);
                // An answer ends with a prompt or with a line starting with "#". If neither comes,
                // the timeout ends the loop and the comparison shows what was received.
                if (*l == ">" || l->rfind("#", 0) == 0) break;
                l = port.line();
            }
        }
        EXPECT_EQ(got, c.answer) << c.name;
    }
}

TEST_F(Tcu, ClockRunsAtItsOffsetFromLocalTime) {
    for (long long offset : {0LL, -16LL, 3600LL, -86400LL, -366LL * 86400}) {
        sim.setClockOffset(std::chrono::seconds(offset));
        // The local time is taken before and after the reading. The clock, less its offset, must
        // lie between the two, however long the dialogue took.
        long long before = localWallNow();
        long long got = wallOfLine(clockLine(port));
        long long after = localWallNow();
        EXPECT_GE(got, before + offset) << "offset " << offset;
        EXPECT_LE(got, after + offset) << "offset " << offset;
    }
}

TEST_F(Tcu, SetClockThenReadReturnsWhatWasSet) {
    // The text sent uses dashes throughout, with the weekday as fourth field and the seconds last.
    // The year may have three digits: "100" is accepted and reads back as "00".
    struct Case {
        const char* text;
        const char* readBack;  // date and time up to the minute
        int dow;
    } cases[] = {
        {"05-03-24-02-14-07-09", "05.03.24-02 14:07", 2},
        {"29-02-24-04-23-59-00", "29.02.24-04 23:59", 4},
        {"01-01-100-05-00-00-00", "01.01.00-05 00:00", 5},  // 2100: the year field is wider
        {"31-12-05-07-12-30-00", "31.12.05-07 12:30", 7},   // a weekday apart from the date's own is kept
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(port.wake());
        port.send("R");
        ASSERT_EQ(port.line(), ">") << c.text;
        port.send(c.text);
        EXPECT_EQ(port.answer(), std::vector<std::string>{"#receive"}) << c.text;
        std::string line = clockLine(port);
        // The first 17 characters end with the minutes. The seconds are left out because the clock
        // keeps running after it was set.
        EXPECT_EQ(line.substr(0, 17), c.readBack) << c.text;
        // Zero is no weekday in these texts, so a line that could not be read fails the check
        // below.
        int dow = 0;
        wallOfLine(line, &dow);
        EXPECT_EQ(dow, c.dow) << c.text;
    }
}

TEST_F(Tcu, RefusesClockTextsThatAreNoTime) {
    sim.setClockOffset(0s);
    // One fault per text: a day the month lacks, month 13, weekday 8, hour 24, minute 60, a
    // one-digit weekday, no time at all, and missing seconds.
    for (const char* text : {"31-02-24-02-14-07-09", "05-13-24-02-14-07-09", "05-03-24-08-14-07-09",
                             "05-03-24-02-24-00-00", "05-03-24-02-14-60-00", "05-03-24-2-14-07-09", "x",
                             "05-03-24-02-14-07"}) {
        ASSERT_TRUE(port.wake());
        port.send("R");
        ASSERT_EQ(port.line(), ">");
        port.send(text);
        EXPECT_EQ(port.answer(), std::vector<std::string>{"#err"}) << text;
        // Checked after each text, so a refused one must not have moved the clock even in part.
        EXPECT_EQ(sim.clockOffset(), 0s) << text;
    }
}

TEST_F(Tcu, LogsEveryTextInOrder) {
    ASSERT_TRUE(port.wake());
    port.send("H");
    ASSERT_EQ(port.answer().size(), 2u);
    port.write("\n\r");  // a line feed and an empty line carry nothing
    port.write("\x03");
    // The break byte goes last. Once it is logged, everything written before it has been handled
    // and the list can be compared as a whole.
    ASSERT_TRUE(sim.waitReceived("\x03", 2s));
    EXPECT_EQ(sim.received(), (std::vector<std::string>{"?", "H", "\x03"}));
    sim.clearReceived();
    EXPECT_TRUE(sim.received().empty());
}

TEST_F(Tcu, WakeUpFromAnySubmenuReturnsToTheTopMenu) {
    for (const char* menu : {"B", "G", "K", "R", "S", "U", "Z", "F"}) {
        ASSERT_TRUE(port.wake()) << menu;
        port.send(menu);
        ASSERT_EQ(port.line(), ">") << menu;
        // The submenu is left open on purpose: the wake-up alone has to lead out of it.
        ASSERT_TRUE(port.wake()) << menu;
        port.send("H");
        EXPECT_EQ(port.answer().size(), 2u) << "top-menu letter after " << menu;
    }
}

TEST_F(Tcu, ReceiveHookSeesEachTextAndMayCallBack) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> seen;
    sim.setReceiveHook([&](const std::string& text) {
        // Calling into the simulator from the hook must not deadlock.
        const int boots = sim.bootCount();
        // The lock guards the list, which the hook fills while the test waits for it. The
        // simulator is called before the lock is taken.
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(text + "/" + std::to_string(boots));
        cv.notify_all();
    });
    ASSERT_TRUE(port.wake());
    port.send("M");
    {
        std::unique_lock<std::mutex> lock(m);
        // The condition is checked before waiting, so texts that were logged earlier are not
        // missed.
        EXPECT_TRUE(cv.wait_for(lock, 2s, [&] { return seen.size() >= 2; }));
        EXPECT_EQ(seen, (std::vector<std::string>{"?/0", "M/0"}));
    }
    sim.setReceiveHook(nullptr);  // the hook's captures end with this test
}

TEST(TcuState, RefusesImpossibleSettings) {
    sim::Simulator sim;
    EXPECT_THROW(sim.setMode('X'), std::invalid_argument);
    // Group 0 is refused on writing and group 17 on reading.
    EXPECT_THROW(sim.setFixedValue(0, 1), std::out_of_range);
    EXPECT_THROW(sim.fixedValue(17), std::out_of_range);
    // The refused 'X' has left the default mode in place.
    EXPECT_EQ(sim.mode(), 'D');
}
