// The device watcher: it calls back when a tty entry comes or goes in the
// watched tree, not for other changes, and stops promptly.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "port/DeviceWatcher.h"
#include "sim/FakeSysfs.h"

using namespace std::chrono_literals;

namespace {

// Counts the watcher's calls; waits for the next one with a bound.
class Calls {
public:
    std::function<void(bool)> callback() {
        return [this](bool removed) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
            removals_ += removed ? 1 : 0;
            changed_.notify_all();
        };
    }
    int removals() {
        std::lock_guard<std::mutex> lock(mutex_);
        return removals_;
    }
    // True when the count went past seen within bound.
    bool waitPast(int seen, std::chrono::milliseconds bound = 2s) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return count_ > seen; });
    }
    int count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
    int removals_ = 0;
};

}  // namespace

TEST(DeviceWatcher, SeesTtyEntriesComeAndGo) {
    sim::FakeSysfs tree;
    Calls calls;
    RS232::DeviceWatcher watcher(tree.root(), calls.callback());
    EXPECT_EQ(watcher.source(), tree.root() + "/class/tty");
    tree.addCp210x("ttyUSB0", "pts/5");
    ASSERT_TRUE(calls.waitPast(0)) << "plugged in";
    EXPECT_EQ(calls.removals(), 0) << "nothing went";
    const int afterAdd = calls.count();
    tree.removePath("class/tty/ttyUSB0");
    EXPECT_TRUE(calls.waitPast(afterAdd)) << "unplugged";
    EXPECT_EQ(calls.removals(), 1) << "an entry went";
    // An entry renamed into the folder (how a whole entry appears) counts too.
    const int afterRemove = calls.count();
    tree.makeFolder("class/staged");
    std::filesystem::rename(tree.root() + "/class/staged", tree.root() + "/class/tty/ttyUSB1");
    EXPECT_TRUE(calls.waitPast(afterRemove)) << "moved in";
}

TEST(DeviceWatcher, ChangesOutsideTheTtyFolderAreNotCalledBack) {
    sim::FakeSysfs tree;
    tree.addCp210x("ttyUSB0", "pts/5");
    Calls calls;
    RS232::DeviceWatcher watcher(tree.root(), calls.callback());
    // Inside an entry and elsewhere in the tree: no tty comes or goes.
    tree.writeFile("class/tty/ttyUSB0/power", "on\n");
    tree.writeFile("devices/other/serial", "X\n");
    // A change that does count, to know the watcher has read past the others.
    tree.addCp210x("ttyUSB1", "pts/6");
    ASSERT_TRUE(calls.waitPast(0));
    EXPECT_EQ(calls.count(), 1);
}

TEST(DeviceWatcher, StopsWhileWaitingAndRefusesAMissingTree) {
    sim::FakeSysfs tree;
    Calls calls;
    const auto start = std::chrono::steady_clock::now();
    { RS232::DeviceWatcher watcher(tree.root(), calls.callback()); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_THROW(RS232::DeviceWatcher(tree.root() + "/nowhere", calls.callback()), std::system_error);
}

TEST(DeviceWatcher, TheRealTreeIsWatchedAtDev) {
    Calls calls;
    RS232::DeviceWatcher watcher("/sys", calls.callback());
    EXPECT_EQ(watcher.source(), "/dev");
}
