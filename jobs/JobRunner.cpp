#include "jobs/JobRunner.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <utility>

namespace jobs {

namespace {

// A failure inside a step ends its job with the failure's text, whichever
// thread ran the step: the channel is then free again and the host sees one
// exception carrying the command's "id".
template <class Call>
void guarded(JobRunner& runner, Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        runner.fail(e.what());
    } catch (...) {
        runner.fail("Unidentified failure");
    }
}

}  // namespace

// Holds the runner's lock for one operation. The outermost hold on a thread
// delivers the lines that other threads queued while it was held.
class JobRunner::Hold {
public:
    explicit Hold(JobRunner& runner) : runner_(&runner) {
        runner.mutex_.lock();
        acquired();
    }
    Hold(JobRunner& runner, std::try_to_lock_t) {
        if (runner.mutex_.try_lock()) {
            runner_ = &runner;
            acquired();
        }
    }
    ~Hold() {
        if (runner_ == nullptr)
            return;
        JobRunner& r = *runner_;
        const bool outermost = r.depth_ == 1;
        if (outermost)
            deliverQuietly(r);
        --r.depth_;
        r.mutex_.unlock();
        if (!outermost)
            return;  // the outermost hold of this thread delivers
        r.notifyReceivers();
        // A line queued after the last delivery, by a thread that found the
        // lock still held, is delivered here unless another holder took over
        // (it then delivers it itself on release).
        while (hasPending(r) && r.mutex_.try_lock()) {
            ++r.depth_;
            deliverQuietly(r);
            --r.depth_;
            r.mutex_.unlock();
        }
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    bool owns() const { return runner_ != nullptr; }

private:
    void acquired() {
        if (++runner_->depth_ != 1)
            return;
        try {
            runner_->deliverPending();
        } catch (...) {
            --runner_->depth_;
            runner_->mutex_.unlock();
            runner_ = nullptr;
            throw;
        }
    }

    static bool hasPending(JobRunner& r) {
        std::lock_guard<std::mutex> lock(r.pendingMutex_);
        return !r.pending_.empty();
    }

    // On release a failure has nowhere to go but standard error.
    static void deliverQuietly(JobRunner& r) {
        try {
            r.deliverPending();
        } catch (const std::exception& e) {
            std::cerr << "JobRunner: failure delivering a line: " << e.what() << std::endl;
        } catch (...) {
            std::cerr << "JobRunner: failure delivering a line: Unidentified failure" << std::endl;
        }
    }

    JobRunner* runner_ = nullptr;
};

JobRunner::JobRunner(JobOwner& owner) : owner_(owner) {}

JobRunner::~JobRunner() {
    try {
        Hold hold(*this);
        if (running())
            fail("JobRunner: Delete running job");
    } catch (const std::exception& e) {
        std::cerr << "JobRunner: failure on delete: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "JobRunner: failure on delete: Unidentified failure" << std::endl;
    }
}

void JobRunner::setHooks(RunnerHooks hooks) {
    Hold hold(*this);
    hooks_ = std::move(hooks);
}

bool JobRunner::isRunning() const {
    // The hold may deliver queued lines, which is why it needs the runner
    // itself; the answer is the state after them.
    Hold hold(const_cast<JobRunner&>(*this));
    return running();
}

bool JobRunner::running() const {
    return job_ && current_ < job_->size();
}

void JobRunner::start(const Job& job, const jsonx::json& command) {
    Hold hold(*this);
    if (running()) {
        fail("JobRunner: Job running");
        return;
    }
    job_ = job;
    response_.clear();
    collection_.clear();
    command_.clear();
    command_ = command;
    id_ = command_.find("id").toText();
    // Every job starts with a fresh counter, so retries count per run.
    counter_ = 0;
    current_ = 0;
    if (!job_ || job_->empty()) {
        reportError("Job is empty");
        return;
    }
    if (hooks_.started)
        hooks_.started(owner_);
    enterCurrent();
}

void JobRunner::next() {
    Hold hold(*this);
    if (!running()) {
        reportError("Job is already finished");
        return;
    }
    if (current_ + 1 >= job_->size()) {
        fail("Job is running into end");
        return;
    }
    ++current_;
    enterCurrent();
}

void JobRunner::finish() {
    Hold hold(*this);
    stopTimeout();
    if (!running())
        return;
    current_ = job_->size();
    response_.member("ch") = static_cast<std::int64_t>(owner_.number());
    if (hooks_.response)
        hooks_.response(owner_);
    else
        std::cerr << "JobRunner::finish(): No response provider!" << std::endl;
}

void JobRunner::fail(const std::string& message) {
    Hold hold(*this);
    stopTimeout();
    if (!running())
        return;
    current_ = job_->size();
    reportError(message);
}

void JobRunner::receive(const std::string& line) {
    std::unique_lock<std::mutex> pending(pendingMutex_);
    pending_.push_back(line);
    for (;;) {
        pending.unlock();
        {
            Hold hold(*this, std::try_to_lock);
            if (hold.owns()) {
                deliverPending();
                return;
            }
        }
        pending.lock();
        // The holder delivers the line when it lets go: it has taken it
        // already, or it is sending and may be waiting for an acknowledgement
        // that this thread has yet to read.
        if (pending_.empty() || sending_ > 0)
            return;
        // Holds end with a notification; a holder outside the runner (its
        // lock() taken directly) is looked at again after a short wait.
        released_.wait_for(pending, std::chrono::milliseconds(10));
    }
}

void JobRunner::notifyReceivers() {
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
    }
    released_.notify_all();
}

