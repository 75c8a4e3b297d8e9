// The driver's end of a simulated TCU: opens the pty slave as the driver
// does (raw, 115200 8N1) and reads the TCU's bytes with bounded waits. The
// simulator's tests speak through it, and the benchmarks' floor client.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace harness {

using std::chrono::milliseconds;

class DriverPort {
public:
    explicit DriverPort(const std::string& device);
    ~DriverPort();
    DriverPort(const DriverPort&) = delete;
    DriverPort& operator=(const DriverPort&) = delete;

    void write(const std::string& bytes);
    void send(const std::string& text) { write(text + "\r"); }  // a line
    // "?", then the ACK byte and ":" within bound, then CR (as the driver's
    // link does). False when either did not come.
    bool wake(milliseconds bound = milliseconds(2000));
    // Reads up to and including the next byte equal to byte, dropping what
    // comes before it; false when it did not come within bound.
    bool skipPast(char byte, milliseconds bound = milliseconds(2000));
    // The next CR-ended line (LF dropped), or nothing within bound.
    std::optional<std::string> line(milliseconds bound = milliseconds(2000));
    // The next lines up to and including one that begins with "#receive" or
    // "#err"; empty when it did not come within bound.
    std::vector<std::string> answer(milliseconds bound = milliseconds(2000));
    // Every byte that arrives within bound (for checks that nothing comes).
    std::string drain(milliseconds bound);
    // Waits for count bytes; fewer when bound passes first.
    std::string bytes(std::size_t count, milliseconds bound = milliseconds(2000));
    // True when the TCU side hung up (POLLHUP or EIO) within bound.
    bool waitHangUp(milliseconds bound = milliseconds(2000));
    // Drops what the device holds in either direction and what was read but
    // not yet taken.
    void flush();
    void close();
    int fd() const { return fd_; }

private:
    bool fill(std::chrono::steady_clock::time_point deadline);
    int fd_ = -1;
    std::string buffer_;
    bool hungUp_ = false;
};

}  // namespace harness
