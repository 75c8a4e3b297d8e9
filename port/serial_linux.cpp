// RS232::Serial on Linux: termios on the device node that the port is named by.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "port/Serial.h"
#include "common/ErrorLine.h"
#include "port/PortHolders.h"
#include "port/serial_termios_linux.h"

namespace RS232 {

namespace {

const char* const kPermissionReason =
    "permission denied: add the user to the dialout group (sudo adduser $USER dialout, then log in again)";

SerialError errorOf(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return SerialError::kNoDevice;
    case EBUSY:
    case EWOULDBLOCK:
        return SerialError::kBusy;
    case EACCES:
    case EPERM:
        return SerialError::kNoPermission;
    case EIO:
        return SerialError::kHungUp;
    case ETIMEDOUT:
        return SerialError::kTimedOut;
    case EINVAL:
        return SerialError::kUnsupported;
    default:
        return SerialError::kFailed;
    }
}

IoResult failed(int error) {
    IoResult result;
    result.error = errorOf(error);
    result.osCode = error;
    result.reason = std::generic_category().message(error);
    return result;
}

IoResult moved(int count) {
    IoResult result;
    result.count = count;
    return result;
}

// Who holds a busy device: the process with the lock when /proc shows it,
// else the others that have it open.
std::string busyReason(const std::string& path) {
    const std::string holder = portHolders(path);
    return holder.empty() ? "in use by another program" : "in use by " + holder;
}

// The reason an operator can act on, for an errno of opening or locking.
std::string openReason(const std::string& path, int error) {
    switch (errorOf(error)) {
    case SerialError::kNoDevice:
        return "no such device";
    case SerialError::kBusy:
        return busyReason(path);
    case SerialError::kNoPermission:
        return kPermissionReason;
    default:
        return std::generic_category().message(error);
    }
}

// The message a caller sees is fixed; why it happened (busy, permission) is
// what an operator needs, so it travels beside it, and goes to standard
// error too.
[[noreturn]] void fail(const std::string& message, SerialError error, int osCode, const std::string& why) {
    common::ErrorLine() << message << " (" << why << ")" << std::endl;
    throw OpenError(message, error, osCode, why);
}

[[noreturn]] void failErrno(const std::string& message, const std::string& path, int error) {
    fail(message, errorOf(error), error, openReason(path, error));
}

// The descriptor of an open port; a closed one cannot be read or written.
int openDescriptor(common::NativeHandle handle, const std::string& name) {
    if (handle == common::kInvalidHandle)
        throw std::runtime_error("Serial port is not open: " + name);
    return static_cast<int>(handle);
}

// A hang-up (device unplugged, the other end of a pseudo-terminal closed)
// is pending on the descriptor.
bool hungUp(int fd) {
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

void Serial::open() {
    if (isOpen())
        throw std::runtime_error("Already open: " + name_);
    const int fd = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        failErrno("Unable to open file: " + name_, name_, errno);
    auto closeAndFail = [fd](const std::string& message, SerialError error, int osCode, const std::string& why) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        fail(message, error, osCode, why);
    };
    // Nothing is shared: another program holding the port makes this fail.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        failErrno("Unable to open file: " + name_, name_, error);
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        const int error = errno;
        closeAndFail("Unable to get COMM state: " + name_, errorOf(error), error, std::generic_category().message(error));
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        closeAndFail("Unable to open file: " + name_, errorOf(error), error, openReason(name_, error));
    }
    std::string why;
    if (!configureLine(tio, baudRate_, byteSize_, stopBits_, parity_, why))
        closeAndFail("Unable to set COMM state: " + name_, SerialError::kUnsupported, EINVAL, why);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        const int error = errno;
        closeAndFail("Unable to set COMM state: " + name_, errorOf(error), error, std::generic_category().message(error));
    }
    ::tcflush(fd, TCIOFLUSH);
    // A program that opened the device without a lock (a shell's exec 3<>)
    // does not stop us; sharedPorts tells who it is.
    handle_ = fd;
}

void Serial::close() {
    const common::NativeHandle handle = handle_.exchange(common::kInvalidHandle);
    if (handle == common::kInvalidHandle)
        return;
    const int fd = static_cast<int>(handle);
    // The exclusive flag belongs to the terminal, not to this descriptor: a
    // pseudo-terminal outlives our close and must be openable again.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

IoResult Serial::read(void* buffer, int count) {
    const int fd = openDescriptor(handle_, name_);
    if (count <= 0)
        return moved(0);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(count));
        if (n > 0)
            return moved(static_cast<int>(n));
        if (n == 0)
            return failed(EIO);  // end of file on a terminal: it has hung up
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return hungUp(fd) ? failed(EIO) : moved(0);
        return failed(errno);
    }
}

IoResult Serial::write(const void* buffer, int count) {
    const int fd = openDescriptor(handle_, name_);
    if (count <= 0)
        return moved(0);
    // A write waits for room as long as its bytes need on the line, twice
    // over, and at least a second; a port that takes nothing for that long is
    // stuck, and the short count says so.
    const int baud = std::max(baudRate_, 1);
    const auto bound = std::chrono::milliseconds(1000 + 2LL * count * 10 * 1000 / baud);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const char* bytes = static_cast<const char*>(buffer);
    int written = 0;
    auto partial = [&written](int error) { return written > 0 ? moved(written) : failed(error); };
    while (written < count) {
        const ssize_t n = ::write(fd, bytes + written, static_cast<size_t>(count - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return partial(errno);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return partial(errno);
        if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return partial(EIO);
    }
    return partial(ETIMEDOUT);
}

IoResult Serial::flush() {
    return ::tcdrain(openDescriptor(handle_, name_)) == 0 ? moved(0) : failed(errno);
}

int Serial::waitReadable(int timeoutMs, common::Wake& wake) {
    switch (common::waitReadableOrWoken(handle_, wake, timeoutMs)) {
    case common::Ready::kReadable:
        return kReadable;
    case common::Ready::kWoken:
        return kWoken;
    case common::Ready::kTimedOut:
        return kTimedOut;
    case common::Ready::kFailed:
        break;
    }
    return kFailed;
}

}  // namespace RS232
