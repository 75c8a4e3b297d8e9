/*
 * Builds a tree of real folders, files and symbolic links under a fresh temporary folder, and can
 * point VARNO_SYSFS_ROOT at it. Each added node gets its own number, then its folders, its uevent
 * file, its class/tty link and, if it has a device, the links from tty to device and from device
 * to bus and driver. The links hold absolute targets below the root, so they resolve only while
 * the tree stays where it was made.
 */
#include "tests/link/SysfsTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace linktest {

SysfsTree::SysfsTree() {
    std::string pattern = (fs::temp_directory_path() / "varno-sysfs-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
    fs::create_directories(root_ + "/class/tty");
    fs::create_directories(root_ + "/bus/usb/drivers");
    fs::create_directories(root_ + "/bus/usb-serial/drivers");
}

SysfsTree::~SysfsTree() {
    std::error_code ignored;
    // Folders a test made unreadable must be readable again to be removed.
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // The mode is restored before the iterator steps into the folder, so its contents can be
        // walked too. is_directory follows links, hence the second test: a link's target is not
        // changed through the link.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

void SysfsTree::writeFile(const std::string& relative, const std::string& content) {
    // The path must not begin with a slash: joining an absolute path would discard the root.
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void SysfsTree::makeFolder(const std::string& relative) {
    fs::create_directories(fs::path(root_) / relative);
}

void SysfsTree::symlink(const std::string& target, const std::string& relative) {
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    // Throws if the name already exists, so adding the same tty twice fails at its class/tty link.
    fs::create_symlink(target, path);
}

void SysfsTree::remove(const std::string& relative) {
    fs::remove_all(fs::path(root_) / relative);
}

// devices/usbN/N-1            the USB device: manufacturer, product
//   N-1:1.0                   its interface (subsystem usb)
//     ttyUSBx                 the usb-serial port (subsystem usb-serial)
//       tty/ttyUSBx           the tty: uevent, device -> ../..
// A device of subsystem "usb" is the interface itself (as for cdc_acm).
std::string SysfsTree::add(const TtyNode& node) {
    // The number keeps device folders apart: a first node ttyUSB0 with the default subsystem lands
    // in devices/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0. Nodes without a device use up a number as
    // well.
    const int n = next_++;
    const std::string usbDevice = "devices/usb" + std::to_string(n) + "/" + std::to_string(n) + "-1";
    const std::string interface = usbDevice + "/" + std::to_string(n) + "-1:1.0";
    std::string device;
    std::string ttyFolder;
    if (!node.hasDevice) {
        ttyFolder = "devices/virtual/tty/" + node.tty;
    } else if (node.subsystem == "usb-serial") {
        device = interface + "/" + node.tty;
        ttyFolder = device + "/tty/" + node.tty;
    } else if (node.subsystem == "usb") {
        device = interface;
        ttyFolder = device + "/tty/" + node.tty;
    } else {
        device = "devices/platform/serial" + std::to_string(n);
        ttyFolder = device + "/tty/" + node.tty;
    }
    makeFolder(ttyFolder);
    writeFile(ttyFolder + "/uevent", "MAJOR=188\nMINOR=0\n" + (node.devName.empty() ? std::string() : "DEVNAME=" + node.devName + "\n"));
    symlink(fs::path(root_) / ttyFolder, "class/tty/" + node.tty);
    if (!node.hasDevice)
        return {};

    symlink(fs::path(root_) / device, ttyFolder + "/device");
    // Any other subsystem name is filed under the platform bus, matching the devices/platform
    // folder chosen above.
    const std::string bus = node.subsystem == "usb-serial" || node.subsystem == "usb" ? node.subsystem : "platform";
    // The constructor makes only the two USB buses, so the platform bus first appears here.
    makeFolder("bus/" + bus + "/drivers");
    symlink(fs::path(root_) / "bus" / bus, device + "/subsystem");
    if (!node.driver.empty()) {
        makeFolder("bus/" + bus + "/drivers/" + node.driver);
        symlink(fs::path(root_) / "bus" / bus / "drivers" / node.driver, device + "/driver");
    }
    if (node.subsystem != "usb-serial" && node.subsystem != "usb")
        return {};
    makeFolder(usbDevice);
    if (!node.manufacturer.empty())
        writeFile(usbDevice + "/manufacturer", node.manufacturer + "\n");
    if (!node.product.empty())
        writeFile(usbDevice + "/product", node.product + "\n");
    return usbDevice;
}

void SysfsTree::addCp210x(const std::string& tty, const std::string& devName) {
    TtyNode node;
    node.tty = tty;
    node.devName = devName;
    add(node);
}

SysfsRootScope::SysfsRootScope(const std::string& root) {
    if (const char* old = std::getenv("VARNO_SYSFS_ROOT")) {
        had_ = true;
        // Copied, because the setenv below may invalidate the pointer getenv returned.
        previous_ = old;
    }
    ::setenv("VARNO_SYSFS_ROOT", root.c_str(), 1);
}

SysfsRootScope::~SysfsRootScope() {
    // The flag tells a variable that was unset from one set to empty text. Nested scopes must end
    // in reverse order for the first value to come back.
    if (had_)
        ::setenv("VARNO_SYSFS_ROOT", previous_.c_str(), 1);
    else
        ::unsetenv("VARNO_SYSFS_ROOT");
}

}  // namespace linktest
