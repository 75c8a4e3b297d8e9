// A wake-up for a thread waiting on a serial port: signal() makes the
// waiter's Serial::waitReadable return at once, also when it is signalled
// before the wait begins. A signal is kept until a wait consumes it, and
// several signals before a wait count as one. The platform handle stays
// inside serial_linux.cpp.
#pragma once

namespace RS232 {

class Serial;

class Wake {
public:
    // Throws std::system_error when the system has no handle to give.
    Wake();
    ~Wake();
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;

    // Safe from any thread, at any time while the object lives.
    void signal();

private:
    friend class Serial;
    // Takes a pending signal; true when there was one.
    bool consume();

    int handle_ = -1;
};

}  // namespace RS232
