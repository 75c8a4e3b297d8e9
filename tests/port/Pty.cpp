/*
 * Holds the master side of a pseudo-terminal, so that a test can play the device behind the port
 * whose path is kept in slave_. The master is non-blocking: drain() takes whatever has arrived,
 * and the waiting methods poll before they read or write again. Reads that run out of time return
 * what they have instead of throwing, so callers must check the result.
 */
#include "tests/port/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace porttest {

namespace {

// Never negative, because poll() takes a negative timeout as no limit at all.
int millisLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Pty::Pty() {
    // O_NOCTTY keeps the terminal from becoming the controlling one; O_CLOEXEC keeps programs
    // started later from holding the master open after hangUp().
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal name");
    slave_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty() {
    hangUp();
}

void Pty::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part: if 6 of 10 bytes go, the next starts at offset 6 with 4
        // left.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else if (n < 0 && errno != EINTR) {
            throw std::runtime_error("write to pseudo-terminal failed");
        }
    }
}

// May return more than count, since drain() takes all that waits, or less at the deadline.
std::string Pty::receive(std::size_t count, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::string got;
    while (got.size() < count) {
        // Reading before the time check collects bytes already waiting even with a bound of zero.
        got += drain();
        if (got.size() >= count)
            break;
        const int left = millisLeft(deadline);
        if (left == 0)
            break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0 || (p.revents & POLLIN) == 0)
            break;
    }
    return got;
}

// The suffix must end everything gathered so far; bytes that arrive behind it in the same drain()
// keep the wait going.
std::string Pty::receiveUntil(const std::string& suffix, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::string got;
    auto done = [&] { return got.size() >= suffix.size() && got.compare(got.size() - suffix.size(), suffix.size(), suffix) == 0; };
    while (!done()) {
        const int left = millisLeft(deadline);
        pollfd p{master_, POLLIN, 0};
        if (left == 0 || ::poll(&p, 1, left) <= 0 || (p.revents & POLLIN) == 0)
            break;
        got += drain();
    }
    return got;
}

std::string Pty::drain() {
    std::string got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // Nothing waiting and a closed slave both end the loop here, without an error.
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

bool Pty::waitSlaveClosed(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        const int ready = ::poll(&p, 1, millisLeft(deadline));
        if (ready <= 0)
            return false;
        // poll() reports POLLHUP without being asked for it.
        if ((p.revents & POLLHUP) != 0)
            return true;
        drain();  // bytes still on their way; the hang-up follows them
    }
}

void Pty::hangUp() {
    if (master_ >= 0)
        ::close(master_);
    // Makes a second call harmless, as when the destructor follows an explicit hangUp().
    master_ = -1;
}

}  // namespace porttest
