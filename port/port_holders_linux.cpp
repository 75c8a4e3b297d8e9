// The holders of a device as /proc shows them: /proc/locks for the process
// that locked it, /proc/<pid>/fd for the processes that have it open.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "port/PortHolders.h"

namespace RS232 {

namespace {

std::string processText(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return "process " + std::to_string(pid) + (name.empty() ? std::string() : " (" + name + ")");
}

std::vector<long> processes() {
    std::vector<long> pids;
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr)
        return pids;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && end != nullptr && *end == '\0')
            pids.push_back(pid);
    }
    ::closedir(dir);
    return pids;
}

// The descriptor numbers of pid (empty when they cannot be read).
std::vector<std::string> descriptors(long pid) {
    std::vector<std::string> fds;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return fds;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            fds.push_back(entry->d_name);
    }
    ::closedir(dir);
    return fds;
}

bool sameDevice(const struct stat& a, const struct stat& b) {
    return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

// The pty index when the device is the slave side of a Unix 98
// pseudo-terminal (majors 136 to 143), else -1.
long ptyIndex(const struct stat& device) {
    const unsigned int major = ::major(device.st_rdev);
    if (!S_ISCHR(device.st_mode) || major < 136 || major > 143)
        return -1;
    return static_cast<long>((major - 136) * 256 + ::minor(device.st_rdev));
}

// True when one of pid's descriptors is the master of pty index.
bool holdsMaster(long pid, const std::vector<std::string>& fds, long index) {
    const std::string wanted = "tty-index:\t" + std::to_string(index);
    for (const std::string& fd : fds) {
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd);
        std::string line;
        while (std::getline(info, line)) {
            if (line == wanted)
                return true;
        }
    }
    return false;
}

// "process 1234 (screen)" for the process that holds a whole-file lock
// (flock) on the device, or empty when /proc does not show one.
std::string lockHolder(const struct stat& device) {
    // 1: FLOCK  ADVISORY  WRITE 1234 00:19:3 0 EOF
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        long pid = 0;
        if (!(fields >> number >> kind >> mode >> access >> pid >> file) || kind != "FLOCK")
            continue;
        unsigned int major = 0, minor = 0;
        unsigned long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3)
            continue;
        if (::makedev(major, minor) == device.st_dev && inode == device.st_ino && pid > 0)
            return processText(pid);
    }
    return {};
}

// For each named device, the other processes that have it open, joined by
// ", ", in one walk over /proc; devices nobody else has open are left out.
// This process is left out, and for a pseudo-terminal so are the processes
// that hold its master side (they are the device's other end, not a
// competitor). Processes whose files this user may not read are not seen.
std::map<std::string, std::string> openersOf(const std::vector<std::pair<std::string, struct stat>>& devices,
                                             const std::function<bool()>& stopped) {
    std::map<std::string, std::string> found;
    const long self = static_cast<long>(::getpid());
    for (long pid : processes()) {
        if (stopped && stopped())
            break;
        if (pid == self)
            continue;
        const std::vector<std::string> fds = descriptors(pid);
        std::vector<bool> opened(devices.size(), false);
        for (const std::string& fd : fds) {
            struct stat target {};
            if (::stat(("/proc/" + std::to_string(pid) + "/fd/" + fd).c_str(), &target) != 0)
                continue;
            for (std::size_t i = 0; i < devices.size(); ++i)
                opened[i] = opened[i] || sameDevice(target, devices[i].second);
        }
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (!opened[i])
                continue;
            const long index = ptyIndex(devices[i].second);
            if (index >= 0 && holdsMaster(pid, fds, index))
                continue;
            std::string& text = found[devices[i].first];
            text += (text.empty() ? "" : ", ") + processText(pid);
        }
    }
    return found;
}

}  // namespace

std::string portHolders(const std::string& portName) {
    struct stat device {};
    if (::stat(portName.c_str(), &device) != 0)
        return {};
    const std::string locker = lockHolder(device);
    if (!locker.empty())
        return locker;
    const std::map<std::string, std::string> openers = openersOf({{portName, device}}, {});
    return openers.empty() ? std::string() : openers.begin()->second;
}

std::map<std::string, std::string> sharedPorts(const std::vector<std::string>& portNames,
                                               const std::function<bool()>& stopped) {
    std::vector<std::pair<std::string, struct stat>> devices;
    for (const std::string& name : portNames) {
        struct stat device {};
        if (::stat(name.c_str(), &device) == 0 && S_ISCHR(device.st_mode))
            devices.emplace_back(name, device);
    }
    if (devices.empty())
        return {};
    return openersOf(devices, stopped);
}

}  // namespace RS232
