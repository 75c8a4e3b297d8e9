// The main loop: start-up order, dispatch of host commands, forwarding,
// timers, quit, and the diagnostics for events it cannot use.

#include <gtest/gtest.h>

#include "LoopFixture.h"
#include "jobs/Payloads.h"

namespace {

using drivertest::LoopFixture;

// A loop without channels, run on the test thread over events posted before
// it starts: the order of handling is then fixed.
struct QueuedRun {
    // The order of the members matters. The output is built on the stream of the captured one, and
    // the loop gets pointers to output and table, so it stands last and is destroyed first.
    drivertest::CapturedOutput captured;
    driver::Output output{captured.stream()};
    jobs::CommandTable table;
    std::unique_ptr<driver::MainLoop> loop;

    QueuedRun() {
        // Throws before any job has started, so the failure comes from the handler itself and not
        // from a step.
        table["throwStd"] = [](jobs::JobRunner&, const jsonx::json&) { throw std::runtime_error("boom"); };
        // A job that talks to the TCU and waits for its answer.
        jobs::Step send;
        // The timeout is started only when the send succeeded. On the default channel it does not,
        // so no timer is left behind to be waited for.
        send.action = [](jobs::JobRunner& r) {
            if (r.send("?"))
                r.startTimeout(5000);
        };
        const jobs::Job talk = std::make_shared<const std::vector<jobs::Step>>(std::vector<jobs::Step>{send});
        // The handler holds its own share of the job, which therefore outlives this constructor.
        table["talk"] = [talk](jobs::JobRunner& r, const jsonx::json& cmd) { r.start(talk, cmd); };
        // Quitting takes two steps: the handler only posts a quit event, and the loop ends when it
        // reaches that event. A test that needs events certain to lie behind the quit must post
        // kQuit itself.
        table["quit"] = [](jobs::JobRunner& r, const jsonx::json&) {
            jsonx::json payload;
            payload.member("result") = 0;
            r.owner().postEvent(jobs::kQuit, payload);
        };
        driver::MainLoopSetup setup;
        setup.output = &output;
        setup.commands = &table;
        // No descriptor for host input: commands come in through post() only.
        setup.inputFd = -1;
        setup.timeoutDivisor = 1;
        // An empty list means no channels, so everything in these tests runs on the default
        // channel, which reports itself as channel -1.
        setup.listPorts = [] { return std::vector<RS232::Serial>{}; };
        loop = std::make_unique<driver::MainLoop>(setup);
    }
    // Only queues the command. Nothing is handled before run() is called, and since run() works on
    // the test's own thread, a quit must be queued as well or the test never returns.
    void command(const std::string& text) {
        loop->post(tcu::Event{jobs::kHostCommand, &loop->defaultChannel(), jsonx::json::parse(text)});
    }
    void post(int kind, const jsonx::json& payload) {
        // The kind is taken as a plain int so that tests can post values which are no event kind,
        // such as 9 and -3.
        loop->post(tcu::Event{static_cast<jobs::EventKind>(kind), &loop->defaultChannel(), payload});
    }
    void quit() { command(R"({"cmd":"quit"})"); }
    std::vector<std::string> raw() const { return captured.rawMessages(); }
};

// The identifier expected on messages that belong to no host command, such as the start-up events
// and unasked channel reports.
const std::string E = driver::eventId();

TEST(MainLoopStartup, WithoutPortsGreetsListsNoChannelsAndEndsInitialisation) {
    QueuedRun run;
    run.quit();
    EXPECT_EQ(run.loop->run(), 0);
    const std::vector<std::string> raw = run.raw();
    // Three messages make up the start-up without ports: greeter, empty channel list and
    // "init_done". The other tests with QueuedRun count from this base.
    ASSERT_EQ(raw.size(), 3u) << run.captured.bytes();
    // Start-up messages come without, later ones with the leading line feed.
    EXPECT_EQ(raw[0], driver::greeter().dump());
    EXPECT_EQ(raw[1], "{\"id\":\"" + E + "\",\"info\":{\"data\":[],\"event\":\"channels\"}}");
    EXPECT_EQ(raw[2], "\n{\"id\":\"" + E + "\",\"info\":{\"event\":\"init_done\"}}");
}

TEST(MainLoopStartup, CommandsQueuedEarlyAreHandledInOrderAfterStartup) {
    QueuedRun run;
    for (int i = 0; i < 10; ++i)
        run.command(R"({"cmd":"unknown)" + std::to_string(i) + R"(","id":")" + std::to_string(i) + "\"}");
    run.quit();
    EXPECT_EQ(run.loop->run(), 0);
    const std::vector<jsonx::json> messages = run.captured.messages();
    // 13 is the three start-up messages plus one answer for each of the ten commands, so the
    // answer to command i stands at index 3 + i. The quit adds no message.
    ASSERT_EQ(messages.size(), 13u) << run.captured.bytes();
    for (int i = 0; i < 10; ++i) {
        const jsonx::json& m = messages[3 + i];
        EXPECT_EQ(m.find("id").text(), std::to_string(i));
        EXPECT_EQ(m.find("exception").text(), "Command \"unknown" + std::to_string(i) + "\" not found");
        EXPECT_EQ(m.find("ch").toInt(), -1);
    }
}

