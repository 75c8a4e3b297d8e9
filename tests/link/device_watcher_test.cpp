// The device watcher: it calls back when a tty entry comes or goes in the
// watched tree, stops promptly, and reads kernel events by their subsystem
// and action only.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "link/DeviceWatcher.h"
#include "tests/link/SysfsTree.h"

using namespace std::chrono_literals;

namespace {

// Counts the watcher's calls; waits for the next one with a bound.
class Calls {
public:
    std::function<void()> callback() {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
            changed_.notify_all();
        };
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
};

}  // namespace

TEST(DeviceWatcher, SeesTtyEntriesComeAndGo) {
    linktest::SysfsTree tree;
    Calls calls;
    RS232::DeviceWatcher watcher(tree.root(), calls.callback());
    EXPECT_EQ(watcher.source(), "inotify " + tree.root() + "/class/tty");
    tree.addCp210x("ttyUSB0", "pts/5");
    ASSERT_TRUE(calls.waitPast(0)) << "plugged in";
    const int afterAdd = calls.count();
    tree.remove("class/tty/ttyUSB0");
    EXPECT_TRUE(calls.waitPast(afterAdd)) << "unplugged";
    // An entry renamed into the folder (how a whole entry appears) counts too.
    const int afterRemove = calls.count();
    tree.makeFolder("class/staged");
    std::filesystem::rename(tree.root() + "/class/staged", tree.root() + "/class/tty/ttyUSB1");
    EXPECT_TRUE(calls.waitPast(afterRemove)) << "moved in";
}

TEST(DeviceWatcher, ChangesOutsideTheTtyFolderAreNotCalledBack) {
    linktest::SysfsTree tree;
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
    linktest::SysfsTree tree;
    Calls calls;
    const auto start = std::chrono::steady_clock::now();
    { RS232::DeviceWatcher watcher(tree.root(), calls.callback()); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_THROW(RS232::DeviceWatcher(tree.root() + "/nowhere", calls.callback()), std::system_error);
}

TEST(DeviceWatcher, TheRealTreeIsWatchedThroughTheKernelOrDev) {
    Calls calls;
    RS232::DeviceWatcher watcher("/sys", calls.callback());
    EXPECT_TRUE(watcher.source() == "netlink" || watcher.source() == "inotify /dev") << watcher.source();
}

TEST(DeviceWatcher, KernelEventsCountForTtysBeingAddedOrRemoved) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string message;
        bool change;
    } cases[] = {
        {"tty added", "add@/devices/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0\0ACTION=add\0DEVPATH=/x\0SUBSYSTEM=tty\0"
                      "DEVNAME=ttyUSB0\0SEQNUM=7\0"s,
         true},
        {"tty removed", "remove@/x\0ACTION=remove\0SUBSYSTEM=tty\0"s, true},
        {"no trailing NUL", "remove@/x\0ACTION=remove\0SUBSYSTEM=tty"s, true},
        {"tty changed", "change@/x\0ACTION=change\0SUBSYSTEM=tty\0"s, false},
        {"usb device added", "add@/x\0ACTION=add\0SUBSYSTEM=usb\0DEVTYPE=usb_device\0"s, false},
        {"usb-serial added", "add@/x\0ACTION=add\0SUBSYSTEM=usb-serial\0"s, false},
        {"bind", "bind@/x\0ACTION=bind\0SUBSYSTEM=tty\0"s, false},
        {"no header", "ACTION=add\0SUBSYSTEM=tty\0"s, false},
        {"udev's own", "libudev\0\xfe\xed\xca\xfe"s, false},
        {"empty", ""s, false},
        {"no NUL at all", "add@/x ACTION=add SUBSYSTEM=tty"s, false},
        {"subsystem prefix only", "add@/x\0ACTION=add\0SUBSYSTEM=ttyX\0"s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RS232::isTtyChange(c.message.data(), c.message.size()), c.change) << c.name;
}
