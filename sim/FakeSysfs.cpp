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

void writeFile(const fs::path& path, const std::string& text) {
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

}  // namespace

FakeSysfs::FakeSysfs() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varno-sysfs-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error(std::string("FakeSysfs: mkdtemp: ") + std::strerror(errno));
    // Canonical from the start, so relative links and the driver's realpath agree.
    root_ = fs::canonical(pattern).string();
    fs::create_directories(fs::path(root_) / "class" / "tty");
    fs::create_directories(fs::path(root_) / "bus");
}

FakeSysfs::~FakeSysfs() {
    if (keep_) return;
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void FakeSysfs::add(const TtyEntry& e) {
    if (!safeName(e.ttyName)) throw std::invalid_argument("FakeSysfs: bad tty name \"" + e.ttyName + "\"");
    const fs::path root(root_);
    const fs::path cls = root / "class" / "tty" / e.ttyName;
    if (fs::exists(fs::symlink_status(cls))) throw std::invalid_argument("FakeSysfs: " + e.ttyName + " exists");
    // Built at the same depth as class/tty, so its relative links hold after the move.
    const fs::path staged = root / "class" / ".new" / e.ttyName;
    fs::remove_all(staged);
    fs::create_directories(staged);
    std::string uevent = "MAJOR=188\nMINOR=" + std::to_string(next_) + "\n";
    if (!e.devName.empty()) uevent += "DEVNAME=" + e.devName + "\n";
    writeFile(staged / "uevent", uevent);
    const int n = ++next_;
    if (e.hasDevice) {
        // devices/pci0000:00/0000:00:14.0/usb1/1-<n>/1-<n>:1.0[/<tty>]
        const std::string port = "1-" + std::to_string(n);
        const fs::path usbDevice = root / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / port;
        const fs::path iface = usbDevice / (port + ":1.0");
        // A usb-serial port has its own folder below the interface; for a "usb"
        // device (or anything else) the interface is the device.
        const fs::path device = e.subsystem == "usb-serial" ? iface / e.ttyName : iface;
        fs::create_directories(device);
        if (!e.manufacturer.empty()) writeFile(usbDevice / "manufacturer", e.manufacturer + "\n");
        if (!e.product.empty()) writeFile(usbDevice / "product", e.product + "\n");
        if (!e.serial.empty()) writeFile(usbDevice / "serial", e.serial + "\n");

        const fs::path bus = root / "bus" / (e.subsystem.empty() ? std::string("none") : e.subsystem);
        fs::create_directories(bus / "drivers");
        relativeLink(bus, device / "subsystem");
        if (!e.driver.empty()) {
            fs::create_directories(bus / "drivers" / e.driver);
            relativeLink(bus / "drivers" / e.driver, device / "driver");
        }
        fs::create_symlink(fs::relative(device, cls), staged / "device");
        devices_[e.ttyName] = device.string();
        usbDevices_[e.ttyName] = usbDevice.string();
    }
    fs::rename(staged, cls);
}

void FakeSysfs::addCp210x(const std::string& ttyName, const std::string& devicePath, const std::string& serial) {
    TtyEntry e;
    e.ttyName = ttyName;
    const std::string dev = "/dev/";
    e.devName = devicePath.compare(0, dev.size(), dev) == 0 ? devicePath.substr(dev.size()) : devicePath;
    e.serial = serial;
    add(e);
}

void FakeSysfs::remove(const std::string& ttyName) {
    if (!safeName(ttyName)) return;
    std::error_code ec;
    // Moved out of class/tty in one step, then taken apart.
    const fs::path cls = fs::path(root_) / "class" / "tty" / ttyName;
    const fs::path gone = fs::path(root_) / "class" / ".gone" / ttyName;
    fs::create_directories(gone.parent_path(), ec);
    fs::remove_all(gone, ec);
    fs::rename(cls, gone, ec);
    fs::remove_all(ec ? cls : gone, ec);
    auto it = usbDevices_.find(ttyName);
    if (it != usbDevices_.end()) {
        fs::remove_all(it->second, ec);
        usbDevices_.erase(it);
    }
    devices_.erase(ttyName);
}

bool FakeSysfs::contains(const std::string& ttyName) const {
    return safeName(ttyName) && fs::exists(fs::symlink_status(fs::path(root_) / "class" / "tty" / ttyName));
}

std::string FakeSysfs::deviceFolder(const std::string& ttyName) const {
    auto it = devices_.find(ttyName);
    return it == devices_.end() ? std::string() : it->second;
}

}  // namespace sim
