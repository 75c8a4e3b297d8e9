#include "sim/FakeSysfs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace sim {

namespace {

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("FakeSysfs: cannot write " + path.string());
}

// Links are relative, as in the real sysfs, so the tree can be looked at
// (and moved) as a whole.
void relativeLink(const fs::path& target, const fs::path& where) {
    fs::create_symlink(fs::relative(target, where.parent_path()), where);
}

bool safeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool isUsb(const std::string& subsystem) { return subsystem == "usb-serial" || subsystem == "usb"; }

}  // namespace

FakeSysfs::FakeSysfs() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varno-sysfs-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error(std::string("FakeSysfs: mkdtemp: ") + std::strerror(errno));
    // Canonical from the start, so relative links and the driver's realpath agree.
    root_ = fs::canonical(pattern).string();
    fs::create_directories(fs::path(root_) / "class" / "tty");
    fs::create_directories(fs::path(root_) / "bus" / "usb" / "drivers");
    fs::create_directories(fs::path(root_) / "bus" / "usb-serial" / "drivers");
}

FakeSysfs::~FakeSysfs() {
    if (keep_) return;
    std::error_code ignored;
    // Folders a test made unreadable must be readable again to be removed.
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

// devices/usbN/N-1            the USB device: manufacturer, product
//   N-1:1.0                   its interface (subsystem usb)
//     ttyUSBx                 the usb-serial port (subsystem usb-serial)
//       tty/ttyUSBx           the tty: uevent, device -> ../..
// class/tty/ttyUSBx -> the tty folder. A device of subsystem "usb" is the
// interface itself (as for cdc_acm); one of another bus sits under
// devices/platform, and a virtual tty under devices/virtual/tty.
std::string FakeSysfs::add(const TtyEntry& e) {
    if (!safeName(e.ttyName)) throw std::invalid_argument("FakeSysfs: bad tty name \"" + e.ttyName + "\"");
    const fs::path root(root_);
    const fs::path cls = root / "class" / "tty" / e.ttyName;
    if (fs::exists(fs::symlink_status(cls)) || entries_.count(e.ttyName) > 0)
        throw std::invalid_argument("FakeSysfs: " + e.ttyName + " exists");
    const int n = next_++;
    const std::string number = std::to_string(n);
    const std::string usbDevice = "devices/usb" + number + "/" + number + "-1";
    const std::string interface = usbDevice + "/" + number + "-1:1.0";
    Placed placed;
    std::string ttyFolder;
    if (!e.hasDevice) {
        ttyFolder = "devices/virtual/tty/" + e.ttyName;
        placed.top = ttyFolder;
    } else if (isUsb(e.subsystem)) {
        placed.device = e.subsystem == "usb-serial" ? interface + "/" + e.ttyName : interface;
        placed.top = "devices/usb" + number;
    } else {
        placed.device = "devices/platform/serial" + number;
        placed.top = placed.device;
    }
    if (e.hasDevice) ttyFolder = placed.device + "/tty/" + e.ttyName;

    fs::create_directories(root / ttyFolder);
    writeText(root / ttyFolder / "uevent", "MAJOR=188\nMINOR=" + std::to_string(n - 1) + "\n" +
                                               (e.devName.empty() ? std::string() : "DEVNAME=" + e.devName + "\n"));
    entries_[e.ttyName] = placed;
    if (!e.hasDevice) {
        relativeLink(root / ttyFolder, cls);
        return {};
    }

    const fs::path device = root / placed.device;
    relativeLink(device, root / ttyFolder / "device");
    const fs::path bus = root / "bus" / (e.subsystem.empty() ? std::string("none") : e.subsystem);
    fs::create_directories(bus / "drivers");
    relativeLink(bus, device / "subsystem");
    if (!e.driver.empty()) {
        fs::create_directories(bus / "drivers" / e.driver);
        relativeLink(bus / "drivers" / e.driver, device / "driver");
    }
    if (isUsb(e.subsystem)) {
        if (!e.manufacturer.empty()) writeText(root / usbDevice / "manufacturer", e.manufacturer + "\n");
        if (!e.product.empty()) writeText(root / usbDevice / "product", e.product + "\n");
        if (!e.serial.empty()) writeText(root / usbDevice / "serial", e.serial + "\n");
    }
    // Last: the entry is listed once it is whole.
    relativeLink(root / ttyFolder, cls);
    return isUsb(e.subsystem) ? usbDevice : std::string();
}

void FakeSysfs::addCp210x(const std::string& ttyName, const std::string& devicePath, const std::string& serial) {
    TtyEntry e;
    e.ttyName = ttyName;
    e.serial = serial;
    const std::string dev = "/dev/";
    e.devName = devicePath.compare(0, dev.size(), dev) == 0 ? devicePath.substr(dev.size()) : devicePath;
    add(e);
}

void FakeSysfs::remove(const std::string& ttyName) {
    if (!safeName(ttyName)) return;
    std::error_code ec;
    // The link first, in one step: the entry is gone before it is taken apart.
    fs::remove(fs::path(root_) / "class" / "tty" / ttyName, ec);
    auto it = entries_.find(ttyName);
    if (it == entries_.end()) return;
    fs::remove_all(fs::path(root_) / it->second.top, ec);
    entries_.erase(it);
}

bool FakeSysfs::contains(const std::string& ttyName) const {
    return safeName(ttyName) && fs::exists(fs::symlink_status(fs::path(root_) / "class" / "tty" / ttyName));
}

std::string FakeSysfs::deviceFolder(const std::string& ttyName) const {
    auto it = entries_.find(ttyName);
    if (it == entries_.end() || it->second.device.empty()) return {};
    return (fs::path(root_) / it->second.device).string();
}

void FakeSysfs::writeFile(const std::string& relative, const std::string& content) {
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    writeText(path, content);
}

void FakeSysfs::makeFolder(const std::string& relative) { fs::create_directories(fs::path(root_) / relative); }

void FakeSysfs::symlink(const std::string& target, const std::string& relative) {
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    fs::create_symlink(target, path);
}

void FakeSysfs::removePath(const std::string& relative) { fs::remove_all(fs::path(root_) / relative); }

SysfsRootScope::SysfsRootScope(const std::string& root) {
    if (const char* old = std::getenv("VARNO_SYSFS_ROOT")) {
        had_ = true;
        previous_ = old;
    }
    ::setenv("VARNO_SYSFS_ROOT", root.c_str(), 1);
}

SysfsRootScope::~SysfsRootScope() {
    if (had_)
        ::setenv("VARNO_SYSFS_ROOT", previous_.c_str(), 1);
    else
        ::unsetenv("VARNO_SYSFS_ROOT");
}

}  // namespace sim
