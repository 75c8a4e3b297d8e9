#include "jobs/JobRunner.h"
#include "common/ErrorLine.h"
#include "jobs/FixedTexts.h"

#include <exception>
#include <stdexcept>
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
        runner.fail(kUnidentifiedFailure);
    }
}

}  // namespace

JobRunner::JobRunner(JobOwner& owner) : owner_(owner) {}

JobRunner::~JobRunner() {
    try {
        Hold hold(mutex_);
        if (running())
            fail("JobRunner: Delete running job");
    } catch (const std::exception& e) {
        common::ErrorLine() << "JobRunner: failure on delete: " << e.what() << std::endl;
    } catch (...) {
        common::ErrorLine() << "JobRunner: failure on delete: " << kUnidentifiedFailure << std::endl;
    }
}

void JobRunner::setHooks(RunnerHooks hooks) {
    Hold hold(mutex_);
    hooks_ = std::move(hooks);
}

bool JobRunner::isRunning() const {
    Hold hold(mutex_);
    return running();
}

bool JobRunner::running() const {
    return job_ && current_ < job_->size();
}

void JobRunner::start(const Job& job, const jsonx::json& command) {
    Hold hold(mutex_);
    if (running())
        throw std::logic_error("JobRunner: Job running");
    ++generation_;
    armedTimer_ = 0;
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
    Hold hold(mutex_);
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
    Hold hold(mutex_);
    stopTimeout();
    if (!running())
        return;
    current_ = job_->size();
    response_.member("ch") = static_cast<std::int64_t>(owner_.number());
    if (hooks_.response)
        hooks_.response(owner_);
    else
        common::ErrorLine() << "JobRunner::finish(): No response provider!" << std::endl;
}

void JobRunner::fail(const std::string& message) {
    Hold hold(mutex_);
    stopTimeout();
    if (!running())
        return;
    current_ = job_->size();
    reportError(message);
}

// Lines that arrive while no job runs are dropped.
void JobRunner::receive(const std::string& line) {
    Hold hold(mutex_);
    if (!running())
        return;
    Job job = job_;  // keeps the step alive whatever the slot does
    const Step& step = (*job)[current_];
    if (step.receive)
        guarded(*this, [&] { step.receive(*this, line); });
}

void JobRunner::timeout() {
    Hold hold(mutex_);
    if (!running())
        return;
    Job job = job_;  // keeps the step alive whatever the slot does
    const Step& step = (*job)[current_];
    if (step.timeout)
        guarded(*this, [&] { step.timeout(*this); });
}

void JobRunner::timeoutOf(std::uint64_t timer) {
    Hold hold(mutex_);
    if (!running() || armedTimer_ == 0 || timer != armedTimer_)
        return;
    armedTimer_ = 0;  // single-shot: it fires once
    timeout();
}

void JobRunner::progress(int value) {
    Hold hold(mutex_);
    if (running() && hooks_.progress)
        hooks_.progress(owner_, value);
}

bool JobRunner::send(const std::string& text) {
    Hold hold(mutex_);
    if (!running())
        return false;
    if (!hooks_.send) {
        common::ErrorLine() << "JobRunner::send(data): No send provider!" << std::endl;
        return running();
    }
    hooks_.send(owner_, text);
    return running();
}

void JobRunner::startTimeout(int milliseconds) {
    Hold hold(mutex_);
    if (!running())
        return;
    if (!hooks_.startTimer) {
        common::ErrorLine() << "JobRunner::startTimeout(interval): No timeout provider!" << std::endl;
        return;
    }
    armedTimer_ = ++timers_;
    hooks_.startTimer(owner_, milliseconds);
}

void JobRunner::stopTimeout() {
    Hold hold(mutex_);
    if (!running())
        return;
    if (!hooks_.stopTimer) {
        common::ErrorLine() << "JobRunner::stopTimeout(): No timeout provider!" << std::endl;
        return;
    }
    ++timers_;
    armedTimer_ = 0;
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
        common::ErrorLine() << "JobRunner: No error provider! " << message << std::endl;
}

}  // namespace jobs
