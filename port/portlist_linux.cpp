// The port listing on Linux: every tty in sysfs that sits on a device, named
// by its device node and described by the USB device it belongs to.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "common/Env.h"
#include "common/ErrorLine.h"
#include "port/PortList.h"

namespace RS232 {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The canonical path, or empty when it cannot be resolved.
std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return slash == 0 ? "/" : std::string();
    return path.substr(0, slash);
}

std::string lastName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The file's whole content, or false when it cannot be read (missing, a
// folder, no permission).
bool readFile(const std::string& path, std::string& content) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return false;
    content = text.str();
    return true;
}

// The DEVNAME of a uevent file: the device node's path below /dev.
std::string devName(const std::string& ueventPath) {
    std::string content;
    if (!readFile(ueventPath, content))
        return {};
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 8, "DEVNAME=") == 0)
            return trimmed(line.substr(8));
    }
    return {};
}

std::string attribute(const std::string& folder, const char* name) {
    std::string content;
    if (folder.empty() || !readFile(folder + "/" + name, content))
        return {};
    return trimmed(content);
}

// The folder of the USB device a tty belongs to (where its manufacturer,
// product and serial are), empty when it is not on USB.
std::string usbDeviceOf(const std::string& device) {
    const std::string subsystem = lastName(realPath(device + "/subsystem"));
    if (subsystem == "usb-serial")
        return parentOf(parentOf(device));
    if (subsystem == "usb")
        return parentOf(device);
    return {};
}

// "<manufacturer> <product> (<driver>)", leaving out what is missing.
std::string describe(const std::string& ttyFolder) {
    const std::string device = realPath(ttyFolder + "/device");
    if (device.empty())
        return {};
    const std::string usbDevice = usbDeviceOf(device);
    const std::string driverPath = realPath(device + "/driver");
    const std::string driver = driverPath.empty() ? std::string() : lastName(driverPath);

    std::string text;
    for (const std::string& part : {attribute(usbDevice, "manufacturer"), attribute(usbDevice, "product")}) {
        if (part.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += part;
    }
    if (!driver.empty())
        text += (text.empty() ? "(" : " (") + driver + ")";
    return text;
}

// A tty of the listing before it is described: its sysfs folder and the
// path of its device node.
struct Entry {
    std::string folder;
    std::string path;
};

// Every tty that sits on a device (virtual terminals, ptmx and the console
// have none), in the order the folder gives them.
std::vector<Entry> entries() {
    const std::string classFolder = common::sysfsRoot() + "/class/tty";
    DIR* dir = ::opendir(classFolder.c_str());
    if (dir == nullptr) {
        common::ErrorLine() << "Unable to get device info set (" << classFolder << ": "
                  << std::generic_category().message(errno) << ")" << std::endl;
        throw std::runtime_error("Unable to get device info set");
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);

    std::vector<Entry> found;
    for (const std::string& name : names) {
        const std::string folder = classFolder + "/" + name;
        if (!exists(folder + "/device"))
            continue;
        std::string node = devName(folder + "/uevent");
        if (node.empty())
            node = name;
        found.push_back(Entry{folder, "/dev/" + node});
    }
    return found;
}

// The port of an entry with its description and USB serial number; the
// symbolic links these take are what a listing spends its time on.
Serial described(const Entry& entry) {
    const std::string device = realPath(entry.folder + "/device");
    return Serial(entry.path, describe(entry.folder),
                  device.empty() ? std::string() : attribute(usbDeviceOf(device), "serial"));
}

}  // namespace

std::vector<Serial> listPorts() {
    std::vector<Serial> ports;
    for (const Entry& entry : entries())
        ports.push_back(described(entry));
    // std::string orders by unsigned bytes; a prefix sorts first.
    std::stable_sort(ports.begin(), ports.end(),
                     [](const Serial& a, const Serial& b) { return a.name() < b.name(); });
    return ports;
}

Serial findPort(const std::string& name) {
    // The first in the listing's order: the first by name, so the first of
    // the entries with that node.
    for (const Entry& entry : entries()) {
        if (entry.path == name)
            return described(entry);
    }
    throw std::runtime_error("Not found: " + name);
}

}  // namespace RS232
