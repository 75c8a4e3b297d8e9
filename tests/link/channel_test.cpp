// The channel (TCU_Thread) over a real pseudo-terminal: the test plays the
// TCU on the master side and watches what the channel posts and delivers.
#include <fcntl.h>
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
#include "tests/link/PortHolder.h"
#include "tests/link/Pty.h"
#include "tests/link/SysfsTree.h"

namespace {

using namespace std::chrono_literals;
using linktest::EventLog;
using linktest::Posted;
using linktest::Pty;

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
    linktest::SysfsTree tree_;
    linktest::SysfsRootScope scope_;
    EventLog log_;
    Recorder recorder_;
    std::unique_ptr<tcu::TCU_Thread> channel_;
};

TEST_F(ChannelTest, OpenAttachesAndWakesTheConsole) {
    open();
    EXPECT_TRUE(channel_->isAttached());
    EXPECT_EQ(channel_->state, tcu::kInitialising);
    EXPECT_TRUE(channel_->rm());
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
    const std::vector<Case> cases = {
        {"line ended by CR LF", "OK\r\n", {"OK"}},
        {"line feed drops what came before it", "AB\nC\r", {"C"}},
        {"CR on an empty buffer delivers nothing", "\r\r\n\r", {}},
        {"control bytes are escaped", std::string("\x02") + "12\x03\r", {"\\&002;12\\&003;"}},
        {"bytes above 0x7E are escaped", "\xb0\x7f\xff\r", {"\\&176;\\&127;\\&255;"}},
        {"NUL is escaped, not an end", std::string("a\0b\r", 4), {"a\\&000;b"}},
        {"the ACK byte is not stored", "A\x06" "B\r", {"AB"}},
        {"without a pending '?' a colon is text", "a:b\r:\r", {"a:b", ":"}},
        {"several lines in one burst", "one\rtwo\r\nthree\r", {"one", "two", "three"}},
    };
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

TEST_F(ChannelTest, MissingAckAfterQuestionMarkAccompaniesTheJobWithoutEndingIt) {
    open();
    channel_->setAckTimeout(200ms);
    channel_->runner().start(recorder_.job("?"), command("5"));
    const auto failed = log_.waitForException("Write failed");
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->secondary);
    EXPECT_EQ(failed->payload.find("id").toText(), "5");
    EXPECT_TRUE(log_.waitForMonitor("Write failed"));
    // The job still waits for ":" (its own time-out would end it).
    EXPECT_TRUE(channel_->runner().isRunning());
    pty_.send(":");
    EXPECT_TRUE(recorder_.waitFor(":"));
}

TEST_F(ChannelTest, OpeningAnAttachedChannelClosesItAndFails) {
    open();
    EXPECT_FALSE(channel_->open(port()));
    EXPECT_TRUE(log_.waitForMonitor("ER[0]: COM port already attached"));
    EXPECT_TRUE(log_.waitForMonitor("EV[0]: Close COM port " + port()));
    EXPECT_FALSE(channel_->isAttached());
    EXPECT_EQ(channel_->state, tcu::kIdle);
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
        linktest::PortHolder other(port());
        EXPECT_FALSE(channel_->open(port()));
        EXPECT_TRUE(log_.waitForMonitor("ER[0]: Unable to open file: " + port()));
        EXPECT_FALSE(channel_->isAttached());
    }
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kMonitor && e.monitor().rfind("EV", 0) == 0; }), 0u);
    EXPECT_EQ(log_.count([](const Posted& e) { return e.kind == kException; }), 0u);
    open();
}

}  // namespace
