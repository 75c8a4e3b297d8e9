// The one wake-up of the tree: a thread that waits for a handle to become
// readable (a serial port, standard input) waits on a Wake beside it, and
// another thread's signal() ends that wait at once, also when it comes
// before the wait begins. A signal is kept until a wait consumes it; several
// signals before a wait count as one. The platform halves are wake_linux.cpp
// and wake_win.cpp.
#pragma once

#include <cstdint>

namespace common {

// What the operating system hands out for an open file: a descriptor on
// Linux, a HANDLE on Windows. Only the platform files look inside.
using NativeHandle = std::intptr_t;
constexpr NativeHandle kInvalidHandle = -1;

class Wake {
public:
    // Throws std::system_error when the system has no handle to give.
    Wake();
    ~Wake();
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;

    // Safe from any thread, at any time while the object lives.
    void signal();
    // Takes a pending signal; true when there was one.
    bool consume();

    NativeHandle handle() const { return handle_; }

private:
    NativeHandle handle_ = kInvalidHandle;
};

enum class Ready { kReadable, kWoken, kTimedOut, kFailed };

// Waits until handle is ready or the wake is signalled; timeoutMs < 0 waits
// without a bound. Ready means readable on Linux (input, a hang-up or an
// error pending) and signalled on Windows. A signal wins over a handle that
// is ready at the same time and is consumed; kFailed when the handle is not
// open or the wait itself failed.
Ready waitReadableOrWoken(NativeHandle handle, Wake& wake, int timeoutMs);

}  // namespace common
