// One serial port: its name, line settings and open handle. The platform
// calls live in serial_linux.cpp and serial_win.cpp; nothing above this class
// sees a descriptor, an errno or a Windows error code, only SerialError with
// the system's code kept as detail.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/Wake.h"

namespace RS232 {

// Why an operation on a port failed.
enum class SerialError {
    kNone,
    kNoDevice,      // the device does not exist (unplugged, mistyped)
    kBusy,          // another program holds the port
    kNoPermission,  // the user may not open the device
    kHungUp,        // the device went away or the other end closed
    kTimedOut,      // nothing moved within the operation's bound
    kUnsupported,   // a setting the device or the system cannot take
    kFailed,        // anything else; the system's code says more
};

// The outcome of a read, write or flush: bytes moved, or the failure with the
// system's own code and its text (the text the link reports, such as
// "Input/output error").
struct IoResult {
    int count = 0;
    SerialError error = SerialError::kNone;
    int osCode = 0;
    std::string reason;
    bool ok() const { return error == SerialError::kNone; }
};

// A port that could not be opened: what() is the fixed message ("Unable to
// open file: " + name and its kin), reason() why and what to do about it.
class OpenError : public std::runtime_error {
public:
    OpenError(const std::string& message, SerialError error, int osCode, std::string reason);
    SerialError error() const { return error_; }
    int osCode() const { return osCode_; }
    const std::string& reason() const { return reason_; }

private:
    SerialError error_;
    int osCode_;
    std::string reason_;
};

class Serial {
public:
    Serial() = default;
    Serial(std::string name, std::string description, std::string serialNumber = {});
    virtual ~Serial();
    Serial(const Serial&) = delete;
    Serial& operator=(const Serial&) = delete;
    // Takes name, description, settings and handle; the source is left
    // empty, closed, with the initial settings.
    Serial(Serial&& other) noexcept;
    Serial& operator=(Serial&& other) noexcept;

    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    // The USB device's serial number, which stays when the device is
    // plugged in again under another name; empty when it has none.
    const std::string& serialNumber() const { return serialNumber_; }
    int baudRate() const { return baudRate_; }
    std::uint8_t byteSize() const { return byteSize_; }
    int stopBits() const { return stopBits_; }
    int parity() const { return parity_; }
    bool isOpen() const;

    // Exclusive, raw, with the current settings; pending input and output are
    // discarded. Throws OpenError. A port that another program has open
    // without a lock is opened all the same (PortHolders.h names it).
    void open();
    void close();

    // At most count bytes without waiting: count 0 when nothing is buffered.
    // A hang-up fails with kHungUp.
    IoResult read(void* buffer, int count);
    // All count bytes, waiting a bounded time for room in the output queue:
    // less when the bound ran out (kTimedOut when nothing went).
    IoResult write(const void* buffer, int count);
    // Waits until the output has left.
    IoResult flush();

    // Waits up to timeoutMs for input (or a hang-up) to be ready, or for the
    // wake: kReadable, kTimedOut, kWoken (the signal is consumed) or kFailed
    // (the port is not open); timeoutMs < 0 waits without a bound. A signal
    // wins over input that is ready at the same time, so the caller looks at
    // what it was woken for first. The wait may run beside open and close on
    // another thread; a port closed during the wait is only noticed through
    // the wake, and the read that follows must be made under the caller's
    // lock.
    static constexpr int kFailed = -1;
    static constexpr int kTimedOut = 0;
    static constexpr int kReadable = 1;
    static constexpr int kWoken = 2;
    int waitReadable(int timeoutMs, common::Wake& wake);
    // The same without a wake.
    int waitReadable(int timeoutMs);

    void setBaudRate(int baud);
    void setByteSize(std::uint8_t bits);
    // The line's parity and stop-bit codes, numbered as the Windows device
    // control block numbers them (serial_win hands them over as they are;
    // the termios side maps them). Plain ints underneath, so a code outside
    // the list still reaches the platform, which refuses it.
    enum Parity : int { kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4 };
    enum StopBits : int { kOneStopBit = 0, kOneAndAHalfStopBits = 1, kTwoStopBits = 2 };
    void setStopBits(int code);
    void setParity(int code);

private:
    void reopenIfOpen();
    void takeFrom(Serial& other) noexcept;

    std::string name_;
    std::string description_;
    std::string serialNumber_;
    int baudRate_ = 9600;
    std::uint8_t byteSize_ = 8;
    int stopBits_ = 0;
    int parity_ = 0;
    std::atomic<common::NativeHandle> handle_{common::kInvalidHandle};
};

}  // namespace RS232
