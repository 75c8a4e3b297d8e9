// The start-up initialisation through the real VarnoTCU and simulated TCUs:
// the connection indication, the clock correction, the retry rule with its
// shared budget, and channels that fail outside their turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/EventId.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"
#include "tests/support/DriverProcess.h"
#include "client/Protocol.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DriverProcess;

// The event identifier as text, for building the raw messages that are compared character by
// character.
const std::string E = common::kEventIdText;

bool isEvent(const jsonx::json& m, const std::string& name) {
    return m.find("info").find("event").text() == name;
}
// Both the kind of the message and the type of its member are checked, so an "exception" that is
// not a text does not count.
bool isException(const jsonx::json& m) {
    return client::kindOf(m) == client::MessageKind::Exception && m.find("exception").kind() == jsonx::json::String;
}
bool isResponse(const jsonx::json& m) { return client::kindOf(m) == client::MessageKind::Response; }
// A message without "ch" belongs to no channel. Testing for the member first keeps whatever number
// an absent one converts to from being taken for a channel.
bool on(const jsonx::json& m, int ch) {
    return m.find("ch").kind() != jsonx::json::Undefined && m.find("ch").toInt() == ch;
}

// The simulator reads its clock a moment before the driver reads the PC's,
// so the offset of a clock that is right may come out a second short.
std::string offsetRoundedToZero(const std::string& raw) {
    // The comma is part of the pattern, so only exactly -1 becomes 0. An offset of -16 or -10
    // stays as it is and still fails a comparison with 0.
    return std::regex_replace(raw, std::regex(R"("clock_offset_s":-1,)"), R"("clock_offset_s":0,)");
}

// The indication's offset; the simulator's clock may have ticked a second
// on before the driver read the PC's.
bool offsetIs(const jsonx::json& indication, std::chrono::seconds expected) {
    // For an expected -16 both -16 and -17 pass. The tolerance goes one way only, so -15 does not.
    const std::int64_t offset = indication.find("info").find("data").find("clock_offset_s").toInt();
    return offset == expected.count() || offset == expected.count() - 1;
}

// One whole monitor line of channel 0, such as "TX[0]: [15-07-31-02-10-20-30]". The fourth field
// is the day of the week and has to lie between 01 and 07; the menu line "TX[0]: [R]" does not
// match.
const std::regex kClockText(R"(TX\[0\]: \[\d{2}-\d{2}-\d{2}-0[1-7]-\d{2}-\d{2}-\d{2}\])");

// Seconds to the next local midnight: a TCU clock compared across midnight
// is always corrected, so tests that expect no correction keep clear of it.
long secondsToMidnight() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // At 23:59:40 the day is 86380 seconds old and the result is 20. At midnight itself it is
    // 86400, so the value is never 0.
    return 86400 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

// Simulated TCUs in a private sysfs tree and the driver started against
// them. tcu(n) is the simulator behind channel n: the driver numbers the
// ports in the byte order of their names.
class Rig {
public:
    // serials: the USB serial numbers of the first TCUs' bridges (none for the rest).
    explicit Rig(std::size_t count, const std::vector<std::string>& serials = {}) {
        // The simulators come first because their port names are known only once they exist. Mode
        // D and an exact clock are the common starting point, and a test changes just what it is
        // about.
        for (std::size_t i = 0; i < count; ++i) {
            auto tcu = std::make_unique<sim::Simulator>();
            tcu->setMode('D');
            tcu->setClockOffset(0s);
            tcus_.push_back(std::move(tcu));
        }
        // The order is that of text, not of numbers: a name ending in "/10" comes before one
        // ending in "/9". Without the sort, tcu(n) could be the simulator of another channel.
        std::sort(tcus_.begin(), tcus_.end(),
                  [](const auto& a, const auto& b) { return a->portName() < b->portName(); });
        // The entries are made after the sort, so that entry i, serial i and channel i all belong
        // to the same simulator.
        for (std::size_t i = 0; i < count; ++i)
            sysfs_.addCp210x("ttyUSB" + std::to_string(i), tcus_[i]->portName(), i < serials.size() ? serials[i] : "");
    }

    // A channel the rig does not have ends in an exception from at(), and so does a negative one,
    // which turns into a huge index.
    sim::Simulator& tcu(int channel) { return *tcus_.at(static_cast<std::size_t>(channel)); }
    sim::FakeSysfs& sysfs() { return sysfs_; }

