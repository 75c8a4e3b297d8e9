// common's process-wide services on Linux.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <system_error>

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
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    return std::string(path, static_cast<std::size_t>(length));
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
