// The channel (TCU_Thread) over a real pseudo-terminal: the test plays the
// TCU on the master side and watches what the channel posts and delivers.
#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "jobs/JobRunner.h"
#include "link/TCU_Thread.h"
#include "tests/link/EventLog.h"
#include "tests/port/Pty.h"
#include "sim/FakeSysfs.h"
#include "tests/support/PortHolder.h"

namespace {

using namespace std::chrono_literals;
using linktest::EventLog;
using linktest::Posted;
using porttest::Pty;

constexpr int kException = 2;
constexpr int kMonitor = 3;

// A job of one step that keeps every line it is given and never ends by
// itself; optionally its action sends a text.
class Recorder {
public:
    jobs::Job job(std::string sendOnStart = std::string()) {
        auto steps = std::make_shared<std::vector<jobs::Step>>(1);
        if (!sendOnStart.empty())
            (*steps)[0].action = [sendOnStart](jobs::JobRunner& r) { r.send(sendOnStart); };
        (*steps)[0].receive = [this](jobs::JobRunner&, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
            changed_.notify_all();
        };
        return steps;
    }
    bool waitFor(const std::string& line, std::chrono::milliseconds bound = 10s) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

jsonx::json command(const std::string& id) {
    jsonx::json c;
    c.member("cmd") = "test";
    if (!id.empty())
        c.member("id") = id;
    return c;
}

class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() : scope_(tree_.root()) {
        tree_.addCp210x("ttyUSB0", pty_.devName());
        channel_ = std::make_unique<tcu::TCU_Thread>(0, log_.sink());
        channel_->setAckTimeout(10s);
    }

    // Opens the channel and takes the carriage return that wakes the console.
    void open() {
        ASSERT_TRUE(channel_->open(pty_.slaveName()));
        ASSERT_EQ(pty_.receive(1), "\r");
    }

    std::string port() const { return pty_.slaveName(); }

    std::size_t exceptions(const std::string& text) const {
        return log_.count([&](const Posted& e) { return e.kind == kException && e.exception() == text; });
    }

    Pty pty_;
    sim::FakeSysfs tree_;
    sim::SysfsRootScope scope_;
    EventLog log_;
    Recorder recorder_;
    std::unique_ptr<tcu::TCU_Thread> channel_;
};

TEST_F(ChannelTest, OpenAttachesAndWakesTheConsole) {
    open();
    EXPECT_TRUE(channel_->isAttached());
    EXPECT_TRUE(channel_->slowPacedAcks());
    EXPECT_EQ(channel_->portName(), port());
    EXPECT_EQ(channel_->portDescription(), "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)");
    const auto opened = log_.waitForMonitor("EV[0]: Open COM port " + port());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->channel, 0);
    EXPECT_EQ(opened->payload.find("ch").toInt(), 0);
    EXPECT_TRUE(opened->payload.find("tm").kind() == jsonx::json::Integer);
}