    // The simulators should be arranged before this call, since the driver begins to talk to them
    // at once. Until it has run there is no driver, and driver() and the helpers that read the
    // history must not be used. The rig's own sysfs root replaces any the caller passes.
    DriverProcess& start(std::map<std::string, std::string> env = {}, std::vector<std::string> args = {}) {
        env["VARNO_SYSFS_ROOT"] = sysfs_.root();
        driver_ = std::make_unique<DriverProcess>(env, std::move(args));
        return *driver_;
    }
    DriverProcess& driver() { return *driver_; }

    // Reads until "init_done"; every message stays in the history.
    void waitInitDone(std::chrono::milliseconds bound = 90s) { driver_->waitForEvent("init_done", bound); }

    // After the driver has answered a command sent now, everything it wrote
    // before is in the history.
    void settle() {
        // The number makes each id new, so the wait cannot be met by the answer to an earlier
        // settle. What the answer says does not matter, only that it comes.
        const std::string id = "settle" + std::to_string(++settles_);
        driver_->send(R"({"cmd":"settle","id":")" + id + "\"}");
        driver_->waitForId(id, 30s);
    }

    // Only messages already read into the history are counted. A test that expects none of a kind
    // therefore has to wait for a later message first, with waitInitDone() or settle().
    std::size_t count(const std::function<bool(const jsonx::json&)>& pred) const {
        return static_cast<std::size_t>(std::count_if(driver_->history().begin(), driver_->history().end(), pred));
    }
    // Counts the driver's trace lines, so reboots asked for by the host are included along with
    // those of the retry rule.
    std::size_t reboots(int ch) const {
        return count([ch](const jsonx::json& m) { return m.find("monitor").text() == "Reboot TCU" && on(m, ch); });
    }
    std::size_t indications(int ch) const {
        return count([ch](const jsonx::json& m) { return isEvent(m, "connect_indication") && on(m, ch); });
    }
    // Only exceptions that name the channel are found. The "Unable to connect" message carries no
    // "ch" and is left out.
    std::vector<jsonx::json> exceptionsOn(int ch) const {
        std::vector<jsonx::json> found;
        for (const jsonx::json& m : driver_->history())
            if (isException(m) && on(m, ch))
                found.push_back(m);
        return found;
    }
    // Index of the first message in the history that satisfies pred.
    std::size_t indexOf(const std::function<bool(const jsonx::json&)>& pred) const {
        // If nothing matches, the result is the size of the history, which is no valid index.
        // Callers compare it with that size before they use it.
        const auto& h = driver_->history();
        return static_cast<std::size_t>(std::find_if(h.begin(), h.end(), pred) - h.begin());
    }
    std::string dump() const {
        std::string text;
        for (const jsonx::json& m : driver_->history())
            text += "  " + m.dump() + "\n";
        return text + "stderr: " + driver_->stderrText();
    }

private:
    // Members are destroyed from the last to the first: the driver goes before the simulators and
    // the sysfs tree it works on. Another order would pull the ports away from a running driver.
    sim::FakeSysfs sysfs_;
    std::vector<std::unique_ptr<sim::Simulator>> tcus_;
    std::unique_ptr<DriverProcess> driver_;
    int settles_ = 0;
};

