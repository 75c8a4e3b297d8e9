// Where a waiting host's commands go and the driver's messages come from:
// the pipes of a driver it started itself (DriverProcess), or a connection
// to varnod, the driver this PC's programs share (HubConnection). The host
// speaks the same protocol over either.
#pragma once

#include <chrono>
#include <string>

namespace client {

class DriverLink {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~DriverLink() = default;

    // Writes all of bytes; throws DriverError when the other side no longer
    // takes them, or took none of them by deadline.
    virtual void write(const std::string& bytes, Clock::time_point deadline) = 0;

    enum class Wake { Data, Interrupted, TimedOut, Ended };
    // Waits until the driver said something, interruptFd (when >= 0) is
    // readable, or the deadline passed; appends its messages' bytes to out
    // and what it wrote on standard error (own driver only) to err. Ended:
    // nothing more will come.
    virtual Wake read(Clock::time_point deadline, int interruptFd, std::string& out, std::string& err) = 0;

    // After quit: waits up to bound for the end and returns the driver's
    // exit code (a driver that does not end is killed); 0 for varnod, which
    // has closed this connection and runs on.
    virtual int finish(std::chrono::milliseconds bound) = 0;

    // True for varnod's driver, shared with other programs.
    virtual bool shared() const = 0;
    // In words, for the user: "own driver /usr/bin/VarnoTCU" or "varnod at PATH".
    virtual std::string describe() const = 0;
};

}  // namespace client