// A command behind quit is not handled: it is answered "Driver quitting"
// (not "Command ... not found"); a monitor line behind quit is dropped.
TEST(MainLoopQuit, EventsBehindQuitAreNotHandled) {
    QueuedRun run;
    jsonx::json quit;
    quit.member("result") = 0;
    // Posted directly and not through the "quit" command, whose handler would post the event
    // behind the commands queued below, and these would then be handled normally.
    run.post(jobs::kQuit, quit);
    run.command(R"({"cmd":"nosuch","id":"late"})");
    // Without an "id" there is nothing the host could match an answer to, so none is written. That
    // leaves four messages: three from the start-up and the answer to "late".
    run.command(R"({"cmd":"nosuch"})");
    run.post(jobs::kMonitor, jobs::monitorPayload(-1, "late line"));
    EXPECT_EQ(run.loop->run(), 0);
    const std::vector<std::string> raw = run.raw();
    ASSERT_EQ(raw.size(), 4u) << run.captured.bytes();
    // Later messages begin with a line feed, which is cut off before parsing.
    const jsonx::json late = jsonx::json::parse(raw[3].substr(1));
    EXPECT_EQ(late.find("exception").text(), "Driver quitting") << raw[3];
    EXPECT_EQ(late.find("id").text(), "late");
    EXPECT_EQ(late.find("ch").toInt(), -1);
}

TEST(MainLoopDiagnostics, UnusableEventsGoToStandardErrorOnly) {
    struct Case {
        const char* name;
        int kind;
        std::string diagnostic;
    };
    const Case cases[] = {
        {"kind 9", 9, "Invalid event type 9\n"},
        {"negative kind", -3, "Invalid event type -3\n"},
        {"response on the idle default channel", jobs::kJobResponse,
         "MainLoop::handleTCUIN(response): spurious response\n"},
    };
    for (const Case& c : cases) {
        QueuedRun run;
        jsonx::json payload;
        payload.member("result") = 1;
        run.post(c.kind, payload);
        // Its answer proves that the loop survived the unusable event and still handles what
        // follows.
        run.command(R"({"cmd":"nosuch","id":"after"})");
        run.quit();
        // Standard error is captured around the run alone, and the diagnostic is searched for
        // within it, so other text there does not fail the test.
        testing::internal::CaptureStderr();
        const int code = run.loop->run();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 0) << c.name;
        EXPECT_NE(err.find(c.diagnostic), std::string::npos) << c.name << ": " << err;
        // Nothing is written for it, and the loop goes on with the next event.
        const std::vector<jsonx::json> messages = run.captured.messages();
        // Three start-up messages and the answer to "after". A fifth would mean that the unusable
        // event had reached the host.
        ASSERT_EQ(messages.size(), 4u) << c.name << ": " << run.captured.bytes();
        EXPECT_EQ(messages[3].find("id").text(), "after") << c.name;
    }
}