TEST(PortSearch, OpensEveryCp210xPortAndQuitClosesThem) {
    // Only the first bridge gets a serial number, so the expected list covers both a serial and an
    // empty one.
    Rig rig(2, {"A1B2C3"});
    // A serial port of another kind is left alone.
    sim::TtyEntry other;
    other.ttyName = "ttyUSB9";
    other.devName = "ttyUSB9";
    other.driver = "ftdi_sio";
    other.manufacturer = "FTDI";
    other.product = "FT232R USB UART";
    rig.sysfs().add(other);
    DriverProcess& driver = rig.start();
    const jsonx::json channels = driver.waitForEvent("channels", 30s);
    const std::string desc = "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)";
    // The whole list is compared as text, which fixes the order of the channels and also shows
    // that the ftdi_sio port is missing from it.
    EXPECT_EQ(channels.find("info").find("data").dump(),
              "[{\"channel\":0,\"port\":{\"desc\":\"" + desc + "\",\"name\":\"" + rig.tcu(0).portName() +
                  "\",\"serial\":\"A1B2C3\"}},{\"channel\":1,\"port\":{\"desc\":\"" + desc + "\",\"name\":\"" +
                  rig.tcu(1).portName() + "\",\"serial\":\"\"}}]");
    rig.waitInitDone();
    for (int ch = 0; ch < 2; ++ch) {
        const std::string prefix = "[" + std::to_string(ch) + "]: ";
        const std::string opened = "EV" + prefix + "Open COM port " + rig.tcu(ch).portName();
        EXPECT_EQ(rig.count([&](const jsonx::json& m) { return m.find("monitor").text() == opened; }), 1u)
            << rig.dump();
        // How often the prompt is asked for is not fixed, so one or more is enough, while the port
        // must have been opened exactly once.
        EXPECT_GE(rig.count([&](const jsonx::json& m) { return m.find("monitor").text() == "TX" + prefix + "[?]"; }),
                  1u);
        EXPECT_EQ(rig.indications(ch), 1u);
    }
    driver.send(R"({"cmd":"quit"})");
    EXPECT_EQ(driver.waitExit(30s), std::optional<int>(0)) << driver.stderrText();
    // After the exit, one more second of listening must bring nothing.
    EXPECT_EQ(driver.nextRaw(1s), std::nullopt) << "written after quit";
    // Seen from the simulators' side: exit code 0 alone would not tell that each port was really
    // let go.
    EXPECT_TRUE(rig.tcu(0).waitDriverClosed(10s));
    EXPECT_TRUE(rig.tcu(1).waitDriverClosed(10s));
}

TEST(PortSearch, AFailedListingIsReportedBeforeUnableToConnect) {
    // A root without class/tty: the listing itself fails.
    const std::string root = ::testing::TempDir() + "varno-no-tty-" + std::to_string(::getpid());
    // The directory is never created. The process id in its name keeps parallel runs apart.
    DriverProcess driver({{"VARNO_SYSFS_ROOT", root}});
    std::vector<std::string> raw;
    // Exactly four messages are expected, in this order: the greeter, the reason the listing
    // failed, "Unable to connect" and "init_done". They are read raw, because parsing would hide
    // the line break that starts the last one.
    for (int i = 0; i < 4; ++i) {
        const auto message = driver.nextRaw(30s);
        ASSERT_TRUE(message.has_value()) << driver.stderrText();
        raw.push_back(*message);
    }
    EXPECT_EQ(raw[0].find("\"greeter\"") != std::string::npos, true) << raw[0];
    const jsonx::json failure = jsonx::json::parse(raw[1]);
    // The listing's failure has only its text, with no event identifier and no channel, unlike the
    // message that follows it.
    EXPECT_EQ(failure.size(), 1u) << raw[1];
    EXPECT_FALSE(failure.find("exception").text().empty()) << raw[1];
    EXPECT_EQ(raw[2], "{\"exception\":\"Unable to connect\",\"id\":\"" + E + "\"}");
    EXPECT_EQ(raw[3], "\n{\"id\":\"" + E + "\",\"info\":{\"event\":\"init_done\"}}");
}

TEST(Initialisation, AnnouncesATcuWhoseClockIsRight) {
    if (secondsToMidnight() < 30)
        GTEST_SKIP() << "too close to midnight for a clock that needs no correction";
    Rig rig(1);
    rig.tcu(0).setAddress(12, 34);
    rig.tcu(0).setRadioAddress(1, 2, 3, 4);
    DriverProcess& driver = rig.start();
    std::vector<std::string> raw;
    // Messages are read raw up to "init_done", so that each can be compared to the last character.
    // The possible offset of -1 is evened out while they are stored.
    for (;;) {
        const auto message = driver.nextRaw(30s);
        ASSERT_TRUE(message.has_value()) << "seen: " << raw.size() << " messages; " << driver.stderrText();
        raw.push_back(offsetRoundedToZero(*message));
        if (message->find("\"init_done\"") != std::string::npos)
            break;
    }
    // Greeter, channel list, indication and "init_done" make four at least. The check also guards
    // the index raw.size() - 2 used below.
    ASSERT_GE(raw.size(), 4u);
    EXPECT_EQ(raw[0].rfind("{\"id\":\"" + E + "\",\"info\":{\"data\":{\"copyright\":", 0), 0u) << raw[0];
    EXPECT_EQ(raw[1], "{\"id\":\"" + E + "\",\"info\":{\"data\":[{\"channel\":0,\"port\":{\"desc\":\"Silicon Labs "
                      "CP2102 USB to UART Bridge Controller (cp210x)\",\"name\":\"" + rig.tcu(0).portName() +
                      "\",\"serial\":\"\"}}],\"event\":\"channels\"}}");
    const std::string indication = "\n{\"ch\":0,\"id\":\"" + E +
                                   "\",\"info\":{\"data\":{\"ch\":0,\"clock_offset_s\":0,\"ip\":[12,34],"
                                   "\"mac\":[1,2,3,4],\"rm\":false},"
                                   "\"event\":\"connect_indication\"}}";
    // Exactly one indication in all; the next check then fixes its place.
    EXPECT_EQ(std::count(raw.begin(), raw.end(), indication), 1);
    EXPECT_EQ(raw[raw.size() - 2], indication) << "the indication comes just before init_done";
    EXPECT_EQ(raw.back(), "\n{\"id\":\"" + E + "\",\"info\":{\"event\":\"init_done\"}}");
    for (const std::string& m : raw)
        EXPECT_EQ(m.find("TX[0]: [R]"), std::string::npos) << "the clock was set: " << m;
}

