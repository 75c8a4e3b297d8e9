// A throw-away sysfs tree (class/tty/... and the USB device folders) that the
// driver reads instead of /sys when VARNO_SYSFS_ROOT points at root().
#pragma once

#include <map>
#include <string>

namespace sim {

struct TtyEntry {
    std::string ttyName;          // entry under class/tty, e.g. "ttyUSB0"
    std::string devName;          // DEVNAME in uevent, e.g. "pts/3"; empty: no DEVNAME line
    std::string subsystem = "usb-serial";  // "usb-serial", "usb" or anything else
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
    // Removes the whole tree unless keep() was called.
    ~FakeSysfs();
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    const std::string& root() const { return root_; }
    // An entry appears whole (it is built aside and moved into class/tty),
    // and goes whole, as the kernel's entries do: a watcher of class/tty
    // never sees half of one.
    void add(const TtyEntry& entry);
    // A CP210x entry named ttyName whose device node is devicePath
    // ("/dev/pts/3" gives DEVNAME "pts/3"), with the USB serial number
    // serial (none when empty).
    void addCp210x(const std::string& ttyName, const std::string& devicePath, const std::string& serial = {});
    void remove(const std::string& ttyName);
    bool contains(const std::string& ttyName) const;
    // The folder that class/tty/<ttyName>/device resolves to (empty if none).
    std::string deviceFolder(const std::string& ttyName) const;
    void keep() { keep_ = true; }

private:
    std::string root_;
    int next_ = 0;
    std::map<std::string, std::string> usbDevices_;  // tty name -> its USB device folder
    std::map<std::string, std::string> devices_;     // tty name -> its device folder
    bool keep_ = false;
};

}  // namespace sim
