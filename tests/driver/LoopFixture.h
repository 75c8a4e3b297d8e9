// A main loop with test channels (ports that need no device), test jobs that
// finish, fail or wait as a script says, a recorded channel timer, and the
// loop's output captured. The loop runs on its own thread; tests talk to it
// through post() and watch the output with bounded waits.
#pragma once


#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CapturedOutput.h"
#include "driver/MainLoop.h"
#include "driver/Messages.h"
#include "jobs/Clock.h"
#include "jobs/JobOwner.h"

namespace drivertest {

using namespace std::chrono_literals;

// A timer start the loop asked for; fire() plays its expiry.
struct TimerStart {
    int channel;
    std::int64_t ms;
    std::function<void()> fire;
};

class LoopFixture : public ::testing::Test {
protected:
    // --- what the test jobs do --------------------------------------------
    std::map<int, int> initFailures;   // channel: init jobs that fail first
    std::set<int> initWaits;           // channel: init job waits for "go" (or fails on "nogo")
    std::set<int> clockOff;            // channel: TCU clock a year behind
    bool rm = false;                   // the TCUs' "rm"
    bool keepClock = false;            // the driver's -k
    driver::HolderScan::Scan sharedPorts;  // the look for other programs on the ports; none when empty
    jsonx::json initResultOverride;    // when defined, the init result
    int divisor = 1;

    ~LoopFixture() override { stop(); }

    void start(int ports) {
        driver::MainLoopSetup setup;
        setup.output = &driverOutput_;
        setup.commands = &table_;
        setup.inputFd = -1;
        setup.timeoutDivisor = divisor;
        setup.keepClock = keepClock;
        setup.sharedPorts = sharedPorts;
        ports_ = ports;
        setup.listPorts = [this] {
            std::vector<RS232::Serial> list;
            for (int i = 0; i < ports_; ++i)
                list.emplace_back("/dev/ttyTEST" + std::to_string(i), "Test bridge (cp210x)");
            // Not a CP210x: the port search leaves it out.
            list.emplace_back("/dev/ttyS0", "16550A serial port");
            return list;
        };
        setup.openChannel = [](tcu::TCU_Thread&, const driver::ListedPort&) { return true; };
        setup.startTimer = [this](tcu::TCU_Thread& channel, std::int64_t ms, std::function<void()> fire, bool) {
            std::lock_guard<std::mutex> guard(mutex_);
            timers_.push_back({channel.number(), ms, std::move(fire)});
            changed_.notify_all();
        };
        buildTable();
        loop_ = std::make_unique<driver::MainLoop>(setup);
        thread_ = std::thread([this] { exitCode_ = loop_->run(); });
    }

    // Quits (as the host would) and waits for run() to return.
    void stop() {
        if (!thread_.joinable())
            return;
        jsonx::json quit;
        quit.member("result") = 0;
        loop_->post(tcu::Event{jobs::kQuit, &loop_->defaultChannel(), quit});
        thread_.join();
    }

    tcu::TCU_Thread& channel(int number) {
        if (number < 0)
            return loop_->defaultChannel();
        tcu::TCU_Thread* found = loop_->channels().at(static_cast<std::size_t>(number));
        if (found == nullptr)
            throw std::runtime_error("no channel " + std::to_string(number));
        return *found;
    }

    void command(int ch, const std::string& text) {
        loop_->post(tcu::Event{jobs::kHostCommand, &channel(ch), jsonx::json::parse(text)});
    }
    void event(int ch, int kind, const std::string& payload, bool secondary = false) {
        tcu::Event e{static_cast<jobs::EventKind>(kind), &channel(ch), jsonx::json::parse(payload)};
        e.secondary = secondary;
        loop_->post(e);
    }
    // The listing has ports CP210x ports from now on, and the device watcher
    // says that it changed.
    void listPorts(int ports) {
        ports_ = ports;
        event(-1, jobs::kPortsChanged, "null");
    }
    // The link of the channel saw its device go.
    void lost(int ch, const std::string& reason) {
        jsonx::json payload;
        payload.member("reason") = reason;
        payload.member("attachment") = channel(ch).attachment();
        loop_->post(tcu::Event{jobs::kChannelLost, &channel(ch), payload});
    }
    // A TCU line for the channel's running job, handed over as the link does.
    void line(int ch, const std::string& text) {
        tcu::TCU_Thread& c = channel(ch);
        if (c.worker() != nullptr)
            c.worker()->line(text, jobs::ChannelWorker::kAnyExchange);
        else
            c.runner().receive(text);
    }

