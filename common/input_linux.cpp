// common::InputSource on Linux: poll on the descriptor and the wake, then read.
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/InputSource.h"

namespace common {

struct InputSource::Platform {};

InputSource::InputSource(int fd) : fd_(fd) {}

InputSource::~InputSource() = default;

int InputSource::read(char* buffer, std::size_t size, Wake& wake) {
    for (;;) {
        // The thread never spins while the writer is silent, and the wake
        // never has to wait for the writer.
        switch (waitReadableOrWoken(fd_, wake, -1)) {
        case Ready::kWoken:
            return kWoken;
        case Ready::kTimedOut:
            continue;
        case Ready::kFailed:
            failure_ = "the wait for input failed: " + std::generic_category().message(errno);
            return kFailed;
        case Ready::kReadable:
            break;
        }
        const ssize_t count = ::read(fd_, buffer, size);
        if (count > 0)
            return static_cast<int>(count);
        if (count == 0)
            return kEnded;
        if (errno == EINTR || errno == EAGAIN)
            continue;
        failure_ = std::generic_category().message(errno);
        return kFailed;
    }
}

}  // namespace common
