// A channel's job timer: one timed wait on its own thread per start.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tcu {

class ChannelTimer {
public:
    ChannelTimer() = default;
    ~ChannelTimer();
    ChannelTimer(const ChannelTimer&) = delete;
    ChannelTimer& operator=(const ChannelTimer&) = delete;

    void start(std::int64_t intervalMs, std::function<void()> callback, bool singleShot);
    // Refused with std::errc::resource_deadlock_would_occur from the callback.
    void stop();
    void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
    bool isSingleShot() const { return singleShot_; }
    bool isRunning() const { return running_; }

private:
    void run();
    void refuseFromCallback() const;
    void stopLocked();

    std::int64_t intervalMs_ = 0;
    std::function<void()> callback_;
    std::atomic<bool> singleShot_{true};
    std::atomic<bool> running_{false};
    std::mutex waitLock_;
    std::condition_variable wake_;
    std::thread thread_;
    std::atomic<std::thread::id> timerThread_{};  // the thread inside run(), if any
    std::mutex startLock_;
};

}  // namespace tcu
