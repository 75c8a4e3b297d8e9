// One serial port: its name, line settings and open descriptor. The platform
// calls live in serial_linux.cpp; nothing above this class sees a descriptor.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "link/Wake.h"

namespace RS232 {

class Serial {
public:
    Serial() = default;
    Serial(std::string name, std::string description);
    virtual ~Serial();
    Serial(const Serial&) = delete;
    Serial& operator=(const Serial&) = delete;
    // Takes name, description, settings and descriptor; the source is left
    // empty, closed, with the initial settings.
    Serial(Serial&& other) noexcept;
    Serial& operator=(Serial&& other) noexcept;

    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    int baudRate() const { return baudRate_; }
    std::uint8_t byteSize() const { return byteSize_; }
    int stopBits() const { return stopBits_; }
    int parity() const { return parity_; }
    bool isOpen() const;

    // Exclusive, raw, with the current settings; pending input and output are
    // discarded. Throws std::runtime_error with the failure's text (the
    // operating system's reason goes to standard error beside it).
    void open();
    void close();
    // At most count bytes without waiting: the count read (0 when nothing is
    // buffered) or a negative errno. A hang-up reads as -EIO.
    int read(void* buffer, int count);
    // All count bytes, waiting a bounded time for room in the output queue:
    // the count written (less when the bound ran out) or a negative errno.
    int write(const void* buffer, int count);
    // Waits until the output has left: 0 or a negative errno.
    int flush();
    // Waits up to timeoutMs for input (or a hang-up) to be ready: 1 ready,
    // 0 time-out, negative errno on failure. It touches nothing but the
    // descriptor number, so it may run beside open and close on another
    // thread; at worst it then waits on a stale number until its bound, and
    // the read that follows must be made under the caller's lock.
    int waitReadable(int timeoutMs);
    // The same wait, ended early by the wake: kReadable, kTimedOut, kWoken
    // (the signal is consumed) or a negative errno; timeoutMs < 0 waits
    // without a bound. A signal wins over input that is ready at the same
    // time, so the caller looks at what it was woken for first. A port
    // closed during the wait is only noticed through the wake.
    static constexpr int kTimedOut = 0;
    static constexpr int kReadable = 1;
    static constexpr int kWoken = 2;
    int waitReadable(int timeoutMs, Wake& wake);

    void setBaudRate(int baud);
    void setByteSize(std::uint8_t bits);
    void setStopBits(int code);
    void setParity(int code);

private:
    void reopenIfOpen();
    void takeFrom(Serial& other) noexcept;

    std::string name_;
    std::string description_;
    int baudRate_ = 9600;
    std::uint8_t byteSize_ = 8;
    int stopBits_ = 0;
    int parity_ = 0;
    std::atomic<int> fd_{-1};
};

}  // namespace RS232
