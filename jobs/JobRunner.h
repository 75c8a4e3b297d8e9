// Runs one job (an immutable list of steps) at a time for one channel, keeps
// the command and the response being built, and reports through hooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jobs/JobOwner.h"
#include "json/jsonx.h"

namespace jobs {

class JobRunner;

// Four optional slots; an empty slot does nothing.
struct Step {
    std::function<void(JobRunner&)> enter;
    std::function<void(JobRunner&)> action;
    std::function<void(JobRunner&, const std::string&)> receive;
    std::function<void(JobRunner&)> timeout;
};

// Built once per command handler and shared by all its runs.
using Job = std::shared_ptr<const std::vector<Step>>;

struct RunnerHooks {
    std::function<void(JobOwner&)> started;                     // optional
    std::function<void(JobOwner&)> response;                    // job finished
    std::function<void(JobOwner&, const std::string&)> error;   // job failed
    std::function<void(JobOwner&, int)> progress;
    // Writes a text to the TCU; returns false when the write failed (the hook
    // has then already reported it and, where it must, failed the job).
    std::function<bool(JobOwner&, const std::string&)> send;
    std::function<void(JobOwner&, int)> startTimer;             // milliseconds
    std::function<void(JobOwner&)> stopTimer;
};

class JobRunner {
public:
    explicit JobRunner(JobOwner& owner);
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    void setHooks(RunnerHooks hooks);

    bool isRunning() const;
    // Starts the job for the command. A runner that is still running refuses
    // it by throwing std::logic_error("JobRunner: Job running") and leaves
    // the running job alone (the channel's queue never lets this happen).
    void start(const Job& job, const jsonx::json& command);
    void next();
    void finish();
    void fail(const std::string& message);
    void receive(const std::string& line);
    // Hands the expiry of the timer to the current step, whatever armed it.
    void timeout();
    // The same, only when the timer that expired is the one armed last by
    // the running job: an expiry of a stopped or replaced timer (or of an
    // earlier job) is dropped.
    void timeoutOf(std::uint64_t timer);
    void progress(int value);
    // Returns true when the job is still running after the send, so a step
    // stops once a failed write has ended its job.
    bool send(const std::string& text);
    void startTimeout(int milliseconds);
    void stopTimeout();

    // Identity of the job started last: 1 for the first job, one more for
    // each start. Readable from any thread.
    std::uint64_t generation() const { return generation_; }
    // The timer armed last (what startTimeout handed to the start-timer
    // hook); valid inside that hook.
    std::uint64_t armedTimer() const { return armedTimer_; }

    // State of the running job. Steps and hooks run inside the runner's
    // operations and use these freely; nothing else touches them while a
    // job may run on another thread.
    JobOwner& owner() { return owner_; }
    std::int32_t& counter() { return counter_; }
    jsonx::json& command() { return command_; }
    jsonx::json& response() { return response_; }
    jsonx::json& collection() { return collection_; }
    const std::string& id() const { return id_; }

private:
    using Hold = std::lock_guard<std::recursive_mutex>;
    bool running() const;  // isRunning without taking the lock
    void enterCurrent();
    void reportError(const std::string& message);

    JobOwner& owner_;
    std::int32_t counter_ = 0;
    jsonx::json command_;
    jsonx::json response_;
    jsonx::json collection_;
    Job job_;
    std::size_t current_ = 0;  // == job size when no job runs
    std::string id_;
    RunnerHooks hooks_;
    std::atomic<std::uint64_t> generation_{0};
    std::uint64_t timers_ = 0;      // timers armed or stopped so far
    std::uint64_t armedTimer_ = 0;  // 0: none armed
    // Recursive: steps run under it and call back into the runner.
    mutable std::recursive_mutex mutex_;
};

}  // namespace jobs
