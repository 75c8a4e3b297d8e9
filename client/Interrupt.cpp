/*
 * Signals reach waiting code through a pipe: the handler notes the first signal and writes a byte,
 * which makes the read end readable. The handler gets no object, so this state is file-wide and
 * one instance at a time may own it. The pipe exists before the handlers are installed and is
 * closed only after the previous ones are back, so the handler does not write to a closed
 * descriptor.
 */
#include "client/Interrupt.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace client {

namespace {

volatile std::sig_atomic_t firstSignal = 0;
int pipeRead = -1;
int pipeWrite = -1;
struct sigaction previousInt {};
struct sigaction previousTerm {};

void onSignal(int number) {
    // write() may change errno, which the interrupted code may be about to read.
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
    // Non-blocking, so that a full pipe cannot hang the handler.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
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
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
}

int InterruptSignals::fd() const { return pipeRead; }

int InterruptSignals::signal() const { return firstSignal; }

}  // namespace client
