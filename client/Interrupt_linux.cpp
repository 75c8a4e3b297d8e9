#include "client/Interrupt.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

namespace client {

static_assert(kHangUpSignal == SIGPIPE, "a hang-up is told as SIGPIPE");

namespace {

volatile std::sig_atomic_t firstSignal = 0;
int pipeRead = -1;
int pipeWrite = -1;
struct sigaction previousInt {};
struct sigaction previousTerm {};

void onSignal(int number) {
    const int saved = errno;
    if (firstSignal == 0) firstSignal = number;
    // The byte is never read, so the descriptor stays readable; a full pipe
    // (many signals) changes nothing.
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t n = ::write(pipeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

InterruptSignals::InterruptSignals() {
    if (pipeRead >= 0) throw std::logic_error("InterruptSignals: already installed");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    // One descriptor to wait on for all: epoll's is readable while any of
    // its members is ready (level-triggered, so it stays readable).
    poller_ = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event in{};
    in.events = EPOLLIN;
    in.data.fd = fds[0];
    if (poller_ < 0 || ::epoll_ctl(poller_, EPOLL_CTL_ADD, fds[0], &in) != 0) {
        const int error = errno;
        if (poller_ >= 0) ::close(poller_);
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::system_error(error, std::generic_category(), "epoll");
    }
    pipeRead = fds[0];
    pipeWrite = fds[1];
    firstSignal = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
}

InterruptSignals::~InterruptSignals() {
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::close(poller_);
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
}

bool InterruptSignals::watchHangUp(int fd) {
    // No events asked: epoll reports a descriptor's error and hang-up
    // whatever is asked, and nothing else is wanted (a terminal's input
    // must not wake anyone).
    epoll_event none{};
    none.data.fd = fd;
    if (::epoll_ctl(poller_, EPOLL_CTL_ADD, fd, &none) != 0) return false;
    watched_ = fd;
    return true;
}

int InterruptSignals::fd() const { return poller_; }

int InterruptSignals::signal() const {
    if (firstSignal != 0) return firstSignal;
    if (watched_ >= 0) {
        pollfd p{watched_, 0, 0};
        if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0) return kHangUpSignal;
    }
    return 0;
}

}  // namespace client
