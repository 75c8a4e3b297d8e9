/*
 * Reads a process's figures as text from /proc and converts the kernel's units to seconds and MiB.
 * The functions for the whole process throw when a file cannot be read. Those that go through the
 * threads throw only when the listing cannot be opened and pass over a thread that has ended
 * meanwhile.
 */
#include "bench/driver/ProcStats.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {
namespace {

// Copies to the end of the stream without asking for a size, since /proc files report a size of 0.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number after "key:" in a /proc status text, or -1.
long statusField(const std::string& text, const std::string& key) {
    // The newline in front stops voluntary_ctxt_switches from matching inside
    // nonvoluntary_ctxt_switches. Callers put a newline before the text so that its first line can
    // match too.
    auto at = text.find("\n" + key + ":");
    if (at == std::string::npos) return -1;
    return std::stol(text.substr(at + key.size() + 2));
}

}  // namespace

double cpuSeconds(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name may hold spaces and parentheses; fields follow the last ')'.
    auto close = stat.rfind(')');
    if (close == std::string::npos) throw std::runtime_error("unreadable /proc stat");
    // Skips the parenthesis and the space after it, which leaves the stream at field 3.
    std::istringstream fields(stat.substr(close + 2));
    // Fields 3 to 15 of stat; utime and stime are 14 and 15.
    std::string skip;
    for (int field = 3; field <= 13; ++field) fields >> skip;
    unsigned long long utime = 0, stime = 0;
    fields >> utime >> stime;
    if (!fields) throw std::runtime_error("unreadable /proc stat");
    // Both are in clock ticks: at 100 ticks per second, 250 ticks are 2.5 s.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double liveThreadCpuSeconds(pid_t pid) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) throw std::runtime_error("cannot list " + dir);
    unsigned long long ns = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        try {
            // The first number in schedstat is the time on a processor in nanoseconds; the
            // conversion stops at the space after it.
            ns += std::stoull(readFile(dir + "/" + e->d_name + "/schedstat"));
        } catch (const std::exception&) {
            // The thread ended between the listing and the read.
        }
    }
    closedir(d);
    return static_cast<double>(ns) / 1e9;
}

double residentMiB(pid_t pid) {
    // The kernel gives this in units of 1024 bytes, so 2048 becomes 2 MiB.
    long kib = statusField("\n" + readFile("/proc/" + std::to_string(pid) + "/status"), "VmRSS");
    if (kib < 0) throw std::runtime_error("no VmRSS in /proc status");
    return static_cast<double>(kib) / 1024.0;
}

double peakResidentMiB(pid_t pid) {
    long kib = statusField("\n" + readFile("/proc/" + std::to_string(pid) + "/status"), "VmHWM");
    if (kib < 0) throw std::runtime_error("no VmHWM in /proc status");
    return static_cast<double>(kib) / 1024.0;
}

std::map<pid_t, long> wakeupsPerThread(pid_t pid) {
    std::map<pid_t, long> result;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) throw std::runtime_error("cannot list " + dir);
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        try {
            long n = statusField("\n" + readFile(dir + "/" + e->d_name + "/status"), "voluntary_ctxt_switches");
            // A thread without the field is left out, not entered as 0.
            if (n >= 0) result[static_cast<pid_t>(std::stol(e->d_name))] = n;
        } catch (const std::runtime_error&) {
            // The thread ended between the listing and the read.
        }
    }
    closedir(d);
    return result;
}

std::string threadName(pid_t pid, pid_t tid) {
    try {
        std::string name = readFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/comm");
        while (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    } catch (const std::runtime_error&) {
        return {};
    }
}

}  // namespace bench