TEST_F(ChannelTest, ReceivedBytesBecomeLinesByTheByteTable) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;  // before the closing "END"
    };
    std::vector<Case> cases = {
        {"line ended by CR LF", "OK\r\n", {"OK"}},
        {"line feed drops what came before it", "AB\nC\r", {"C"}},
        {"CR on an empty buffer delivers nothing", "\r\r\n\r", {}},
        {"control bytes are escaped", std::string("\x02") + "12\x03\r", {"\\&002;12\\&003;"}},
        {"bytes above 0x7E are escaped", "\xb0\x7f\xff\r", {"\\&176;\\&127;\\&255;"}},
        {"NUL is escaped, not an end", std::string("a\0b\r", 4), {"a\\&000;b"}},
        {"the ACK byte is not stored", "A\x06" "B\r", {"AB"}},
        {"without a pending '?' a colon is text", "a:b\r:\r", {"a:b", ":"}},
        {"several lines in one burst", "one\rtwo\r\nthree\r", {"one", "two", "three"}},
        // Past 4 KiB a line is cut: it reaches the monitor only, and the rest
        // up to the carriage return is skipped, line feeds included.
        {"a line longer than 4 KiB reaches no job", std::string(5000, 'x') + "\r", {}},
        {"escapes count as what they are stored as", std::string(700, '\x01') + "\r", {}},
        {"a line feed does not end the skipped rest", std::string(4100, 'y') + "\nZ\r", {}},
    };
    // A burst longer than one read: lines and escapes that straddle reads.
    Case burst{"a burst of many reads", "", {}};
    for (int i = 0; i < 300; ++i) {
        burst.bytes += "line " + std::to_string(i) + "\x01\r\n";
        burst.lines.push_back("line " + std::to_string(i) + "\\&001;");
    }
    cases.push_back(burst);
    open();
    channel_->runner().start(recorder_.job(), command("t"));
    for (const Case& c : cases) {
        recorder_.clear();
        pty_.send(c.bytes + "END\r");
        ASSERT_TRUE(recorder_.waitFor("END")) << c.what;
        std::vector<std::string> expected = c.lines;
        expected.push_back("END");
        EXPECT_EQ(recorder_.lines(), expected) << c.what;
    }
    // Each delivered line was traced as it came.
    const auto lines = log_.monitorLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RX[0]: [\\&002;12\\&003;]"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RX[0]: [a:b]"), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RX[0]: [C]"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RX[0]: [AB]"), 1);  // the ACK case, not the dropped one
    // Each cut line was traced once, by its first 4 KiB, marked as cut.
    const std::string cutMark = "] (line cut at 4096 bytes)";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RX[0]: [" + std::string(4096, 'x') + cutMark), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RX[0]: [" + std::string(4096, 'y') + cutMark), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(cutMark) != std::string::npos; }),
              3);
    for (const std::string& l : lines)
        EXPECT_LE(l.size(), 4096u + 40u) << l.substr(0, 40);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RX[0]: [Z]"), 0);
}

TEST_F(ChannelTest, PromptIsDeliveredAtOnceAfterQuestionMark) {
    open();
    channel_->runner().start(recorder_.job(), command("t"));
    auto written = std::async(std::launch::async, [&] { return channel_->write("?"); });
    ASSERT_EQ(pty_.receive(1), "?");
    // A partial line, the ACK, then the prompt with no line end.
    pty_.send("xy\x06:");
    ASSERT_TRUE(recorder_.waitFor(":"));
    ASSERT_EQ(written.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(written.get());
    EXPECT_EQ(pty_.receive(1), "\r");
    EXPECT_TRUE(log_.waitForMonitor("RX[0]: [:]"));
    EXPECT_TRUE(log_.waitForMonitor("TX[0]: [?]"));
    // The prompt wait is over: a colon is text again, and "xy" never came.
    pty_.send("z:w\r");
    ASSERT_TRUE(recorder_.waitFor("z:w"));
    EXPECT_EQ(recorder_.lines(), (std::vector<std::string>{":", "z:w"}));
}

// The TCU reports radio frames and status lines (they begin with "#") at any
// moment: a colon inside one is text even while "?" waits for its prompt,
// whether the frame began before the "?" or after it, with the ACK before,
// inside or after it.
// The lines the TCU sent reach the monitor as they came; the job gets all
// but the radio frames, which answer nothing.
TEST_F(ChannelTest, AColonInsideAFrameIsNotThePrompt) {
    struct Case {
        const char* what;
        std::string before;  // sent before the "?" is written
        std::string after;   // sent once the "?" has arrived
        std::vector<std::string> lines;  // as the monitor shows them
        std::vector<std::string> job;    // what the job is given
    };
    const std::vector<Case> cases = {
        {"frame begun before the ?", "#RX/12", ":05/01 02 08/012.134\r\x06:", {"#RX/12:05/01 02 08/012.134", ":"}, {":"}},
        {"frame between ? and ACK", "", "#RX/12:05/x\r\x06:", {"#RX/12:05/x", ":"}, {":"}},
        {"frame between ACK and prompt", "", "\x06#TX/23:59/y\r:", {"#TX/23:59/y", ":"}, {":"}},
        {"ACK inside the frame", "", "#RX/12\x06:05/z\r:", {"#RX/12:05/z", ":"}, {":"}},
        {"a status line with a colon", "", "#err: 5\r\x06:", {"#err: 5", ":"}, {"#err: 5", ":"}},
        {"frame after the prompt", "", "\x06:#RX/00:01/w\r", {":", "#RX/00:01/w"}, {":"}},
        // Other partial bytes are dropped by the prompt, as ever; a line
        // feed ends a frame's part like any line's.
        {"other partial bytes", "", "xy\x06:", {":"}, {":"}},
        {"a frame's part ended by a line feed", "#RX/12", "\n\x06:", {":"}, {":"}},
        {"a hash later in the line", "", "a#b\x06:", {":"}, {":"}},
        // Answers that begin with "#" are answers.
        {"an acknowledgement after the prompt", "", "\x06:#receive\r", {":", "#receive"}, {":", "#receive"}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        const std::size_t from = log_.size();
        channel_->runner().start(recorder_.job(), command("t"));
        if (!c.before.empty())
            pty_.send(c.before);
        auto written = std::async(std::launch::async, [&] { return channel_->write("?"); });
        ASSERT_EQ(pty_.receive(1), "?");
        pty_.send(c.after + "END\r");
        ASSERT_TRUE(recorder_.waitFor("END")) << ::testing::PrintToString(recorder_.lines());
        ASSERT_EQ(written.wait_for(10s), std::future_status::ready);
        EXPECT_TRUE(written.get());
        EXPECT_EQ(pty_.receive(1), "\r");
        std::vector<std::string> expected = c.job;
        expected.push_back("END");
        EXPECT_EQ(recorder_.lines(), expected);
        std::vector<std::string> monitored;
        const std::vector<Posted> events = log_.all();
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].kind == kMonitor && events[i].monitor().rfind("RX[0]: ", 0) == 0)
                monitored.push_back(events[i].monitor());
        std::vector<std::string> shown;
        for (const std::string& line : c.lines)
            shown.push_back("RX[0]: [" + line + "]");
        shown.push_back("RX[0]: [END]");
        EXPECT_EQ(monitored, shown);
        channel_->runner().fail("next case");
    }
}

