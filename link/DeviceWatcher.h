// Tells when serial ports may have come or gone, without polling: a thread
// waits on the system's device notifications and calls back after each
// batch of changes to tty devices, so the receiver lists the ports again.
// While nothing is plugged or unplugged the thread does not run at all.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace RS232 {

class DeviceWatcher {
public:
    // For the real /sys, the kernel's device events (a netlink socket; an
    // inotify watch on /dev where that socket is refused); for any other
    // root (VARNO_SYSFS_ROOT, a tree that the tests and the simulator build)
    // an inotify watch on its class/tty folder. onChange runs on the
    // watcher's thread. Throws std::system_error when nothing can be watched.
    DeviceWatcher(const std::string& sysfsRoot, std::function<void()> onChange);
    // Stops the thread and waits for it; onChange is not running afterwards.
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // What is watched: "netlink", "inotify /dev" or "inotify <root>/class/tty".
    const std::string& source() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One kernel device event as the netlink socket carries it:
// "ACTION@DEVPATH" and NUL-separated KEY=VALUE lines. True when it is a
// tty device being added or removed (what a port listing must look at
// again); false for anything else, malformed messages included.
bool isTtyChange(const char* message, std::size_t size);

}  // namespace RS232
