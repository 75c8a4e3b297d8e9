// The channel timer: one callback per single-shot start, none after a stop,
// and no stop from inside its own callback.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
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

// The thread lives as long as the timer: stopping and starting again arms
// it anew, and the stopped start never fires.
TEST(ChannelTimer, StartStopAndStartAgainFiresOnlyTheLastStart) {
    tcu::ChannelTimer timer;
    Counter stopped;
    Counter last;
    Counter later;
    for (int round = 0; round < 3; ++round) {
        timer.start(3600 * 1000, stopped.callback(), true);
        timer.stop();
        EXPECT_FALSE(timer.isRunning());
    }
    timer.start(5, last.callback(), true);
    EXPECT_TRUE(timer.isRunning());
    ASSERT_TRUE(last.waitFor(1));
    // A single shot is not re-armed: the timer's next round is the next start.
    timer.start(5, later.callback(), true);
    ASSERT_TRUE(later.waitFor(1));
    timer.stop();
    EXPECT_EQ(stopped.count(), 0);
    EXPECT_EQ(last.count(), 1);
    EXPECT_EQ(later.count(), 1);
}

TEST(ChannelTimer, StopWaitsForARunningCallbackAndNoneStartsAfterIt) {
    tcu::ChannelTimer timer;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    int runs = 0;
    timer.start(1, [&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++runs;
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    }, false);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return entered; }));
    }
    auto stopped = std::async(std::launch::async, [&] { timer.stop(); });
    // The callback is held, so the stop cannot have returned.
    EXPECT_EQ(stopped.wait_for(0s), std::future_status::timeout);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    stopped.get();
    int atStop = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        atStop = runs;
    }
    // The repeating timer would fire again within a millisecond; a round of
    // another start shows it has not.
    Counter next;
    timer.start(5, next.callback(), true);
    ASSERT_TRUE(next.waitFor(1));
    timer.stop();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(runs, atStop);
}

TEST(ChannelTimer, StartAndStopFromTheCallbackAreRefusedAndItGoesOn) {
    tcu::ChannelTimer timer;
    std::mutex mutex;
    std::condition_variable changed;
    int runs = 0;
    int refusals = 0;
    timer.start(1, [&] {
        int refused = 0;
        for (const std::function<void()>& call : {std::function<void()>([&] { timer.stop(); }),
                                                 std::function<void()>([&] { timer.start(1, [] {}, true); })}) {
            try {
                call();
            } catch (const std::system_error& e) {
                if (e.code() == std::errc::resource_deadlock_would_occur)
                    ++refused;
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        ++runs;
        refusals += refused;
        changed.notify_all();
    }, false);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return runs >= 3; }));
    }
    EXPECT_TRUE(timer.isRunning());
    timer.stop();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(refusals, 2 * runs);
}

TEST(ChannelTimer, StoppedOrNeverStartedTimersAreDestroyedAtOnce) {
    Counter fired;
    {
        tcu::ChannelTimer never;
    }
    {
        tcu::ChannelTimer timer;
        timer.start(3600 * 1000, fired.callback(), false);
        timer.stop();
    }
    {
        tcu::ChannelTimer timer;
        timer.start(5, fired.callback(), true);
        ASSERT_TRUE(fired.waitFor(1));
    }
    EXPECT_EQ(fired.count(), 1);
}

// The thread cannot join itself; it finishes the round on state of its own.
TEST(ChannelTimer, DestructionFromItsOwnCallbackLeavesTheThreadSafe) {
    auto fired = std::make_shared<Counter>();
    auto timer = std::make_shared<std::unique_ptr<tcu::ChannelTimer>>(std::make_unique<tcu::ChannelTimer>());
    (*timer)->start(1, [timer, fired] {
        timer->reset();
        fired->callback()();
    }, false);
    ASSERT_TRUE(fired->waitFor(1));
    EXPECT_EQ(fired->count(), 1);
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
