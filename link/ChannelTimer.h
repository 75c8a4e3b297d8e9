// A channel's job timer: one thread for the timer's life, which sleeps
// until a start arms it and then waits for the deadline. A stop, or a start
// with a later deadline, does not wake it (it wakes at the deadline it had
// and looks again), so re-arming for every step of a job costs no wake-up;
// once disarmed it sleeps until the next start.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tcu {

class ChannelTimer {
public:
    ChannelTimer();
    ~ChannelTimer();
    ChannelTimer(const ChannelTimer&) = delete;
    ChannelTimer& operator=(const ChannelTimer&) = delete;

    // Arms the timer anew, replacing one that is armed. Both start and stop
    // wait for a callback that is running to return, and once either has
    // returned no callback of the earlier start begins. Both are refused
    // with std::errc::resource_deadlock_would_occur from the callback.
    void start(std::int64_t intervalMs, std::function<void()> callback, bool singleShot);
    void stop();
    void setSingleShot(bool singleShot);
    bool isSingleShot() const;
    bool isRunning() const;

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);
    void refuseFromCallback() const;
    // Under the shared lock: disarms and waits for a running callback.
    void disarm(std::unique_lock<std::mutex>& lock);

    // Shared with the thread, so that a timer destroyed from its own
    // callback leaves the thread something to finish on.
    std::shared_ptr<Shared> shared_;
    std::thread thread_;                          // started by the first start
    std::atomic<std::thread::id> timerThread_{};  // its id, for the refusal
};

}  // namespace tcu