    // --- watching --------------------------------------------------------
    std::vector<jsonx::json> messages() const { return captured_.messages(); }

    static bool isEvent(const jsonx::json& m, const std::string& name) {
        return m.find("info").find("event").text() == name;
    }
    static bool isException(const jsonx::json& m) { return m.find("exception").kind() == jsonx::json::String; }

    // Waits for a message; fails the test (and returns undefined) on time-out.
    jsonx::json waitFor(std::function<bool(const jsonx::json&)> pred, const std::string& what) {
        if (!captured_.waitFor(pred)) {
            ADD_FAILURE() << "no message: " << what << "; output was:\n" << dump();
            return jsonx::json();
        }
        for (const jsonx::json& m : messages())
            if (pred(m))
                return m;
        return jsonx::json();
    }
    jsonx::json waitForEvent(const std::string& name) {
        return waitFor([name](const jsonx::json& m) { return isEvent(m, name); }, name);
    }
    jsonx::json waitForId(const std::string& id) {
        return waitFor([id](const jsonx::json& m) { return m.find("id").text() == id; }, "id " + id);
    }
    // A command with a fresh id that answers as soon as it runs: once it is
    // answered, everything posted before it has been handled, and on a
    // channel other than the default one everything queued there before it.
    void sync(int ch = -1) {
        const std::string id = "sync" + std::to_string(++syncs_);
        command(ch, R"({"cmd":"nothing","id":")" + id + "\"" + (ch < 0 ? "" : ",\"ch\":" + std::to_string(ch)) + "}");
        waitForId(id);
    }

    // A line "ping" to the channel's running "hold" job, which answers with
    // progress n: once that is out, what reached the channel before it has
    // been handled there.
    void ping(int ch, int n) {
        line(ch, "ping");
        waitFor([n](const jsonx::json& m) { return m.find("progress").toInt() == n; }, "ping " + std::to_string(n));
    }

    std::size_t count(std::function<bool(const jsonx::json&)> pred) const {
        std::size_t n = 0;
        for (const jsonx::json& m : messages())
            n += pred(m) ? 1 : 0;
        return n;
    }
    std::string dump() const {
        std::string text;
        for (const jsonx::json& m : messages())
            text += "  " + m.dump() + "\n";
        return text;
    }

    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> guard(mutex_);
        return calls_;
    }
    // Waits until a call that begins with prefix has been made (its job is
    // then under way: the channel takes lines only after it).
    bool waitCall(const std::string& prefix) {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, 10s, [&] {
            for (const std::string& call : calls_)
                if (call.rfind(prefix, 0) == 0)
                    return true;
            return false;
        });
    }
    bool waitTimers(std::size_t n) {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, 10s, [&] { return timers_.size() >= n; });
    }
    TimerStart timer(std::size_t index) {
        std::lock_guard<std::mutex> guard(mutex_);
        return timers_.at(index);
    }

    const std::string E = driver::eventId();
    CapturedOutput captured_;
    int exitCode_ = -1;

