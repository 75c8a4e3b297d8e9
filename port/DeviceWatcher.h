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
    // For the real /sys, an inotify watch on /dev: device nodes come and go
    // with their devices, and udev's change of a new node's owner and mode
    // (after which the port can be opened) is seen too. For any other root
    // (VARNO_SYSFS_ROOT, a tree that the tests and the simulator build) an
    // inotify watch on its class/tty folder. onChange runs on the watcher's
    // thread; removed says that an entry went in the batch (or that events
    // were lost), so that a device unplugged and plugged back between two
    // listings is not taken for one that stayed. Throws std::system_error
    // when nothing can be watched.
    DeviceWatcher(const std::string& sysfsRoot, std::function<void(bool removed)> onChange);
    // Stops the thread and waits for it; onChange is not running afterwards.
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // What is watched: "/dev" or "<root>/class/tty".
    const std::string& source() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace RS232
