// A small sysfs tree in a fresh temporary folder, laid out as the kernel lays
// out USB serial ports, for the port listing to read instead of /sys.
#pragma once

#include <string>

namespace linktest {

struct TtyNode {
    std::string tty;                       // entry under class/tty, e.g. "ttyUSB0"
    std::string devName;                   // DEVNAME in uevent; empty: no DEVNAME line
    std::string subsystem = "usb-serial";  // of the device: "usb-serial", "usb", other
    std::string driver = "cp210x";         // empty: no driver link
    std::string manufacturer = "Silicon Labs";  // empty: no file
    std::string product = "CP2102 USB to UART Bridge Controller";
    bool hasDevice = true;                 // false: a virtual terminal
};

class SysfsTree {
public:
    SysfsTree();   // an empty class/tty
    ~SysfsTree();  // removes the folder
    SysfsTree(const SysfsTree&) = delete;
    SysfsTree& operator=(const SysfsTree&) = delete;

    const std::string& root() const { return root_; }
    // Adds the node; returns the folder of its USB device (where
    // manufacturer and product are), empty when it has none.
    std::string add(const TtyNode& node);
    // A CP210x bridge whose device node is the given path below /dev.
    void addCp210x(const std::string& tty, const std::string& devName);
    // Writes a file (creating folders) or makes a folder, relative to root.
    void writeFile(const std::string& relative, const std::string& content);
    void makeFolder(const std::string& relative);
    void symlink(const std::string& target, const std::string& relative);
    void remove(const std::string& relative);

private:
    std::string root_;
    int next_ = 1;
};

// Points the port listing at a tree for the life of the object.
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

}  // namespace linktest
