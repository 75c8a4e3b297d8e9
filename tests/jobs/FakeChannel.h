// A channel for job tests: implements what a job needs of its owner and
// installs runner hooks that record every report in one transcript, in order.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "jobs/CommandTable.h"
#include "jobs/JobOwner.h"
#include "jobs/JobRunner.h"
#include "json/jsonx.h"

namespace jobstest {

class FakeChannel : public jobs::JobOwner {
public:
    explicit FakeChannel(int number = 0) : number_(number), runner_(*this) { installHooks(); }

    // jobs::JobOwner
    int number() const override { return number_; }
    bool isAttached() const override { return attached; }
    bool slowPacedAcks() const override { return false; }
    void writeBreak() override {
        if (breakFailure)
            breakFailure();
        record("break");
    }
    void postEvent(jobs::EventKind kind, const jsonx::json& payload) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back({kind, payload});
            transcript_.push_back("event " + std::to_string(kind) + " " + describe(kind, payload));
        }
        recorded_.notify_all();
    }
    jobs::UploadState& uploadState() override { return upload_; }

    jobs::JobRunner& runner() { return runner_; }

    // Entries: "send X", "arm N", "stop", "progress N", "response {json}",
    // "error TEXT" (+ " #ID" when the command had an id), "break",
    // "event K ..." for posted events.
    std::vector<std::string> transcript() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return transcript_;
    }
    void clearTranscript() {
        std::lock_guard<std::mutex> lock(mutex_);
        transcript_.clear();
    }
    // Only the entries that begin with prefix ("send ", "error ", ...).
    std::vector<std::string> entries(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : transcript())
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
    struct Posted {
        int kind;
        jsonx::json payload;
    };
    std::vector<Posted> events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    std::atomic<bool> attached{true};
    // Runs inside the send hook before it returns (a failing write, a wait).
    std::function<void(const std::string&)> onSend;
    std::function<void()> breakFailure;

    void record(const std::string& entry) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            transcript_.push_back(entry);
        }
        recorded_.notify_all();
    }
    // Waits (bounded) until count entries begin with prefix; true when they did.
    bool waitForEntries(const std::string& prefix, std::size_t count,
                        std::chrono::milliseconds bound = std::chrono::seconds(20)) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return recorded_.wait_for(lock, bound, [&] {
            std::size_t n = 0;
            for (const std::string& e : transcript_)
                n += e.rfind(prefix, 0) == 0 ? 1 : 0;
            return n >= count;
        });
    }

private:
    static std::string describe(int kind, const jsonx::json& payload) {
        if (kind == jobs::kMonitor)
            return payload.find("monitor").toText();
        if (kind == jobs::kException) {
            std::string text = payload.find("exception").toText();
            const jsonx::json& id = payload.find("id");
            if (id.kind() != jsonx::json::Undefined)
                text += " #" + id.toText();
            return text;
        }
        jsonx::json copy = payload;
        copy.member("tm").clear();
        return copy.dump();
    }

    void installHooks() {
        jobs::RunnerHooks hooks;
        hooks.response = [this](jobs::JobOwner&) { record("response " + runner_.response().dump()); };
        hooks.error = [this](jobs::JobOwner&, const std::string& text) {
            record("error " + text + (runner_.id().empty() ? "" : " #" + runner_.id()));
        };
        hooks.progress = [this](jobs::JobOwner&, int value) { record("progress " + std::to_string(value)); };
        hooks.send = [this](jobs::JobOwner&, const std::string& text) {
            record("send " + text);
            if (onSend)
                onSend(text);
            return true;
        };
        hooks.startTimer = [this](jobs::JobOwner&, int ms) { record("arm " + std::to_string(ms)); };
        hooks.stopTimer = [this](jobs::JobOwner&) { record("stop"); };
        runner_.setHooks(std::move(hooks));
    }

    int number_;
    jobs::UploadState upload_;
    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    std::vector<std::string> transcript_;
    std::vector<Posted> events_;
    jobs::JobRunner runner_;
};

// Runs a command through the real command table on the channel.
inline void runCommand(FakeChannel& channel, const jsonx::json& command) {
    const auto& table = jobs::commandTable();
    table.at(command.find("cmd").toText())(channel.runner(), command);
}

inline jsonx::json command(const std::string& text) { return jsonx::json::parse(text); }

// The handler refuses the command with what before a job starts: nothing
// reaches the TCU and nothing runs.
inline void expectRejected(const std::string& json, const std::string& what) {
    FakeChannel channel;
    try {
        runCommand(channel, command(json));
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), what);
    }
    const std::vector<std::string> transcript = channel.transcript();
    EXPECT_TRUE(transcript.empty()) << transcript.front();
    EXPECT_FALSE(channel.runner().isRunning());
}

}  // namespace jobstest