TEST_F(ChannelTest, QuestionMarkWaitsForTheAckBeforeItsCarriageReturn) {
    open();
    auto written = std::async(std::launch::async, [&] { return channel_->write("?"); });
    ASSERT_EQ(pty_.receive(1), "?");
    EXPECT_EQ(written.wait_for(0s), std::future_status::timeout);  // it waits, for up to 10 s
    pty_.send("\x06");
    ASSERT_EQ(written.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(written.get());
    EXPECT_EQ(pty_.receive(1), "\r");
}

TEST_F(ChannelTest, WithoutAnAckWriteFailsAndSendsNoCarriageReturn) {
    open();
    channel_->setAckTimeout(200ms);
    EXPECT_FALSE(channel_->write("?"));
    // Everything write sent is already in the master's buffer.
    EXPECT_EQ(pty_.drain(), "?");
}

TEST_F(ChannelTest, OtherTextsGoOutWithTheirCarriageReturnAtOnce) {
    open();
    for (const std::string text : {"T", "03.128", "??", "L"}) {
        EXPECT_TRUE(channel_->write(text)) << text;
        EXPECT_EQ(pty_.receive(text.size() + 1), text + "\r");
        EXPECT_TRUE(log_.waitForMonitor("TX[0]: [" + text + "]"));
    }
}

TEST_F(ChannelTest, WriteWhileNotAttachedFailsTheJobOnce) {
    channel_->runner().start(recorder_.job("X"), command("9"));
    ASSERT_TRUE(log_.waitForException("COM port not attached"));
    EXPECT_FALSE(channel_->runner().isRunning());
    ASSERT_TRUE(log_.waitForMonitor("Write failed"));
    const auto all = log_.all();
    const auto failure = std::find_if(all.begin(), all.end(), [](const Posted& e) { return e.kind == kException; });
    EXPECT_EQ(failure->payload.find("id").toText(), "9");
    EXPECT_FALSE(failure->secondary);
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kException; }), 1u);
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kMonitor && e.monitor().rfind("TX", 0) == 0; }), 0u);
    EXPECT_EQ(pty_.drain(), "");
}

// The missing ACK is traced only: the job's one answer comes from the job
// (here the prompt reaches it), and an ACK that comes too late is not
// counted for the next "?".
TEST_F(ChannelTest, MissingAckAfterQuestionMarkIsTracedAndTheJobGoesOn) {
    open();
    channel_->setAckTimeout(200ms);
    channel_->runner().start(recorder_.job("?"), command("5"));
    EXPECT_TRUE(log_.waitForMonitor("Write failed"));
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kException; }), 0u);
    EXPECT_TRUE(channel_->runner().isRunning());
    pty_.send("\x06:");
    EXPECT_TRUE(recorder_.waitFor(":"));
    EXPECT_EQ(pty_.drain(), "?") << "no carriage return after the unacknowledged prompt";

    recorder_.clear();
    channel_->runner().fail("end");
    const std::size_t before = log_.size();
    channel_->runner().start(recorder_.job("?"), command("6"));
    ASSERT_EQ(pty_.receive(1), "?");
    // The late ACK was dropped: this "?" waits for its own.
    EXPECT_TRUE(log_.waitFor([](const Posted& e) { return e.kind == kMonitor && e.monitor() == "Write failed"; }, 10s,
                             before));
    EXPECT_EQ(pty_.drain(), "") << "no carriage return";
}