// Three ways to fail on the default channel: the handler throws, the command has no "cmd", and a
// job fails in its first step. Each is answered under its own id, in the order sent, and the quit
// comes last.
TEST(MainLoopDispatch, DefaultChannelFailuresReachTheHostAtOnce) {
    QueuedRun run;
    run.command(R"({"cmd":"throwStd","id":"t"})");
    run.command(R"({"id":"e"})");
    // There is no TCU behind the default channel: the job ends at its first
    // send instead of waiting for an answer.
    run.command(R"({"cmd":"talk","id":"k"})");
    run.quit();
    EXPECT_EQ(run.loop->run(), 0);
    const std::vector<jsonx::json> messages = run.captured.messages();
    ASSERT_EQ(messages.size(), 6u) << run.captured.bytes();
    const char* expected[][2] = {
        {"t", "boom"}, {"e", "Mandatory parameter \"cmd\" not found"}, {"k", "COM port not attached"}};
    for (int i = 0; i < 3; ++i) {
        const jsonx::json& m = messages[3 + i];
        EXPECT_EQ(m.find("id").text(), expected[i][0]);
        EXPECT_EQ(m.find("exception").text(), expected[i][1]);
        EXPECT_EQ(m.find("ch").toInt(), -1);
    }
    // No reboot and no second "init_done" for the default channel.
    EXPECT_EQ(run.captured.bytes().find("init_done"), run.captured.bytes().rfind("init_done"));
}

// --- a ready channel ------------------------------------------------------

class ReadyChannel : public LoopFixture {
protected:
    // Waiting for "init_done" puts four messages before anything a test causes: greeter, channels,
    // connection indication and "init_done". Tests that index the raw output start at 4 for this
    // reason.
    void SetUp() override {
        start(1);
        waitForEvent("init_done");
    }
};

