// common::Wake on Linux: an eventfd, waited on with poll beside the handle.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "common/Wake.h"

namespace common {

// The eventfd's counter is the pending signal; reading it consumes it.
Wake::Wake() : handle_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (handle_ < 0)
        throw std::system_error(errno, std::generic_category(), "Unable to create a wake-up");
}

Wake::~Wake() {
    ::close(static_cast<int>(handle_));
}

void Wake::signal() {
    const std::uint64_t one = 1;
    // The counter cannot overflow in practice; a full one is still a signal.
    while (::write(static_cast<int>(handle_), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool Wake::consume() {
    std::uint64_t count = 0;
    for (;;) {
        if (::read(static_cast<int>(handle_), &count, sizeof count) == static_cast<ssize_t>(sizeof count))
            return true;
        if (errno != EINTR)
            return false;
    }
}

Ready waitReadableOrWoken(NativeHandle handle, Wake& wake, int timeoutMs) {
    if (handle < 0)
        return Ready::kFailed;
    pollfd p[2] = {{static_cast<int>(wake.handle()), POLLIN, 0}, {static_cast<int>(handle), POLLIN, 0}};
    const int ready = ::poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0)
        return errno == EINTR ? Ready::kTimedOut : Ready::kFailed;
    if (ready == 0)
        return Ready::kTimedOut;
    // The wake first: a close and reopen meanwhile may have left this wait
    // on a descriptor number that now names something else.
    if ((p[0].revents & POLLIN) != 0 && wake.consume())
        return Ready::kWoken;
    if (p[1].revents == 0)
        return Ready::kTimedOut;  // the wake was taken by someone else
    if ((p[1].revents & POLLNVAL) != 0)
        return Ready::kFailed;
    return Ready::kReadable;
}

}  // namespace common
