// The channel timer: one callback per single-shot start, none after a stop,
// and no stop from inside its own callback.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>

#include "link/ChannelTimer.h"

namespace {

using namespace std::chrono_literals;

// Counts callback runs; tests wait on it with a bound.
class Counter {
public:
    std::function<void()> callback() {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
            changed_.notify_all();
        };
    }
    bool waitFor(int n, std::chrono::milliseconds bound = 10s) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return count_ >= n; });
    }
    int count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

TEST(ChannelTimer, SingleShotFiresOnceAndEnds) {
    tcu::ChannelTimer timer;
    Counter fired;
    timer.start(5, fired.callback(), true);
    ASSERT_TRUE(fired.waitFor(1));
    timer.stop();  // joins the thread, which has ended after its one round
    EXPECT_EQ(fired.count(), 1);
    EXPECT_FALSE(timer.isRunning());
}

TEST(ChannelTimer, RepeatingTimerFiresUntilStopped) {
    tcu::ChannelTimer timer;
    Counter fired;
    timer.start(1, fired.callback(), false);
    ASSERT_TRUE(fired.waitFor(3));
    EXPECT_TRUE(timer.isRunning());
    timer.stop();
    const int atStop = fired.count();
    EXPECT_FALSE(timer.isRunning());
    // Stopped means joined: nothing can run after stop returned.
    timer.stop();
    EXPECT_EQ(fired.count(), atStop);
}

TEST(ChannelTimer, StopBeforeTheDeadlineCancelsTheCallback) {
    tcu::ChannelTimer timer;
    Counter fired;
    // An hour: the test ends only because stop wakes the waiting thread.
    timer.start(3600 * 1000, fired.callback(), true);
    EXPECT_TRUE(timer.isRunning());
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(fired.count(), 0);
}

TEST(ChannelTimer, StartReplacesARunningTimer) {
    tcu::ChannelTimer timer;
    Counter first;
    Counter second;
    timer.start(3600 * 1000, first.callback(), true);
    timer.start(5, second.callback(), true);
    ASSERT_TRUE(second.waitFor(1));
    timer.stop();
    EXPECT_EQ(first.count(), 0);
    // And it can be started again after firing.
    timer.start(5, second.callback(), true);
    ASSERT_TRUE(second.waitFor(2));
}

TEST(ChannelTimer, StopFromTheCallbackIsRefused) {
    tcu::ChannelTimer timer;
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    std::error_code refusal;
    timer.start(5, [&] {
        std::error_code code;
        try {
            timer.stop();
        } catch (const std::system_error& e) {
            code = e.code();
        }
        std::lock_guard<std::mutex> lock(mutex);
        refusal = code;
        ran = true;
        done.notify_all();
    }, true);
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, 10s, [&] { return ran; }));
    EXPECT_EQ(refusal, std::errc::resource_deadlock_would_occur);
    lock.unlock();
    timer.stop();
}

TEST(ChannelTimer, EmptyCallbackIsRefusedAtStart) {
    tcu::ChannelTimer timer;
    EXPECT_THROW(timer.start(5, std::function<void()>(), true), std::bad_function_call);
    EXPECT_FALSE(timer.isRunning());
}

TEST(ChannelTimer, DestructionStopsAWaitingTimer) {
    Counter fired;
    {
        tcu::ChannelTimer timer;
        timer.start(3600 * 1000, fired.callback(), true);
    }
    EXPECT_EQ(fired.count(), 0);
}

}  // namespace
