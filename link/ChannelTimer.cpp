#include "link/ChannelTimer.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <system_error>
#include <utility>

namespace tcu {

ChannelTimer::~ChannelTimer() {
    if (std::this_thread::get_id() == timerThread_.load()) {
        // Destroyed from its own callback: the thread cannot join itself.
        std::cerr << "ChannelTimer: destroyed from its own callback" << std::endl;
        running_ = false;
        if (thread_.joinable())
            thread_.detach();
        return;
    }
    stop();
}

void ChannelTimer::start(std::int64_t intervalMs, std::function<void()> callback, bool singleShot) {
    if (!callback)
        throw std::bad_function_call();
    refuseFromCallback();
    std::lock_guard<std::mutex> start(startLock_);
    stopLocked();
    intervalMs_ = intervalMs;
    callback_ = std::move(callback);
    singleShot_ = singleShot;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void ChannelTimer::stop() {
    refuseFromCallback();
    std::lock_guard<std::mutex> start(startLock_);
    stopLocked();
}

// Joining the timer thread from itself would deadlock.
void ChannelTimer::refuseFromCallback() const {
    if (std::this_thread::get_id() == timerThread_.load())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "ChannelTimer: stop from its own callback");
}

void ChannelTimer::stopLocked() {
    {
        std::lock_guard<std::mutex> wait(waitLock_);
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ChannelTimer::run() {
    timerThread_ = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(waitLock_);
    while (running_) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs_);
        // Spurious wake-ups are waited through; only the deadline or a stop ends the wait.
        if (wake_.wait_until(lock, deadline, [this] { return !running_; }))
            break;
        try {
            callback_();
        } catch (const std::exception& e) {
            std::cerr << "ChannelTimer: callback failed: " << e.what() << std::endl;
        } catch (...) {
            std::cerr << "ChannelTimer: callback failed" << std::endl;
        }
        if (singleShot_)
            running_ = false;
    }
    lock.unlock();
    timerThread_ = std::thread::id();
}

}  // namespace tcu