private:
    static jsonx::json clockObject(const jobs::ClockFields& f) {
        jsonx::json time;
        time.member("day") = f.day;
        time.member("month") = f.month;
        time.member("year") = f.year - 2000;
        time.member("dow") = f.dow;
        time.member("hour") = f.hour;
        time.member("min") = f.min;
        time.member("sec") = f.sec;
        return time;
    }

    jsonx::json initResult(int ch) {
        if (initResultOverride.kind() != jsonx::json::Undefined)
            return initResultOverride;
        jsonx::json result;
        result.member("rm") = rm;
        result.member("ip") = jsonx::json::parse("[12,34]");
        result.member("mac") = jsonx::json::parse("[1,2,3,4]");
        jobs::ClockFields now = jobs::localClockNow();
        if (clockOff.count(ch) != 0)
            now.year -= 1;
        result.member("time") = clockObject(now);
        return result;
    }

    void record(const std::string& call) {
        std::lock_guard<std::mutex> guard(mutex_);
        calls_.push_back(call);
        changed_.notify_all();
    }

    static jobs::Job job(std::vector<jobs::Step> steps) {
        return std::make_shared<const std::vector<jobs::Step>>(std::move(steps));
    }

    void buildTable() {
        // Finishes at once with the result the step computes.
        auto finishing = [](std::function<jsonx::json(jobs::JobRunner&)> result) {
            jobs::Step step;
            step.action = [result](jobs::JobRunner& r) {
                r.response().member("result") = result(r);
                r.finish();
            };
            return job({step});
        };
        const jobs::Job initNow = finishing([this](jobs::JobRunner& r) { return initResult(r.owner().number()); });
        jobs::Step failStep;
        failStep.action = [](jobs::JobRunner& r) { r.fail("Timeout waiting for mac"); };
        const jobs::Job initFails = job({failStep});
        jobs::Step waitStep;
        waitStep.receive = [this](jobs::JobRunner& r, const std::string& text) {
            if (text == "go") {
                r.response().member("result") = initResult(r.owner().number());
                r.finish();
            } else if (text == "nogo") {
                r.fail("Timeout waiting for mac");
            }
        };
        const jobs::Job initWaiting = job({waitStep});
        const jobs::Job zero = finishing([](jobs::JobRunner&) { return jsonx::json(0); });
        const jobs::Job echo = finishing([](jobs::JobRunner& r) { return r.command().find("x"); });

        // Arms 5000 ms and waits: "go" finishes, "stop" disarms, "rearm"
        // disarms and arms again, "ping" reports progress 1, 2, ...; the
        // time-out fails the job.
        jobs::Step holdStep;
        holdStep.action = [](jobs::JobRunner& r) { r.startTimeout(5000); };
        holdStep.receive = [](jobs::JobRunner& r, const std::string& text) {
            if (text == "go") {
                r.stopTimeout();
                r.finish();
            } else if (text == "stop") {
                r.stopTimeout();
            } else if (text == "rearm") {
                r.stopTimeout();
                r.startTimeout(5000);
            } else if (text == "ping") {
                r.progress(++r.counter());
            }
        };
        holdStep.timeout = [](jobs::JobRunner& r) { r.fail("Timeout waiting for go"); };
        const jobs::Job hold = job({holdStep});

        table_["init"] = [=](jobs::JobRunner& r, const jsonx::json& cmd) {
            const int ch = r.owner().number();
            record("init " + std::to_string(ch) + " " + cmd.dump());
            if (initFailures[ch] > 0) {
                --initFailures[ch];
                r.start(initFails, cmd);
            } else if (initWaits.count(ch) != 0) {
                initWaits.erase(ch);
                r.start(initWaiting, cmd);
            } else {
                r.start(initNow, cmd);
            }
        };
        table_["reboot"] = [=](jobs::JobRunner& r, const jsonx::json& cmd) {
            record("reboot " + cmd.dump());
            r.start(zero, cmd);
        };
        table_["setRTC"] = [=](jobs::JobRunner& r, const jsonx::json& cmd) {
            record("setRTC " + cmd.dump());
            r.start(zero, cmd);
        };
        table_["echo"] = [=](jobs::JobRunner& r, const jsonx::json& cmd) { r.start(echo, cmd); };
        table_["hold"] = [=](jobs::JobRunner& r, const jsonx::json& cmd) { r.start(hold, cmd); };
        table_["fail"] = [=](jobs::JobRunner& r, const jsonx::json& cmd) { r.start(initFails, cmd); };
        table_["throwStd"] = [](jobs::JobRunner&, const jsonx::json&) { throw std::runtime_error("boom"); };
        table_["throwOther"] = [](jobs::JobRunner&, const jsonx::json&) { throw 5; };
        // Answers with an exception at once, on any channel: the sync marker.
        table_["nothing"] = [](jobs::JobRunner&, const jsonx::json&) { throw std::runtime_error("nothing"); };
        table_["quit"] = [](jobs::JobRunner& r, const jsonx::json&) {
            jsonx::json payload;
            payload.member("result") = 0;
            r.owner().postEvent(jobs::kQuit, payload);
        };
    }

    jobs::CommandTable table_;
    driver::Output driverOutput_{captured_.stream()};
    std::unique_ptr<driver::MainLoop> loop_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::vector<TimerStart> timers_;
    int syncs_ = 0;
    std::atomic<int> ports_{0};
};

}  // namespace drivertest