TEST_F(ReadyChannel, ForwardsChannelEventsWithTheEventIdentifierAndChannel) {
    event(0, jobs::kMonitor, R"({"monitor":"RX[0]: [OK]","ch":0,"tm":1})");
    // The payload claims channel 5, but the message goes out with channel 0, the one that posted
    // it. Its own id "p7" is kept.
    event(0, jobs::kProgress, R"({"progress":40,"id":"p7","ch":5,"tm":2})");
    event(0, jobs::kException, R"({"exception":"Input/output error","ch":0,"tm":3})");
    // An empty id counts as none and is replaced by the event identifier, just as when the member
    // is absent.
    event(0, jobs::kException, R"({"exception":"Write failed","id":"","ch":0,"tm":4})", true);
    sync();
    const std::vector<std::string> raw = captured_.rawMessages();
    const std::vector<std::string> expected{
        "\n{\"ch\":0,\"id\":\"" + E + "\",\"monitor\":\"RX[0]: [OK]\",\"tm\":1}",
        "\n{\"ch\":0,\"id\":\"p7\",\"progress\":40,\"tm\":2}",
        "\n{\"ch\":0,\"exception\":\"Input/output error\",\"id\":\"" + E + "\",\"tm\":3}",
        "\n{\"ch\":0,\"exception\":\"Write failed\",\"id\":\"" + E + "\",\"tm\":4}",
    };
    // A lower bound, because only the four messages right after the start-up are compared. It also
    // keeps the indexing below within range.
    ASSERT_GE(raw.size(), 4u + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(raw[4 + i], expected[i]);
}

TEST_F(ReadyChannel, AnswersEachCommandOnce) {
    struct Case {
        const char* name;
        std::string command;
        std::string exception;  // empty: a response
    };
    const Case cases[] = {
        {"unknown command", R"({"cmd":"Quit","id":"c1","ch":0})", "Command \"Quit\" not found"},
        {"empty cmd", R"({"cmd":"","id":"c2","ch":0})", "Mandatory parameter \"cmd\" not found"},
        {"missing cmd", R"({"id":"c3","ch":0})", "Mandatory parameter \"cmd\" not found"},
        {"handler throws", R"({"cmd":"throwStd","id":"c4","ch":0})", "boom"},
        {"handler throws a non-standard", R"({"cmd":"throwOther","id":"c5","ch":0})", "Unidentified failure"},
        {"job fails", R"({"cmd":"fail","id":"c6","ch":0})", "Timeout waiting for mac"},
        {"job answers", R"({"cmd":"echo","id":"c7","ch":0,"x":[1,"a"]})", ""},
    };
    // All commands are sent without waiting for answers, so a failing one must also leave the
    // channel able to handle the next.
    for (const Case& c : cases)
        command(0, c.command);
    sync(0);
    for (const Case& c : cases) {
        // The id is read back from the command text, so each case needs its own distinct id for
        // the count to mean anything.
        const std::string id = jsonx::json::parse(c.command).find("id").text();
        auto withId = [&](const jsonx::json& m) { return m.find("id").text() == id; };
        ASSERT_EQ(count(withId), 1u) << c.name << "\n" << dump();
        const jsonx::json m = waitForId(id);
        EXPECT_EQ(m.find("ch").toInt(), 0) << c.name;
        // The expected text is that of case c7, the only one that gets a response. Another
        // answering case would need an expected text of its own.
        if (c.exception.empty()) {
            EXPECT_EQ(m.dump(), R"({"ch":0,"id":"c7","result":[1,"a"]})") << c.name;
        } else {
            EXPECT_EQ(m.find("exception").text(), c.exception) << c.name;
            // The value of "tm" differs from run to run, so only its range is checked.
            EXPECT_GE(m.find("tm").toInt(), 0) << c.name;
            EXPECT_LT(m.find("tm").toInt(), 60000) << c.name;
        }
    }
}

TEST_F(ReadyChannel, ASecondCommandWaitsForTheRunningJob) {
    command(0, R"({"cmd":"hold","id":"A","ch":0})");
    // The armed timer shows that "hold" is really running and waiting for its line, so B is sure
    // to arrive while the channel is busy.
    ASSERT_TRUE(waitTimers(1));
    command(0, R"({"cmd":"echo","id":"B","ch":0,"x":1})");
    // Lets the loop catch up before counting. Otherwise finding no answer to B could just mean
    // that B had not been handled yet.
    sync();
    EXPECT_EQ(count([](const jsonx::json& x) { return x.find("id").text() == "A" || x.find("id").text() == "B"; }),
              0u)
        << dump();
    // This line ends "hold". A is answered first, and only then does B run.
    line(0, "go");
    EXPECT_EQ(waitForId("A").dump(), R"({"ch":0,"id":"A"})");
    EXPECT_EQ(waitForId("B").dump(), R"({"ch":0,"id":"B","result":1})");
    sync(0);
    // Counted again after a further sync, so a late second answer to A or B would be noticed.
    EXPECT_EQ(count([](const jsonx::json& x) { return x.find("id").text() == "A"; }), 1u) << dump();
    EXPECT_EQ(count([](const jsonx::json& x) { return x.find("id").text() == "B"; }), 1u) << dump();
}

// At quit the running command is answered "Driver quitting", then each
// waiting one in arrival order, each once; so are the commands a channel
// holds while it initialises. The start-up's own job gets no answer.
class Quitting : public LoopFixture {
protected:
    // The ids are collected in the order written, so comparing the list checks the order of the
    // answers as well as their presence.
    std::vector<std::string> quittingIds() {
        std::vector<std::string> ids;
        for (const jsonx::json& m : messages())
            if (m.find("exception").text() == "Driver quitting")
                ids.push_back(m.find("id").text());
        return ids;
    }
};

TEST_F(Quitting, TheRunningCommandAndEachWaitingOneAreAnsweredOnce) {
    start(1);
    waitForEvent("init_done");
    command(0, R"({"cmd":"hold","id":"run","ch":0})");
    // Without this wait the stop could find "run" still queued, and the test would not cover a
    // running command.
    ASSERT_TRUE(waitTimers(1));
    for (const char* id : {"w0", "w1", "w2"})
        command(0, std::string(R"({"cmd":"echo","ch":0,"id":")") + id + "\"}");
    command(0, R"({"cmd":"echo","ch":0})");  // no "id": no answer
    // Makes sure the waiting commands have reached the channel before the loop is stopped.
    sync();
    stop();
    EXPECT_EQ(quittingIds(), (std::vector<std::string>{"run", "w0", "w1", "w2"})) << dump();
    for (const char* id : {"run", "w0", "w1", "w2"})
        EXPECT_EQ(count([&](const jsonx::json& m) { return m.find("id").text() == id; }), 1u) << id << "\n" << dump();
}

TEST_F(Quitting, CommandsHeldForAnInitialisingChannelAreAnsweredToo) {
    // Channel 0's initialisation waits for a line that this test never sends, so the channel is
    // still initialising when the loop stops and both commands are held.
    initWaits = {0};
    start(1);
    ASSERT_TRUE(waitCall("init 0"));
    for (const char* id : {"h0", "h1"})
        command(0, std::string(R"({"cmd":"echo","ch":0,"id":")") + id + "\"}");
    sync();
    stop();
    EXPECT_EQ(quittingIds(), (std::vector<std::string>{"h0", "h1"})) << dump();
    // An exception under the event identifier would be an answer for the start-up's own job, which
    // no host command asked for.
    EXPECT_EQ(count([&](const jsonx::json& m) { return isException(m) && m.find("id").text() == E; }), 0u) << dump();
}

TEST_F(ReadyChannel, TimerExpiryReachesTheRunningStep) {
    command(0, R"({"cmd":"hold","id":"T","ch":0})");
    ASSERT_TRUE(waitTimers(1));
    // The test fires the timer by hand, so it does not sit through the interval.
    timer(0).fire();
    const jsonx::json m = waitForId("T");
    EXPECT_EQ(m.find("exception").text(), "Timeout waiting for go");
}

TEST_F(ReadyChannel, ExpiryOfAStoppedOrReplacedTimerIsIgnored) {
    // Stopped: an expiry that was already on its way does not fail the job.
    command(0, R"({"cmd":"hold","id":"S","ch":0})");
    ASSERT_TRUE(waitTimers(1));
    line(0, "stop");
    // The "stop" line must be handled before the timer fires. Otherwise the expiry would be a
    // valid one and fail the job.
    sync();
    timer(0).fire();
    // A round trip after the expiry, so that it has been handled by the time the exceptions are
    // counted. The second ping does the same for the replaced timer.
    ping(0, 1);
    // Re-armed: only the new timer's expiry counts.
    line(0, "rearm");
    // Timer 0 is now the replaced one and timer 1 the one that counts. Firing 0 first shows that
    // an old expiry is not taken for the new timer's.
    ASSERT_TRUE(waitTimers(2));
    timer(0).fire();
    ping(0, 2);
    EXPECT_EQ(count([](const jsonx::json& m) { return m.find("id").text() == "S" && isException(m); }), 0u)
        << dump();
    // Shows that the job was still alive and waiting, so the missing failure above was not due to
    // a job that had ended.
    timer(1).fire();
    const jsonx::json failed =
        waitFor([](const jsonx::json& m) { return m.find("id").text() == "S" && isException(m); }, "S fails");
    EXPECT_EQ(failed.find("exception").text(), "Timeout waiting for go");
}

// --- timer intervals --------------------------------------------------------

struct IntervalCase {
    const char* name;
    bool rm;
    int divisor;
    // The interval the timer is armed with, after the allowance and the division.
    std::int64_t expected;
};

// GoogleTest finds this overload through the namespace of IntervalCase and prints the name instead
// of the raw bytes of the struct.
void PrintTo(const IntervalCase& c, std::ostream* os) {
    *os << c.name;
}


class TimerInterval : public LoopFixture, public ::testing::WithParamInterface<IntervalCase> {};

// "hold" asks for 5000. With rm set 4000 is added, and the sum is divided: (5000 + 4000) / 10 =
// 900. Dividing first would give 500 + 4000 = 4500, so the last case tells the two orders apart.
TEST_P(TimerInterval, AddsTheRmAllowanceThenDivides) {
    // Both settings have to be in place before start(), as the loop and the channel's
    // initialisation work with them from then on.
    rm = GetParam().rm;
    divisor = GetParam().divisor;
    start(1);
    waitForEvent("init_done");
    command(0, R"({"cmd":"hold","id":"h","ch":0})");
    ASSERT_TRUE(waitTimers(1));
    EXPECT_EQ(timer(0).channel, 0);
    EXPECT_EQ(timer(0).ms, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerInterval,
                         ::testing::Values(IntervalCase{"rm clear", false, 1, 5000},
                                           IntervalCase{"rm set", true, 1, 9000},
                                           IntervalCase{"rm clear, divided", false, 10, 500},
                                           IntervalCase{"rm set, divided", true, 10, 900}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "rm set, divided" becomes "rm_set__divided". Names must stay
                             // distinct after this replacement. The cast is needed because
                             // std::isalnum is undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
