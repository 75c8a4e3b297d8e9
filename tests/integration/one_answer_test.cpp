// One answer for every command, and no channel waits for another: through
// the real VarnoTCU and simulated TCUs. Bursts to a busy channel, commands
// that come while a channel initialises or before the port search has ended,
// a fault on one of two channels, the bound of a channel's queue, lines of an
// ended job and a TCU line without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"
#include "tests/integration/CommandRig.h"
#include "tests/support/DriverProcess.h"

namespace {

using namespace std::chrono_literals;
using rig::CommandRig;
using rig::isException;
using rig::isResponse;
using testsupport::DriverProcess;

const char* const kGetRtc = R"({"cmd":"getRTC"})";

bool hasId(const jsonx::json& m, const std::string& id) {
    return m.find("id").kind() == jsonx::json::String && m.find("id").text() == id;
}
bool isFinal(const jsonx::json& m) {
    return isResponse(m) || isException(m);
}
bool isMonitorOn(const jsonx::json& m, const std::string& line) {
    return m.find("monitor").text() == line;
}

std::size_t finalAnswers(const std::vector<jsonx::json>& history, const std::string& id) {
    return static_cast<std::size_t>(
        std::count_if(history.begin(), history.end(), [&](const jsonx::json& m) { return hasId(m, id) && isFinal(m); }));
}

// The command's one final answer is the last message that bears its "id":
// no progress and no second exception after it.
void expectOneFinalAnswer(const std::vector<jsonx::json>& history, const std::string& id, const std::string& what) {
    EXPECT_EQ(finalAnswers(history, id), 1u) << what << ": " << id;
    const auto last = std::find_if(history.rbegin(), history.rend(), [&](const jsonx::json& m) { return hasId(m, id); });
    ASSERT_NE(last, history.rend()) << what << ": " << id;
    EXPECT_TRUE(isFinal(*last)) << what << ": " << id << " ends with " << last->dump();
}

// Everything the driver wrote before it ended, into its history.
void readToTheEnd(DriverProcess& driver) {
    try {
        for (;;)
            driver.next(5s);
    } catch (const std::exception&) {
        // The end of its output (or nothing more within the bound).
    }
}

std::size_t indexOf(const std::vector<jsonx::json>& history, const std::function<bool(const jsonx::json&)>& pred) {
    return static_cast<std::size_t>(std::find_if(history.begin(), history.end(), pred) - history.begin());
}

// --- a fault on one of two channels ---------------------------------------

struct FaultCase {
    const char* name;
    std::function<void(sim::Simulator&)> fault;
    // The fault makes the driver wait for an acknowledgement ("Write failed"
    // is traced when that wait ends): the healthy channel answers meanwhile.
    bool waitsForAck;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultOnOneChannel : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultOnOneChannel, TheHealthyChannelKeepsAnsweringAndTheFaultyCommandGetsOneAnswer) {
    const FaultCase& c = GetParam();
    CommandRig r({'D', 'D'});
    c.fault(r.tcu(1));
    r.send(kGetRtc, "faulty", 1);
    constexpr int kHealthy = 20;
    for (int i = 0; i < kHealthy; ++i) {
        const jsonx::json answer = r.call(kGetRtc, "healthy" + std::to_string(i), 0);
        EXPECT_TRUE(isResponse(answer)) << c.name << ": " << answer.dump();
    }
    r.answer("faulty", 30s);
    // A later command on the faulty channel runs after the faulty one has
    // ended, so everything that command could still cause is out by its answer.
    r.send(kGetRtc, "after", 1);
    r.answer("after", 30s);
    const std::vector<jsonx::json> history = r.driver().history();
    expectOneFinalAnswer(history, "faulty", c.name);
    expectOneFinalAnswer(history, "after", c.name);
    for (int i = 0; i < kHealthy; ++i)
        expectOneFinalAnswer(history, "healthy" + std::to_string(i), c.name);
    if (c.waitsForAck) {
        const std::size_t ackGivenUp = indexOf(history, [](const jsonx::json& m) {
            return isMonitorOn(m, "Write failed") && m.find("ch").toInt() == 1;
        });
        const std::size_t healthy = indexOf(history, [](const jsonx::json& m) { return hasId(m, "healthy0") && isFinal(m); });
        EXPECT_LT(healthy, ackGivenUp) << c.name << ": the healthy channel waited for the faulty one's ACK";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultOnOneChannel,
    ::testing::Values(FaultCase{"Silent", [](sim::Simulator& t) { t.setSilent(true); }, true},
                      FaultCase{"NoAck", [](sim::Simulator& t) { t.setNoAck(true); }, true},
                      FaultCase{"Garbage",
                                [](sim::Simulator& t) { t.replaceNextDataLine(std::string("\x01\xB0garbage\x7F", 11)); },
                                false},
                      // The clock line ends after five of its bytes, then the TCU is gone.
                      FaultCase{"HalfALine", [](sim::Simulator& t) { t.hangUpAfterBytes(2 + 5); }, false},
                      FaultCase{"HangUp", [](sim::Simulator& t) { t.hangUp(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- bursts and the queue's bound -------------------------------------------

TEST(Burst, EveryCommandToABusyChannelIsAnsweredOnceInOrder) {
    CommandRig r({'D'});
    constexpr int kCommands = 1000;
    std::string burst;
    for (int i = 0; i < kCommands; ++i) {
        jsonx::json c = jsonx::json::parse(kGetRtc);
        c.member("id") = "b" + std::to_string(i);
        c.member("ch") = 0;
        burst += c.dump() + "\x02";
    }
    r.driver().sendRaw(burst);  // all at once: the channel is busy from the first
    r.answer("b" + std::to_string(kCommands - 1), 120s);
    const std::vector<jsonx::json> history = r.driver().history();
    std::size_t previous = 0;
    for (int i = 0; i < kCommands; ++i) {
        const std::string id = "b" + std::to_string(i);
        expectOneFinalAnswer(history, id, "burst");
        const std::size_t at = indexOf(history, [&](const jsonx::json& m) { return hasId(m, id) && isFinal(m); });
        ASSERT_LT(at, history.size()) << id;
        EXPECT_TRUE(isResponse(history[at])) << history[at].dump();
        EXPECT_TRUE(i == 0 || at > previous) << id << " answered out of order";
        previous = at;
    }
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const jsonx::json& m) { return m.find("exception").text() == "JobRunner: Job running"; }),
              0);
}

// A silent TCU keeps its channel busy: one command runs, a thousand wait,
// the next is refused at once bearing its "id"; quit answers what waits.
TEST(Burst, PastTheBoundACommandIsRefusedAndQuitAnswersTheQueue) {
    CommandRig r({'D', 'D'});
    r.tcu(0).setSilent(true);
    constexpr int kWaiting = 1000;
    std::string burst;
    for (int i = 0; i <= kWaiting + 2; ++i) {
        jsonx::json c = jsonx::json::parse(kGetRtc);
        c.member("id") = "q" + std::to_string(i);
        c.member("ch") = 0;
        burst += c.dump() + "\x02";
    }
    r.driver().sendRaw(burst);
    for (int i = kWaiting + 1; i <= kWaiting + 2; ++i) {
        const jsonx::json refused = r.answer("q" + std::to_string(i), 30s);
        EXPECT_EQ(refused.find("exception").text(), "Command queue full") << refused.dump();
        EXPECT_EQ(refused.find("ch").toInt(), 0);
    }
    // The other channel is not held up by the full one.
    EXPECT_TRUE(isResponse(r.call(kGetRtc, "other", 1)));
    r.driver().send(R"({"cmd":"quit"})");
    EXPECT_EQ(r.driver().waitExit(30s), std::optional<int>(0)) << r.driver().stderrText();
    readToTheEnd(r.driver());
    const std::vector<jsonx::json> history = r.driver().history();
    for (int i = 0; i <= kWaiting; ++i)
        expectOneFinalAnswer(history, "q" + std::to_string(i), "quit");
}

// At quit and at the end of input alike, the running command and every one
// that waits get one exception "Driver quitting" with its "id" (the running
// one first, then the queue in arrival order), and the driver exits 0.
struct QuitCase {
    const char* name;
    std::function<void(DriverProcess&)> end;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class QuitAnswers : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitAnswers, EveryWaitingCommandGetsDriverQuittingOnce) {
    CommandRig r({'D'});
    r.tcu(0).setSilent(true);
    constexpr int kCommands = 1001;  // one runs, a thousand wait
    std::string burst;
    for (int i = 0; i < kCommands; ++i)
        burst += R"({"cmd":"getRTC","ch":0,"id":"w)" + std::to_string(i) + "\"}\x02";
    r.driver().sendRaw(burst);
    // Each was read and queued: the channel's next command is refused.
    EXPECT_EQ(r.call(kGetRtc, "full", 0, 30s).find("exception").text(), "Command queue full");
    GetParam().end(r.driver());
    EXPECT_EQ(r.driver().waitExit(30s), std::optional<int>(0)) << r.driver().stderrText();
    readToTheEnd(r.driver());
    const std::vector<jsonx::json> history = r.driver().history();
    std::vector<std::string> order;
    for (const jsonx::json& m : history) {
        if (m.find("exception").text() != "Driver quitting")
            continue;
        order.push_back(m.find("id").text());
        EXPECT_EQ(m.find("ch").toInt(), 0) << m.dump();
    }
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kCommands));
    for (int i = 0; i < kCommands; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], "w" + std::to_string(i));
        expectOneFinalAnswer(history, "w" + std::to_string(i), GetParam().name);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, QuitAnswers,
                         ::testing::Values(QuitCase{"Quit", [](DriverProcess& d) { d.send(R"({"cmd":"quit"})"); }},
                                           QuitCase{"EndOfInput", [](DriverProcess& d) { d.closeStdin(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- commands that come early ------------------------------------------------

TEST(EarlyCommands, ACommandDuringInitialisationWaitsForItAndRuns) {
    sim::Simulator tcu;
    tcu.setMode('D');
    tcu.setClockOffset(0s);
    tcu.setAnswerDelay(100ms);  // a slow TCU: its initialisation takes a while
    sim::FakeSysfs sysfs;
    sysfs.addCp210x("ttyUSB0", tcu.portName());
    DriverProcess driver({{"VARNO_SYSFS_ROOT", sysfs.root()}});
    driver.waitForEvent("channels", 20s);
    driver.send(R"({"cmd":"getRTC","id":"early","ch":0})");
    const jsonx::json answer = driver.waitForId("early", 60s);
    EXPECT_TRUE(isResponse(answer)) << answer.dump() << "\nstderr: " << driver.stderrText();
    const std::vector<jsonx::json> history = driver.history();
    const std::size_t indication =
        indexOf(history, [](const jsonx::json& m) { return m.find("info").find("event").text() == "connect_indication"; });
    EXPECT_LT(indication, indexOf(history, [](const jsonx::json& m) { return hasId(m, "early"); }));
    expectOneFinalAnswer(history, "early", "during init");
}

TEST(EarlyCommands, ACommandNamingAChannelBeforeTheSearchEndsIsCheckedAfterIt) {
    std::vector<std::unique_ptr<sim::Simulator>> tcus;
    sim::FakeSysfs sysfs;
    for (int i = 0; i < 2; ++i) {
        tcus.push_back(std::make_unique<sim::Simulator>());
        tcus.back()->setMode('D');
        tcus.back()->setClockOffset(0s);
        sysfs.addCp210x("ttyUSB" + std::to_string(i), tcus.back()->portName());
    }
    DriverProcess driver({{"VARNO_SYSFS_ROOT", sysfs.root()}});
    // Before the driver has written anything: its search has not ended.
    driver.send(R"({"cmd":"getRTC","id":"first","ch":1})");
    driver.send(R"({"cmd":"getRTC","id":"none","ch":2})");
    const jsonx::json answer = driver.waitForId("first", 60s);
    EXPECT_TRUE(isResponse(answer)) << answer.dump() << "\nstderr: " << driver.stderrText();
    EXPECT_EQ(answer.find("ch").toInt(), 1);
    const std::vector<jsonx::json> history = driver.history();
    EXPECT_LT(indexOf(history, [](const jsonx::json& m) { return m.find("info").find("event").text() == "channels"; }),
              indexOf(history, [](const jsonx::json& m) { return m.find("exception").text().find("Invalid channel 2") != std::string::npos; }))
        << "the channel list comes before the check";
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const jsonx::json& m) { return m.find("exception").text().find("Invalid channel 1") != std::string::npos; }),
              0);
}

// --- lines that belong to no running job ---------------------------------------

// A job that timed out leaves the TCU's late answer behind: stray lines of
// its kind (a clock line, the acknowledgement) come as the next job opens
// its dialogue, and never complete that job.
TEST(LateLines, LinesOfAnEndedJobNeverCompleteTheNext) {
    CommandRig r({'D'});
    sim::Simulator& tcu = r.tcu(0);
    tcu.ignoreLetter('T', 1);
    int prompts = 0;
    tcu.setReceiveHook([&](const std::string& text) {
        // The next job's "?" is answered here, its prompt and the stray
        // lines in one write, so that they are read together: lines read
        // with the prompt were on their way before the job's "T". (The
        // simulator's own answer and lines sent after it go out in writes
        // of their own, and lines read only after "T" cannot be told from
        // its answer; a clock line before the prompt would lend it a colon.)
        if (text == "T" && prompts == 1)
            tcu.ignoreLetter('?', 1);
        if (text == "?" && ++prompts == 2)
            tcu.sendGarbage("\x06:01.01.99-01 00:00:00\r#receive\r");
    });
    r.send(kGetRtc, "ended", 0);
    r.send(kGetRtc, "next", 0);
    const jsonx::json ended = r.answer("ended", 30s);
    EXPECT_TRUE(isException(ended)) << ended.dump();
    const jsonx::json next = r.answer("next", 30s);
    tcu.setReceiveHook(nullptr);
    const std::vector<jsonx::json> history = r.driver().history();
    std::string trace;
    for (const jsonx::json& m : history)
        trace += m.dump() + "\n";
    ASSERT_TRUE(isResponse(next)) << trace;
    EXPECT_NE(next.find("result").find("year").toInt(), 99) << trace;
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const jsonx::json& m) { return m.find("monitor").text() == "RX[0]: [01.01.99-01 00:00:00]"; }),
              1)
        << "the stray line came";
    expectOneFinalAnswer(history, "ended", "late lines");
    expectOneFinalAnswer(history, "next", "late lines");
}

// --- a TCU line without end ---------------------------------------------------

TEST(LongLine, ALineLongerThanFourKibibytesIsCutOnceAndTheChannelGoesOn) {
    CommandRig r({'D'});
    r.tcu(0).sendLine(std::string(1 << 20, 'A'));
    const jsonx::json cut = r.driver().waitFor(
        [](const jsonx::json& m) { return m.find("monitor").text().find("(line cut at 4096 bytes)") != std::string::npos; },
        30s);
    EXPECT_EQ(cut.find("monitor").text(), "RX[0]: [" + std::string(4096, 'A') + "] (line cut at 4096 bytes)");
    EXPECT_TRUE(isResponse(r.call(kGetRtc, "after", 0)));
    const std::vector<jsonx::json> history = r.driver().history();
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const jsonx::json& m) { return m.find("monitor").text().find("AAAA") != std::string::npos; }),
              1)
        << "the rest of the line is skipped, not shown";
}

}  // namespace
