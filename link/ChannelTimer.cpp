#include "link/ChannelTimer.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <system_error>
#include <utility>

#include "common/ErrorLine.h"

namespace tcu {

struct ChannelTimer::Shared {
    std::mutex lock;
    std::condition_variable changed;       // the thread waits on it
    std::condition_variable callbackDone;  // start and stop wait on it
    bool armed = false;
    bool quit = false;
    bool inCallback = false;
    bool singleShot = true;
    std::uint64_t round = 0;  // one more with every start and stop
    std::chrono::milliseconds interval{0};
    std::chrono::steady_clock::time_point deadline;
    std::function<void()> callback;
    // What the thread waits for: an arming (when not armed as it went to
    // sleep) or this moment. A stop, and a start whose deadline is not
    // earlier, need not wake it: it wakes by itself and looks again. Timers
    // are re-armed with every step of a job, so this saves a wake-up each.
    bool waitingForArm = true;
    std::chrono::steady_clock::time_point waitingUntil;
};

ChannelTimer::ChannelTimer() : shared_(std::make_shared<Shared>()) {}

ChannelTimer::~ChannelTimer() {
    std::unique_lock<std::mutex> lock(shared_->lock);
    shared_->armed = false;
    shared_->quit = true;
    ++shared_->round;
    shared_->changed.notify_all();
    if (std::this_thread::get_id() == timerThread_.load()) {
        // Destroyed from its own callback: the thread cannot join itself; it
        // ends on the shared state when the callback returns.
        common::ErrorLine() << "ChannelTimer: destroyed from its own callback" << std::endl;
        lock.unlock();
        thread_.detach();
        return;
    }
    lock.unlock();
    if (thread_.joinable())
        thread_.join();
}

void ChannelTimer::start(std::int64_t intervalMs, std::function<void()> callback, bool singleShot) {
    if (!callback)
        throw std::bad_function_call();
    refuseFromCallback();
    std::unique_lock<std::mutex> lock(shared_->lock);
    disarm(lock);
    shared_->interval = std::chrono::milliseconds(intervalMs);
    shared_->deadline = std::chrono::steady_clock::now() + shared_->interval;
    shared_->callback = std::move(callback);
    shared_->singleShot = singleShot;
    shared_->armed = true;
    if (!thread_.joinable()) {
        thread_ = std::thread(run, shared_);
        timerThread_ = thread_.get_id();
    }
    if (shared_->waitingForArm || shared_->deadline < shared_->waitingUntil)
        shared_->changed.notify_all();
}

void ChannelTimer::stop() {
    refuseFromCallback();
    std::unique_lock<std::mutex> lock(shared_->lock);
    disarm(lock);
}

void ChannelTimer::setSingleShot(bool singleShot) {
    std::lock_guard<std::mutex> lock(shared_->lock);
    shared_->singleShot = singleShot;
}

bool ChannelTimer::isSingleShot() const {
    std::lock_guard<std::mutex> lock(shared_->lock);
    return shared_->singleShot;
}

bool ChannelTimer::isRunning() const {
    std::lock_guard<std::mutex> lock(shared_->lock);
    return shared_->armed;
}

// Waiting in the timer thread for its own callback to end would deadlock.
void ChannelTimer::refuseFromCallback() const {
    if (std::this_thread::get_id() == timerThread_.load())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "ChannelTimer: stop from its own callback");
}

void ChannelTimer::disarm(std::unique_lock<std::mutex>& lock) {
    shared_->armed = false;
    ++shared_->round;
    shared_->callbackDone.wait(lock, [this] { return !shared_->inCallback; });
}

void ChannelTimer::run(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    std::unique_lock<std::mutex> lock(s.lock);
    while (!s.quit) {
        if (!s.armed) {
            s.waitingForArm = true;
            s.changed.wait(lock, [&] { return s.quit || s.armed; });
            continue;
        }
        if (std::chrono::steady_clock::now() < s.deadline) {
            // Woken early (an earlier start, or spuriously): look again.
            s.waitingForArm = false;
            s.waitingUntil = s.deadline;
            s.changed.wait_until(lock, s.deadline);
            continue;
        }
        const std::uint64_t round = s.round;
        s.inCallback = true;
        lock.unlock();
        // The callback is called in place: start and stop, which alone
        // replace it, wait until inCallback is false again.
        try {
            s.callback();
        } catch (const std::exception& e) {
            common::ErrorLine() << "ChannelTimer: callback failed: " << e.what() << std::endl;
        } catch (...) {
            common::ErrorLine() << "ChannelTimer: callback failed" << std::endl;
        }
        lock.lock();
        s.inCallback = false;
        if (round == s.round && s.armed) {
            if (s.singleShot)
                s.armed = false;
            else
                s.deadline = std::chrono::steady_clock::now() + s.interval;
        }
        s.callbackDone.notify_all();
    }
}

}  // namespace tcu
