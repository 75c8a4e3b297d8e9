// RS232::Serial on Linux: termios on the device node that the port is named by.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "link/Serial.h"
#include "link/SerialTermios.h"
#include "link/Wake.h"

namespace RS232 {

namespace {

std::string reason(int error) {
    return std::generic_category().message(error);
}

// The message a caller sees is fixed; why it happened (busy, permission) is
// what an operator needs, so it goes to standard error beside it.
[[noreturn]] void fail(const std::string& message, const std::string& why) {
    std::cerr << message << " (" << why << ")" << std::endl;
    throw std::runtime_error(message);
}

// A hang-up (device unplugged, the other end of a pseudo-terminal closed)
// is pending on the descriptor.
bool hungUp(int fd) {
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

// An eventfd: its counter is the pending signal, reading it consumes it.
Wake::Wake() : handle_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (handle_ < 0)
        throw std::system_error(errno, std::generic_category(), "Unable to create the link's wake-up");
}

Wake::~Wake() {
    ::close(handle_);
}

void Wake::signal() {
    const std::uint64_t one = 1;
    // The counter cannot overflow in practice; a full one is still a signal.
    while (::write(handle_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool Wake::consume() {
    std::uint64_t count = 0;
    for (;;) {
        if (::read(handle_, &count, sizeof count) == static_cast<ssize_t>(sizeof count))
            return true;
        if (errno != EINTR)
            return false;
    }
}

void Serial::open() {
    if (isOpen())
        throw std::runtime_error("Already open: " + name_);

    const int fd = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail("Unable to open file: " + name_, reason(errno));
    auto closeAndFail = [fd](const std::string& message, const std::string& why) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        fail(message, why);
    };
    // Nothing is shared: another program holding the port makes this fail.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        fail("Unable to open file: " + name_, error == EWOULDBLOCK ? "port in use by another program" : reason(error));
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        closeAndFail("Unable to get COMM state: " + name_, reason(errno));
    if (::ioctl(fd, TIOCEXCL) != 0)
        closeAndFail("Unable to open file: " + name_, reason(errno));
    std::string why;
    if (!configureLine(tio, baudRate_, byteSize_, stopBits_, parity_, why))
        closeAndFail("Unable to set COMM state: " + name_, why);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        closeAndFail("Unable to set COMM state: " + name_, reason(errno));
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
}

void Serial::close() {
    const int fd = fd_.exchange(-1);
    if (fd < 0)
        return;
    // The exclusive flag belongs to the terminal, not to this descriptor: a
    // pseudo-terminal outlives our close and must be openable again.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

int Serial::read(void* buffer, int count) {
    const int fd = fd_;
    if (fd < 0)
        throw std::runtime_error("Serial port is not open: " + name_);
    if (count <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(count));
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0)
            return -EIO;  // end of file on a terminal: it has hung up
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return hungUp(fd) ? -EIO : 0;
        return -errno;
    }
}

int Serial::write(const void* buffer, int count) {
    const int fd = fd_;
    if (fd < 0)
        throw std::runtime_error("Serial port is not open: " + name_);
    if (count <= 0)
        return 0;
    // A write waits for room as long as its bytes need on the line, twice
    // over, and at least a second; a port that takes nothing for that long is
    // stuck, and the short count says so.
    const int baud = std::max(baudRate_, 1);
    const auto bound = std::chrono::milliseconds(1000 + 2LL * count * 10 * 1000 / baud);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const char* bytes = static_cast<const char*>(buffer);
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd, bytes + written, static_cast<size_t>(count - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return written > 0 ? written : -errno;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return written > 0 ? written : -errno;
        if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return written > 0 ? written : -EIO;
    }
    return written > 0 ? written : -ETIMEDOUT;
}

int Serial::flush() {
    const int fd = fd_;
    if (fd < 0)
        throw std::runtime_error("Serial port is not open: " + name_);
    return ::tcdrain(fd) == 0 ? 0 : -errno;
}

int Serial::waitReadable(int timeoutMs) {
    const int fd = fd_;
    if (fd < 0)
        return -EBADF;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, std::max(timeoutMs, 0));
    if (ready < 0)
        return errno == EINTR ? 0 : -errno;
    if (ready == 0)
        return 0;
    if ((p.revents & POLLNVAL) != 0)
        return -EBADF;
    return 1;
}

int Serial::waitReadable(int timeoutMs, Wake& wake) {
    const int fd = fd_;
    if (fd < 0)
        return -EBADF;
    pollfd p[2] = {{wake.handle_, POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = ::poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0)
        return errno == EINTR ? kTimedOut : -errno;
    if (ready == 0)
        return kTimedOut;
    // The wake first: a close and reopen meanwhile may have left this wait
    // on a descriptor number that now names something else.
    if ((p[0].revents & POLLIN) != 0 && wake.consume())
        return kWoken;
    if (p[1].revents == 0)
        return kTimedOut;  // the wake was taken by someone else
    if ((p[1].revents & POLLNVAL) != 0)
        return -EBADF;
    return kReadable;
}

}  // namespace RS232
