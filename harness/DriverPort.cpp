/*
 * Speaks over a non-blocking terminal descriptor, with the bounded waits built on poll. Incoming
 * bytes pass through fill() into one buffer, from which the readers cut lines, counted bytes or
 * the part after a marker; what they do not take stays for the next call. A hang-up seen by fill()
 * is remembered for good. Methods that wait in several steps fix one deadline at the start and
 * give each step what is left of it.
 */
#include "harness/DriverPort.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace harness {

using Clock = std::chrono::steady_clock;

DriverPort::DriverPort(const std::string& device) {
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal; O_NONBLOCK lets read
    // and write return at once, so that the deadlines decide how long to wait.
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("open " + device + ": " + std::strerror(errno));
    termios t{};
    if (tcgetattr(fd_, &t) != 0) {
        // Saved first, since close may change errno.
        const int error = errno;
        ::close(fd_);
        throw std::runtime_error("tcgetattr " + device + ": " + std::strerror(error));
    }
    cfmakeraw(&t);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    // VMIN stays 1: a read with nothing to read fails with EAGAIN, and 0
    // means the TCU side hung up.
    t.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd_, TCSANOW, &t);
}

// Both places must be emptied: bytes already read into buffer_ are out of tcflush's reach and
// would otherwise answer the next read.
void DriverPort::flush() {
    tcflush(fd_, TCIOFLUSH);
    buffer_.clear();
}

DriverPort::~DriverPort() { close(); }

void DriverPort::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void DriverPort::write(const std::string& bytes) {
    std::size_t done = 0;
    // One deadline for the whole call, not renewed when a part is written.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        if (Clock::now() > deadline) throw std::runtime_error("write: no room for 5 s");
        // Short waits, so the deadline is looked at about every 100 ms while the device takes
        // nothing.
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
}

// Appends one read's worth to buffer_. It reads before looking at the deadline, so bytes already
// waiting are taken even with no time left; false means time-out or hang-up, told apart by
// hungUp_.
bool DriverPort::fill(Clock::time_point deadline) {
    for (;;) {
        char buf[4096];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            buffer_.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0 || (n < 0 && errno == EIO)) {
            hungUp_ = true;
            return false;
        }
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
        // With POLLIN also set there are still bytes to fetch, so the loop reads them before the
        // hang-up is reported.
        if (p.revents & (POLLHUP | POLLERR) && !(p.revents & POLLIN)) {
            hungUp_ = true;
            return false;
        }
    }
}

// Both waits share the bound: with 2000 ms, an ACK after 1500 ms leaves 500 ms for the colon. The
// CR goes out only after both came.
bool DriverPort::wake(milliseconds bound) {
    write("?");
    auto deadline = Clock::now() + bound;
    if (!skipPast('\x06', bound)) return false;
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (!skipPast(':', left.count() > 0 ? left : milliseconds(0))) return false;
    write("\r");
    return true;
}

bool DriverPort::skipPast(char byte, milliseconds bound) {
    auto deadline = Clock::now() + bound;
    for (;;) {
        auto at = buffer_.find(byte);
        if (at != std::string::npos) {
            buffer_.erase(0, at + 1);
            return true;
        }
        // The byte is not in here, so all of it can go; after a time-out the dropped bytes cannot
        // be read again.
        buffer_.clear();
        if (!fill(deadline)) return false;
    }
}

// An unfinished line stays in buffer_ on time-out, and a later call can complete it. "\nabc\r"
// gives "abc", while "\n\r" gives an empty line, which is not the same as nothing.
std::optional<std::string> DriverPort::line(milliseconds bound) {
    auto deadline = Clock::now() + bound;
    for (;;) {
        auto cr = buffer_.find('\r');
        if (cr != std::string::npos) {
            std::string l = buffer_.substr(0, cr);
            buffer_.erase(0, cr + 1);
            std::string clean;
            for (char c : l)
                if (c != '\n') clean += c;
            return clean;
        }
        if (!fill(deadline)) return std::nullopt;
    }
}

std::vector<std::string> DriverPort::answer(milliseconds bound) {
    auto deadline = Clock::now() + bound;
    std::vector<std::string> lines;
    for (;;) {
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        auto l = line(left.count() > 0 ? left : milliseconds(0));
        // The lines gathered so far have left buffer_ and are dropped with this return.
        if (!l) return {};
        lines.push_back(*l);
        if (l->rfind("#receive", 0) == 0 || l->rfind("#err", 0) == 0) return lines;
    }
}

std::string DriverPort::drain(milliseconds bound) {
    auto deadline = Clock::now() + bound;
    while (fill(deadline)) {
    }
    std::string all;
    all.swap(buffer_);
    return all;
}

// Takes at most count bytes and leaves the rest: with "abcde" buffered and a count of 3 it returns
// "abc" and keeps "de". On time-out the fewer bytes it returns are taken too.
std::string DriverPort::bytes(std::size_t count, milliseconds bound) {
    auto deadline = Clock::now() + bound;
    while (buffer_.size() < count && fill(deadline)) {
    }
    std::string got = buffer_.substr(0, count);
    buffer_.erase(0, got.size());
    return got;
}

// What arrives during the wait stays in buffer_, so the last lines can still be read after the
// hang-up.
bool DriverPort::waitHangUp(milliseconds bound) {
    auto deadline = Clock::now() + bound;
    while (!hungUp_ && fill(deadline)) {
    }
    return hungUp_;
}

}  // namespace harness
