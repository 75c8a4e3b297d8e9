// InterruptSignals on Windows: Ctrl-C, Ctrl-Break and the closing of the
// console set an event that the waits on the driver wake up on, so that
// the program quits its driver cleanly. (Should the program end anyway,
// its driver's job object ends the driver with it.)
#include "client/Interrupt.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <stdexcept>

#include "client/waitable_win.h"
#include "common/System.h"

namespace client {

namespace {

std::atomic<int> firstSignal{0};
HANDLE interrupted = nullptr;

BOOL WINAPI onConsole(DWORD kind) {
    const int number = kind == CTRL_C_EVENT || kind == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    int none = 0;
    firstSignal.compare_exchange_strong(none, number);
    ::SetEvent(interrupted);
    return TRUE;
}

}  // namespace

InterruptSignals::InterruptSignals() {
    if (interrupted != nullptr) throw std::logic_error("InterruptSignals: already installed");
    interrupted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (interrupted == nullptr)
        throw std::runtime_error("no event for Ctrl-C: " + common::systemErrorText(static_cast<int>(::GetLastError())));
    firstSignal = 0;
    poller_ = registerWaitable(interrupted);
    ::SetConsoleCtrlHandler(onConsole, TRUE);
}

InterruptSignals::~InterruptSignals() {
    ::SetConsoleCtrlHandler(onConsole, FALSE);
    forgetWaitable(poller_);
    ::CloseHandle(interrupted);
    interrupted = nullptr;
}

// Windows says that a pipe's reader has gone only when a write fails.
bool InterruptSignals::watchHangUp(int) {
    return false;
}

int InterruptSignals::fd() const { return poller_; }

int InterruptSignals::signal() const { return firstSignal; }

}  // namespace client