TEST_F(ChannelTest, OpeningAnAttachedChannelClosesItAndFails) {
    open();
    EXPECT_FALSE(channel_->open(port()));
    EXPECT_TRUE(log_.waitForMonitor("ER[0]: COM port already attached"));
    EXPECT_TRUE(log_.waitForMonitor("EV[0]: Close COM port " + port()));
    EXPECT_FALSE(channel_->isAttached());
    EXPECT_TRUE(pty_.waitSlaveClosed());
    // A fresh open works again.
    open();
    EXPECT_TRUE(channel_->isAttached());
}

TEST_F(ChannelTest, OpenFailuresAreMonitorLines) {
    EXPECT_FALSE(channel_->open("/dev/varno-none"));
    EXPECT_TRUE(log_.waitForMonitor("ER[0]: Not found: /dev/varno-none"));
    EXPECT_FALSE(channel_->isAttached());
    {
        testsupport::PortHolder other(port());
        EXPECT_FALSE(channel_->open(port()));
        EXPECT_TRUE(log_.waitForMonitor("ER[0]: Unable to open file: " + port()));
        EXPECT_FALSE(channel_->isAttached());
    }
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kMonitor && e.monitor().rfind("EV", 0) == 0; }), 0u);
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kException; }), 0u);
    open();
}

// Counts the link thread's failed reads, reported or not.
class FailureCount {
public:
    std::function<void(RS232::SerialError)> observer() {
        return [this](RS232::SerialError error) {
            std::lock_guard<std::mutex> lock(mutex_);
            errors_.push_back(error);
            changed_.notify_all();
        };
    }
    bool waitFor(std::size_t n, std::chrono::milliseconds bound = 10s) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return errors_.size() >= n; });
    }
    std::vector<RS232::SerialError> errors() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return errors_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RS232::SerialError> errors_;
};

TEST_F(ChannelTest, HangUpMidLineIsReportedOnceAsALostDevice) {
    FailureCount failures;
    channel_->setReadFailureObserver(failures.observer());
    open();
    const std::uint64_t attachment = channel_->attachment();
    channel_->runner().start(recorder_.job(), command("h"));
    pty_.send("AB");
    pty_.hangUp();

    ASSERT_TRUE(log_.waitForMonitor("ER[0]: Input/output error"));
    // The running job ends with the reason, then the loss is reported.
    const auto job = log_.waitForException("Input/output error");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->payload.find("id").toText(), "h");
    EXPECT_FALSE(job->secondary);
    const auto lost = log_.waitFor([](const Posted& e) { return e.kind == jobs::kChannelLost; });
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->payload.find("reason").toText(), "Input/output error");
    EXPECT_EQ(lost->payload.find("attachment").toUInt(), attachment);
    EXPECT_FALSE(channel_->runner().isRunning());

    // The link stops reading: a write that fails on the gone port reports
    // nothing more of the loss.
    channel_->runner().start(recorder_.job("X"), command("w"));
    ASSERT_TRUE(log_.waitForMonitor("Write failed"));
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == jobs::kChannelLost; }), 1u);
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kMonitor && e.monitor().rfind("ER", 0) == 0; }), 1u);
    EXPECT_EQ(exceptions("Input/output error"), 1u);
    for (RS232::SerialError error : failures.errors())
        EXPECT_EQ(error, RS232::SerialError::kHungUp);
    EXPECT_TRUE(recorder_.lines().empty());  // "AB" never ended, never delivered

    channel_->close();
    EXPECT_TRUE(log_.waitForMonitor("EV[0]: Close COM port " + port()));
}