struct ClockCase {
    const char* name;
    std::chrono::seconds offset;
};

// GoogleTest finds this function through the type's namespace and prints the name for a failed
// case, where it would otherwise dump the bytes of the struct.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}


class ClockCorrection : public ::testing::TestWithParam<ClockCase> {};

// The order is read from the history: first the menu letter "R", then the text with the time, and
// only then the indication. A host told of the channel any earlier could still meet the wrong
// clock.
TEST_P(ClockCorrection, SetsTheClockBeforeAnnouncingTheChannel) {
    Rig rig(1);
    rig.tcu(0).setClockOffset(GetParam().offset);
    rig.start();
    rig.waitInitDone();
    const std::size_t menu = rig.indexOf([](const jsonx::json& m) { return m.find("monitor").text() == "TX[0]: [R]"; });
    const std::size_t sent = rig.indexOf(
        [&](const jsonx::json& m) { return std::regex_match(m.find("monitor").text(), kClockText); });
    const std::size_t announced = rig.indexOf([](const jsonx::json& m) { return isEvent(m, "connect_indication"); });
    const std::size_t end = rig.driver().history().size();
    // A message that never came has the index `end`. These checks come first, because a missing
    // indication would otherwise satisfy "sent before announced".
    ASSERT_LT(menu, end) << rig.dump();
    ASSERT_LT(sent, end) << rig.dump();
    ASSERT_LT(announced, end) << rig.dump();
    EXPECT_LT(menu, sent);
    EXPECT_LT(sent, announced);
    // The clock job's progress carries the event identifier; its response is
    // not written.
    EXPECT_EQ(rig.count([](const jsonx::json& m) { return m.find("progress").toInt() == 50 && m.find("id").text() == E; }),
              1u)
        << rig.dump();
    EXPECT_EQ(rig.count(isResponse), 0u) << rig.dump();
    // This is read from the simulator itself, so it shows that the time arrived and was taken
    // over. Two seconds are allowed because the text carries whole seconds and takes time to send.
    EXPECT_LE(std::abs(rig.tcu(0).clockOffset().count()), 2) << "offset after the correction";
    // The indication tells the offset the TCU had before.
    EXPECT_TRUE(offsetIs(rig.driver().history()[announced], GetParam().offset)) << rig.dump();
}

// The smallest offset is 16 seconds and the largest a year of 365 days, with clocks both ahead and
// behind. The names become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Offsets, ClockCorrection,
                         ::testing::Values(ClockCase{"SixteenSecondsBehind", -16s}, ClockCase{"OneHourAhead", 3600s},
                                           ClockCase{"OneDayBehind", -86400s},
                                           ClockCase{"OneYearBehind", -365 * 86400s}),
                         [](const auto& info) { return std::string(info.param.name); });

// With -k the driver reads each clock and reports its offset, and the TCU's
// clock stays as it was, however far off.
class ClockKept : public ::testing::TestWithParam<ClockCase> {};

