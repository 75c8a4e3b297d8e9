// common's process-wide services on Linux.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <system_error>
#include <vector>

#include "common/System.h"

namespace common {

bool raiseCurrentThreadPriority(std::string& why) {
    sched_param param{};
    const int lowest = sched_get_priority_min(SCHED_FIFO);
    const int highest = sched_get_priority_max(SCHED_FIFO);
    param.sched_priority = lowest + (highest - lowest) / 2;
    const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (error == 0)
        return true;
    why = "real-time scheduling refused (" + std::generic_category().message(error) + ")";
    return false;
}

std::string executablePath() {
    // readlink fills the whole buffer when the path did not fit, and a
    // path that filled it may be cut short: only a shorter answer is whole.
    std::vector<char> path(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0)
            return {};
        if (static_cast<std::size_t>(length) < path.size())
            return std::string(path.data(), static_cast<std::size_t>(length));
        if (path.size() >= 65536)
            return {};
        path.resize(path.size() * 2);
    }
}

std::string systemDeviceRoot() {
    return "/sys";
}

void ignoreBrokenPipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

void useBinaryStandardStreams() {}

bool folderWritable(const std::string& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

bool localTime(std::time_t moment, std::tm& local) {
    return localtime_r(&moment, &local) != nullptr;
}

std::string systemErrorText(int code) {
    return std::generic_category().message(code);
}

}  // namespace common