TEST_F(ChannelTest, AWriteThatFailsEndsItsJob) {
    open();
    channel_->runner().start(recorder_.job(), command("a"));
    pty_.hangUp();
    ASSERT_TRUE(log_.waitForMonitor("ER[0]: Input/output error"));
    ASSERT_TRUE(log_.waitFor([](const Posted& e) { return e.kind == kException && !e.secondary; }));

    // Still attached (a read failure does not detach), but the port is gone.
    channel_->runner().start(recorder_.job("X"), command("b"));
    const auto failed = log_.waitFor([](const Posted& e) {
        return e.kind == kException && e.payload.find("id").toText() == "b";
    });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->exception(), "Write failed");
    EXPECT_FALSE(failed->secondary);
    EXPECT_FALSE(channel_->runner().isRunning());
    EXPECT_TRUE(log_.waitForMonitor("Write failed"));
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kException && e.payload.find("id").toText() == "b"; }), 1u);

    // A "?" that cannot be written leaves the job to its own time-out, its
    // one answer; the write is traced only.
    const std::size_t before = log_.size();
    channel_->runner().start(recorder_.job("?"), command("c"));
    ASSERT_TRUE(log_.waitFor([](const Posted& e) { return e.kind == kMonitor && e.monitor() == "Write failed"; }, 10s,
                             before));
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kException && e.payload.find("id").toText() == "c"; }), 0u);
    EXPECT_TRUE(channel_->runner().isRunning());
}

// A close racing the link thread's read must never let the read touch a
// descriptor number the system has handed out again: here a pipe opened
// right after each close, which would lose its bytes to a stray read.
TEST_F(ChannelTest, OpenAndCloseUnderABusyLinkThread) {
    open();
    channel_->runner().start(recorder_.job(), command("busy"));
    struct Flood {
        std::atomic<bool> on{true};
        std::thread thread;
        ~Flood() {
            on = false;
            if (thread.joinable())
                thread.join();
        }
    } flood;
    flood.thread = std::thread([&] {
        while (flood.on)
            pty_.send("frame 0123456789\r");
    });
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(recorder_.waitFor("frame 0123456789")) << round;
        channel_->close();
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
        ASSERT_EQ(::write(pipeFds[1], "marker", 6), 6);
        recorder_.clear();
        ASSERT_TRUE(channel_->open(port())) << round;
        char back[16] = {};
        EXPECT_EQ(::read(pipeFds[0], back, sizeof back), 6) << round;
        EXPECT_STREQ(back, "marker") << round;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }
    flood.on = false;
    flood.thread.join();
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kMonitor && e.monitor().rfind("ER", 0) == 0; }), 0u);
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kException; }), 0u);
}

TEST_F(ChannelTest, ShutdownClosesThePortWithoutACloseLine) {
    open();
    channel_->shutdown();
    EXPECT_TRUE(pty_.waitSlaveClosed());
    EXPECT_FALSE(channel_->isAttached());
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kMonitor && e.monitor().rfind("EV[0]: Close", 0) == 0; }), 0u);
    // Nothing more reaches the port.
    channel_->runner().start(recorder_.job("X"), command("late"));
    EXPECT_TRUE(log_.waitForException("COM port not attached"));
    channel_.reset();
}

// The link thread of an attached, silent channel waits on the port without
// a bound; shutting down and closing must still reach it.
TEST_F(ChannelTest, AnIdleLinkThreadNoticesShutdownAtOnce) {
    open();
    auto stopped = std::async(std::launch::async, [&] {
        channel_->shutdown();
        channel_.reset();  // joins the link thread
    });
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
    stopped.get();
    EXPECT_TRUE(pty_.waitSlaveClosed());
}

TEST_F(ChannelTest, AnIdleChannelClosedAndReopenedReceivesAgain) {
    open();
    channel_->runner().start(recorder_.job(), command("r"));
    pty_.send("before\r");
    ASSERT_TRUE(recorder_.waitFor("before"));
    for (int round = 0; round < 3; ++round) {
        auto closed = std::async(std::launch::async, [&] { channel_->close(); });
        ASSERT_EQ(closed.wait_for(5s), std::future_status::ready) << round;
        closed.get();
        EXPECT_TRUE(pty_.waitSlaveClosed()) << round;
        recorder_.clear();
        ASSERT_TRUE(channel_->open(port())) << round;
        ASSERT_EQ(pty_.receive(1), "\r") << round;
        pty_.send("after " + std::to_string(round) + "\r");
        EXPECT_TRUE(recorder_.waitFor("after " + std::to_string(round))) << round;
    }
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kMonitor && e.monitor().rfind("ER", 0) == 0; }), 0u);
}