void JobRunner::timeout() {
    Hold hold(*this);
    if (!running())
        return;
    Job job = job_;  // keeps the step alive whatever the slot does
    const Step& step = (*job)[current_];
    if (step.timeout)
        guarded(*this, [&] { step.timeout(*this); });
}

void JobRunner::progress(int value) {
    Hold hold(*this);
    if (running() && hooks_.progress)
        hooks_.progress(owner_, value);
}

bool JobRunner::send(const std::string& text) {
    Hold hold(*this);
    if (!running())
        return false;
    if (!hooks_.send) {
        std::cerr << "JobRunner::send(data): No send provider!" << std::endl;
        return running();
    }
    ++sending_;
    notifyReceivers();
    struct Sent {
        std::atomic<int>& sending;
        ~Sent() { --sending; }
    } sent{sending_};
    hooks_.send(owner_, text);
    return running();
}

void JobRunner::startTimeout(int milliseconds) {
    Hold hold(*this);
    if (!running())
        return;
    if (!hooks_.startTimer) {
        std::cerr << "JobRunner::startTimeout(interval): No timeout provider!" << std::endl;
        return;
    }
    hooks_.startTimer(owner_, milliseconds);
}

void JobRunner::stopTimeout() {
    Hold hold(*this);
    if (!running())
        return;
    if (!hooks_.stopTimer) {
        std::cerr << "JobRunner::stopTimeout(): No timeout provider!" << std::endl;
        return;
    }
    hooks_.stopTimer(owner_);
}

// Enter, then action, of the step just made current. The action runs only
// while the job is still on that step.
void JobRunner::enterCurrent() {
    Job job = job_;
    const std::size_t position = current_;
    const Step& step = (*job)[position];
    if (step.enter)
        guarded(*this, [&] { step.enter(*this); });
    if (step.action && job_ == job && current_ == position)
        guarded(*this, [&] { step.action(*this); });
}

void JobRunner::reportError(const std::string& message) {
    if (hooks_.error)
        hooks_.error(owner_, message);
    else
        std::cerr << "JobRunner: No error provider! " << message << std::endl;
}

void JobRunner::deliverPending() {
    if (delivering_)
        return;  // the running delivery loop takes the new lines too
    delivering_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{delivering_};
    for (;;) {
        std::string line;
        {
            std::lock_guard<std::mutex> lock(pendingMutex_);
            if (pending_.empty())
                return;
            line = std::move(pending_.front());
            pending_.pop_front();
        }
        deliver(line);
    }
}

// Lines that arrive while no job runs are dropped.
void JobRunner::deliver(const std::string& line) {
    if (!running())
        return;
    Job job = job_;
    const Step& step = (*job)[current_];
    if (step.receive)
        guarded(*this, [&] { step.receive(*this, line); });
}

}  // namespace jobs
