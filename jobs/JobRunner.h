// Runs one job (an immutable list of steps) at a time for one channel, keeps
// the command and the response being built, and reports through hooks.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
    void start(const Job& job, const jsonx::json& command);
    void next();
    void finish();
    void fail(const std::string& message);
    void receive(const std::string& line);
    void timeout();
    void progress(int value);
    // Returns true when the job is still running after the send, so a step
    // stops once a failed write has ended its job.
    bool send(const std::string& text);
    void startTimeout(int milliseconds);
    void stopTimeout();

    // State of the running job; steps run under the lock, so they use these
    // freely. Other threads must hold lock() while touching them (lines that
    // arrive meanwhile wait until the runner's next operation).
    JobOwner& owner() { return owner_; }
    std::int32_t& counter() { return counter_; }
    jsonx::json& command() { return command_; }
    jsonx::json& response() { return response_; }
    jsonx::json& collection() { return collection_; }
    const std::string& id() const { return id_; }
    std::recursive_mutex& lock() const { return mutex_; }

private:
    class Hold;
    bool running() const;  // isRunning without taking the lock
    void enterCurrent();
    void reportError(const std::string& message);
    void deliverPending();
    void notifyReceivers();
    void deliver(const std::string& line);

    JobOwner& owner_;
    std::int32_t counter_ = 0;
    jsonx::json command_;
    jsonx::json response_;
    jsonx::json collection_;
    Job job_;
    std::size_t current_ = 0;  // == job size when no job runs
    std::string id_;
    RunnerHooks hooks_;
    mutable std::recursive_mutex mutex_;
    // Lines handed to receive while another thread held the lock. The link
    // thread that calls receive waits for the lock, except while the holder
    // is inside the send hook: that may wait for the TCU's acknowledgement,
    // which only the link thread can read. The holder then delivers the lines,
    // in order, when it lets the lock go.
    std::mutex pendingMutex_;
    std::condition_variable released_;  // a hold ended or a send began
    std::deque<std::string> pending_;
    std::atomic<int> sending_{0};
    int depth_ = 0;            // nesting of operations on the holding thread
    bool delivering_ = false;  // a delivery loop runs; nested holds leave it the lines
};

}  // namespace jobs