TEST_F(ChannelTest, DestroyingAnAttachedChannelClosesThePort) {
    open();
    channel_->runner().start(recorder_.job(), command("d"));
    channel_.reset();
    EXPECT_TRUE(pty_.waitSlaveClosed());
    // The running job was ended by its runner on the way out.
    EXPECT_TRUE(log_.waitForException("JobRunner: Delete running job"));
}

TEST_F(ChannelTest, BreakByteGoesStraightToThePort) {
    EXPECT_THROW(channel_->writeBreak(), std::runtime_error);
    try {
        channel_->writeBreak();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "COM port not attached");
    }
    open();
    channel_->writeBreak();
    EXPECT_EQ(pty_.receive(1), "\x03");
    // No carriage return, no ACK wait, no trace.
    EXPECT_TRUE(channel_->write("Z"));
    EXPECT_EQ(pty_.receive(2), "Z\r");
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kMonitor && e.monitor().rfind("TX", 0) == 0; }), 1u);
}

// What the runner's hooks post for the main loop.
TEST_F(ChannelTest, HooksPostResponsesProgressAndTimerRequests) {
    struct Case {
        const char* what;
        jsonx::json command;
        std::string resultId;  // set by the step when not empty
        std::string expectedId;
    };
    jsonx::json numeric = command("");
    numeric.member("id") = 7;
    const Case cases[] = {
        {"the command's id", command("42"), "", "42"},
        {"no id: empty text", command(""), "", ""},
        {"a numeric id as text", numeric, "", "7"},
        {"the result's own id stays", command("42"), "own", "own"},
    };
    for (const Case& c : cases) {
        const std::size_t from = log_.size();
        auto steps = std::make_shared<std::vector<jobs::Step>>(1);
        const std::string resultId = c.resultId;
        (*steps)[0].action = [resultId](jobs::JobRunner& r) {
            r.progress(33);
            r.startTimeout(1234);
            if (!resultId.empty())
                r.response().member("id") = resultId;
            r.response().member("result") = 0;
            r.finish();
        };
        channel_->runner().start(steps, c.command);
        const auto response = log_.waitFor([](const Posted& e) { return e.kind == 1; }, 10s, from);
        ASSERT_TRUE(response) << c.what;
        EXPECT_EQ(response->payload.find("id").kind(), jsonx::json::String) << c.what;
        EXPECT_EQ(response->payload.find("id").toText(), c.expectedId) << c.what;
        EXPECT_EQ(response->payload.find("ch").toInt(), 0) << c.what;
        EXPECT_EQ(response->payload.find("result").toInt(), 0) << c.what;

        const auto progress = log_.waitFor([](const Posted& e) { return e.kind == 4; }, 10s, from);
        ASSERT_TRUE(progress) << c.what;
        EXPECT_EQ(progress->payload.find("progress").toInt(), 33);
        EXPECT_EQ(progress->payload.find("id").toText(), c.command.find("id").toText()) << c.what;
        const auto start = log_.waitFor([](const Posted& e) { return e.kind == 5; }, 10s, from);
        ASSERT_TRUE(start) << c.what;
        EXPECT_EQ(start->payload.find("data").kind(), jsonx::json::Integer);
        EXPECT_EQ(start->payload.find("data").toInt(), 1234);
        const auto stop = log_.waitFor([](const Posted& e) { return e.kind == 6; }, 10s, from);
        ASSERT_TRUE(stop) << c.what;
        EXPECT_EQ(stop->payload.kind(), jsonx::json::Null);
    }
}

TEST(DefaultChannel, HasNoLinkAndPostsOnlyWhatItIsGiven) {
    EventLog log;
    tcu::TCU_Thread channel(-1, log.sink());
    EXPECT_EQ(channel.number(), -1);
    EXPECT_FALSE(channel.open("/dev/varno-none"));
    EXPECT_FALSE(channel.write("?"));
    EXPECT_FALSE(channel.isAttached());
    channel.close();
    channel.shutdown();
    EXPECT_THROW(channel.writeBreak(), std::runtime_error);
    EXPECT_EQ(log.size(), 0u);
    jsonx::json payload;
    payload.member("result") = 0;
    channel.postEvent(jobs::kQuit, payload);
    const auto quit = log.waitFor([](const Posted& e) { return e.kind == 8; });
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->channel, -1);
    EXPECT_EQ(quit->payload, payload);
}

}  // namespace