// This is the counterpart of ClockCorrection: the same indication with the same offset, but no
// time text on the line.
TEST_P(ClockKept, TheOffsetIsReportedAndTheClockLeftAlone) {
    Rig rig(1);
    rig.tcu(0).setClockOffset(GetParam().offset);
    rig.start({}, {"-k"});
    rig.waitInitDone();
    const std::size_t announced = rig.indexOf([](const jsonx::json& m) { return isEvent(m, "connect_indication"); });
    ASSERT_LT(announced, rig.driver().history().size()) << rig.dump();
    EXPECT_TRUE(offsetIs(rig.driver().history()[announced], GetParam().offset)) << rig.dump();
    EXPECT_EQ(rig.count([](const jsonx::json& m) { return std::regex_match(m.find("monitor").text(), kClockText); }),
              0u)
        << rig.dump();
    // Compared exactly, without the tolerance used after a correction, since a clock nobody has
    // set keeps its offset to the second.
    EXPECT_EQ(rig.tcu(0).clockOffset(), GetParam().offset);
}

// Both offsets are larger than the 16 seconds that ClockCorrection shows being corrected, so it is
// the option that holds the driver back and not a small difference.
INSTANTIATE_TEST_SUITE_P(Offsets, ClockKept,
                         ::testing::Values(ClockCase{"TwoMinutesSlow", -120s}, ClockCase{"OneDayAhead", 86400s}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the retry rule -----------------------------------------------------------

struct RetryCase {
    const char* name;
    // The three lists below are indexed by channel, so each needs this many entries.
    std::size_t tcus;
    // Runs on the finished rig before the driver starts, so the faults are in place for the very
    // first initialisation.
    std::function<void(Rig&)> arrange;
    // Per channel: reboots, whether it is announced, the text it was given
    // up with (empty: not given up).
    std::vector<std::size_t> reboots;
    std::vector<bool> announced;
    // The text must be that of the last failure, for it is the only exception the channel may
    // have.
    std::vector<std::string> givenUpWith;
};

void PrintTo(const RetryCase& c, std::ostream* os) {
    *os << c.name;
}


class RetryRule : public ::testing::TestWithParam<RetryCase> {};

// For each channel the test compares the number of reboots, whether it was announced and the error
// it ended with. settle() comes after "init_done" so that a surplus reboot or exception written
// late is counted too.
TEST_P(RetryRule, RebootsWithinTheSharedBudget) {
    const RetryCase& c = GetParam();
    Rig rig(c.tcus);
    c.arrange(rig);
    rig.start();
    rig.waitInitDone();
    rig.settle();
    for (std::size_t ch = 0; ch < c.tcus; ++ch) {
        const int n = static_cast<int>(ch);
        SCOPED_TRACE("channel " + std::to_string(ch));
        EXPECT_EQ(rig.reboots(n), c.reboots[ch]) << rig.dump();
        EXPECT_EQ(rig.indications(n), c.announced[ch] ? 1u : 0u) << rig.dump();
        const std::vector<jsonx::json> failures = rig.exceptionsOn(n);
        if (c.givenUpWith[ch].empty()) {
            EXPECT_TRUE(failures.empty()) << rig.dump();
        } else {
            // A channel that is given up reports it once. The failures that led to a reboot must
            // not appear as exceptions of their own.
            ASSERT_EQ(failures.size(), 1u) << rig.dump();
            EXPECT_EQ(failures[0].find("exception").text(), c.givenUpWith[ch]);
            EXPECT_EQ(failures[0].find("id").text(), E);
        }
    }
    EXPECT_EQ(rig.count([](const jsonx::json& m) { return isEvent(m, "init_done"); }), 1u);
}

// The budget is two reboots for all channels together. In InitIgnoredThreeTimes the init fails,
// reboot, fails, reboot, fails, and the channel is given up; with only two letters ignored the
// third attempt succeeds. SilentTcu also uses both reboots but ends with the text of the failed
// reboot, not that of the init.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetryRule,
    ::testing::Values(
        RetryCase{"InitIgnoredThreeTimes", 1, [](Rig& r) { r.tcu(0).ignoreLetter('E', 3); }, {2}, {false},
                  {"Timeout waiting for mac"}},
        RetryCase{"InitIgnoredTwiceThenAnswered", 1, [](Rig& r) { r.tcu(0).ignoreLetter('E', 2); }, {2}, {true}, {""}},
        // The second channel's first failure is the third of the budget.
        RetryCase{"SecondChannelFindsTheBudgetSpent", 2,
                  [](Rig& r) {
                      r.tcu(0).ignoreLetter('E', 2);
                      // One ignored letter would be cured by a single reboot. That channel 1 is
                      // given up with none shows that it has no budget of its own.
                      r.tcu(1).ignoreLetter('E', 1);
                  },
                  {2, 0}, {true, false}, {"", "Timeout waiting for mac"}},
        RetryCase{"SilentTcu", 1, [](Rig& r) { r.tcu(0).setSilent(true); }, {2}, {false},
                  {"Reboot of TCU failed, giving up"}},
        // The unacknowledged "?" is reported by its monitor line only; the
        // prompt still comes, so the initialisation succeeds.
        RetryCase{"NoAck", 1, [](Rig& r) { r.tcu(0).setNoAck(true); }, {0}, {true}, {""}},
        // A hang-up is a lost device, not a failure to retry: no reboot.
        RetryCase{"HangUpDuringInit", 1, [](Rig& r) { r.tcu(0).hangUpAfterBytes(12); }, {0}, {false},
                  {"Input/output error"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RetryRule, AnUnacknowledgedPromptShowsOnlyItsMonitorLine) {
    Rig rig(1);
    rig.tcu(0).setNoAck(true);
    rig.start();
    rig.waitInitDone();
    EXPECT_GE(rig.count([](const jsonx::json& m) { return m.find("monitor").text() == "Write failed"; }), 1u);
    // This looks at the exceptions of all messages, with or without a channel, and so reaches
    // further than the per-channel check in the NoAck case.
    EXPECT_EQ(rig.count([](const jsonx::json& m) { return m.find("exception").text() == "Write failed"; }), 0u)
        << rig.dump();
}

TEST(OutsideItsTurn, AChannelUnpluggedWhileAnotherInitialisesIsReportedAtOnce) {
    Rig rig(2);
    // Slow answers keep channel 0 initialising while channel 1 goes away.
    rig.tcu(0).setAnswerDelay(100ms);
    DriverProcess& driver = rig.start();
    // The hang-up has to come after the ports are listed, or channel 1 might not be there to be
    // lost.
    driver.waitForEvent("channels", 30s);
    rig.tcu(1).hangUp();
    rig.waitInitDone();
    const std::size_t unplugged =
        rig.indexOf([](const jsonx::json& m) { return isEvent(m, "disconnect_indication") && on(m, 1); });
    const std::size_t announced0 =
        rig.indexOf([](const jsonx::json& m) { return isEvent(m, "connect_indication") && on(m, 0); });
    ASSERT_LT(announced0, driver.history().size()) << rig.dump();
    // Channel 1 would have its turn after channel 0, so a loss noticed only then would stand
    // behind channel 0's indication in the history.
    EXPECT_LT(unplugged, announced0) << "channel 1's loss waited for its turn:\n" << rig.dump();
    EXPECT_EQ(driver.history()[unplugged].find("info").find("data").find("reason").text(), "unplugged (input/output error)");
    // A lost channel takes no turn: nothing is tried on it.
    EXPECT_EQ(rig.reboots(1), 0u) << rig.dump();
    EXPECT_EQ(rig.reboots(0), 0u);
    EXPECT_EQ(rig.count([](const jsonx::json& m) { return isEvent(m, "init_done"); }), 1u);
}

TEST(OutsideItsTurn, AGivenUpChannelAnswersCommandsWithoutASecondInitDone) {
    Rig rig(1);
    // Three of the four ignored letters are used up by the start: the first attempt and one after
    // each of the two reboots. The fourth is left for the host's own init below.
    rig.tcu(0).ignoreLetter('E', 4);
    DriverProcess& driver = rig.start();
    rig.waitInitDone();
    // Its fourth init fails like any host command; nothing restarts.
    driver.send(R"({"cmd":"init","id":"again","ch":0})");
    EXPECT_EQ(driver.waitForId("again", 30s).find("exception").text(), "Timeout waiting for mac");
    driver.send(R"({"cmd":"reboot","id":"rb","ch":0})");
    // The spent budget binds only the start-up; a reboot the host asks for is still carried out
    // and answered.
    EXPECT_EQ(driver.waitForId("rb", 30s).dump(), R"({"ch":0,"id":"rb","result":0})");
    rig.settle();
    EXPECT_EQ(rig.count([](const jsonx::json& m) { return isEvent(m, "init_done"); }), 1u) << rig.dump();
    // Even a reboot that worked does not bring the indication after the event; the channel simply
    // answers commands.
    EXPECT_EQ(rig.indications(0), 0u);
    // Two reboots from the start-up and one from the host's command.
    EXPECT_EQ(rig.reboots(0), 3u);
}

// Takes a port the way the driver does, so the driver's open fails.
class HeldPort {
public:
    // O_CLOEXEC matters here: a driver started later would otherwise inherit the descriptor, and
    // the lock with it. O_NOCTTY keeps the port from becoming this process's controlling terminal.
    explicit HeldPort(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        // LOCK_NB makes a lock held elsewhere fail at once, where the test would otherwise hang.
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot hold " + path);
    }
    ~HeldPort() { ::close(fd_); }
    // Each object owns its descriptor; a copy would close it a second time and could hit an
    // unrelated file.
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

private:
    int fd_;
};

TEST(OutsideItsTurn, AHeldPortIsGivenUpAndItsCommandsAreRefused) {
    Rig rig(1);
    // Taken before the driver starts and, being declared after the rig, released before the
    // simulator goes away.
    HeldPort held(rig.tcu(0).portName());
    DriverProcess& driver = rig.start();
    ASSERT_TRUE(driver.nextRaw(30s).has_value());  // greeter
    // The lock is this test's, so /proc names this process as the holder.
    std::ifstream comm("/proc/self/comm");
    std::string name;
    // getline drops the line break at the end of the entry, which would otherwise spoil the
    // expected reason.
    std::getline(comm, name);
    const std::string reason = "in use by process " + std::to_string(::getpid()) + " (" + name + ")";
    EXPECT_EQ(driver.nextRaw(30s), std::optional<std::string>("{\"exception\":\"Unable to connect\",\"id\":\"" + E +
                                                              "\",\"reason\":\"" + reason + "\"}"));
    rig.waitInitDone();
    const std::vector<jsonx::json> failures = rig.exceptionsOn(0);
    // Just one, because the earlier "Unable to connect" names no channel. The reason appears in
    // both messages.
    ASSERT_EQ(failures.size(), 1u) << rig.dump();
    EXPECT_EQ(failures[0].find("exception").text(), "COM port not attached");
    EXPECT_EQ(failures[0].find("reason").text(), reason);
    EXPECT_EQ(rig.indications(0), 0u);

    struct Case {
        const char* name;
        std::string command;
        std::string exception;
        int ch;
    };
    const Case cases[] = {
        {"guarded command", R"({"cmd":"getRTC","id":"c1","ch":0})", "Not connected to TCU", 0},
        {"reboot", R"({"cmd":"reboot","id":"c2","ch":0})", "COM port not attached", 0},
        {"reboot without a channel", R"({"cmd":"reboot","id":"c3"})", "COM port not attached", -1},
    };
    for (const Case& c : cases) {
        driver.send(c.command);
        // The id to wait for is taken from the command itself, so the table holds it in one place.
        const jsonx::json answer = driver.waitForId(jsonx::json::parse(c.command).find("id").text(), 30s);
        EXPECT_EQ(answer.find("exception").text(), c.exception) << c.name;
        EXPECT_EQ(answer.find("ch").toInt(), c.ch) << c.name;
    }
}

// The other rigs leave the divisor alone; this one sets it to 1 so that the step runs with its
// full time. Mode R is what sets "rm" and so adds the allowance.
TEST(RealTimeouts, TheRmAllowanceLengthensAJobsTimeout) {
    if (secondsToMidnight() < 60)
        GTEST_SKIP() << "too close to midnight";
    Rig rig(1);
    rig.tcu(0).setMode('R');
    DriverProcess& driver = rig.start({{"VARNO_TIMEOUT_DIVISOR", "1"}});
    rig.waitInitDone(60s);
    ASSERT_EQ(rig.indications(0), 1u) << rig.dump();
    // Set only after the start-up is over, so that the ignored letter is the one of the getRTC
    // below and not one from the initialisation.
    rig.tcu(0).ignoreLetter('T', 1);
    // The time is taken before the command is sent, so the measured wait can come out longer than
    // the driver's timeout but not shorter. That is why only the lower limit is checked.
    const auto sent = std::chrono::steady_clock::now();
    driver.send(R"({"cmd":"getRTC","id":"slow","ch":0})");
    const jsonx::json answer = driver.waitForId("slow", 30s);
    const auto waited = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(answer.find("exception").text(), "Timeout waiting for Realtime Clock");
    // 5000 ms for the step plus 4000 ms while "rm" is set: never earlier.
    EXPECT_GE(waited, 9s);
}

}  // namespace
