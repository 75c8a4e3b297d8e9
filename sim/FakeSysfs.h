// A throw-away sysfs tree, laid out as the kernel lays out serial ports
// (class/tty links into the device folders), that the driver's port listing
// reads instead of /sys when VARNO_SYSFS_ROOT points at root(); and a scope
// that points this process's listing at a tree.
#pragma once

#include <map>
#include <string>

namespace sim {

struct TtyEntry {
    std::string ttyName;          // entry under class/tty, e.g. "ttyUSB0"
    std::string devName;          // DEVNAME in uevent, e.g. "pts/3"; empty: no DEVNAME line
    std::string subsystem = "usb-serial";  // "usb-serial", "usb", or another bus ("platform")
    std::string driver = "cp210x";         // empty: no driver link
    std::string manufacturer = "Silicon Labs";  // empty: file missing
    std::string product = "CP2102 USB to UART Bridge Controller";
    bool hasDevice = true;        // false: no device entry (a virtual tty)
    std::string serial;           // the USB device's serial number; empty: file missing
};

class FakeSysfs {
public:
    // Makes a new folder under $TMPDIR (or /tmp) with an empty class/tty.
    FakeSysfs();
    // Removes the whole tree unless keep() was called, also folders a test
    // made unreadable.
    ~FakeSysfs();
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    const std::string& root() const { return root_; }
    // Adds the entry (throws std::invalid_argument for a name that is taken
    // or not a plain name); returns the folder of its USB device (where
    // manufacturer and product are) relative to root(), empty when it has
    // none. An entry appears whole (its class/tty link is made last) and
    // goes whole (the link goes first), as the kernel's entries do: a
    // watcher of class/tty never sees half of one.
    std::string add(const TtyEntry& entry);
    // A CP210x entry named ttyName whose device node is devicePath
    // ("/dev/pts/3" and "pts/3" both give DEVNAME "pts/3"), with the USB
    // serial number serial (none when empty).
    void addCp210x(const std::string& ttyName, const std::string& devicePath, const std::string& serial = {});
    // Removes the entry and all its device folders.
    void remove(const std::string& ttyName);
    bool contains(const std::string& ttyName) const;
    // The folder that class/tty/<ttyName>/device resolves to (empty if none).
    std::string deviceFolder(const std::string& ttyName) const;
    void keep() { keep_ = true; }

    // For trees a listing must cope with: each path is relative to root(),
    // and folders on the way are made.
    void writeFile(const std::string& relative, const std::string& content);
    void makeFolder(const std::string& relative);
    void symlink(const std::string& target, const std::string& relative);
    void removePath(const std::string& relative);

private:
    struct Placed {
        std::string device;  // the device folder, empty for a virtual tty
        std::string top;     // the folder that holds all of the entry's folders
    };

    std::string root_;
    int next_ = 1;
    std::map<std::string, Placed> entries_;  // tty name -> where it lives, relative to root_
    bool keep_ = false;
};

// Points this process's port listing at a tree for the life of the object
// (VARNO_SYSFS_ROOT, restored afterwards).
class SysfsRootScope {
public:
    explicit SysfsRootScope(const std::string& root);
    ~SysfsRootScope();
    SysfsRootScope(const SysfsRootScope&) = delete;
    SysfsRootScope& operator=(const SysfsRootScope&) = delete;

private:
    bool had_ = false;
    std::string previous_;
};

}  // namespace sim
