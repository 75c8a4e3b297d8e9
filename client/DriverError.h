// The failures a host meets when it runs the driver: the driver itself
// failed, a command failed on the TCU, or the user interrupted the wait.
#pragma once

#include <stdexcept>
#include <string>

namespace client {

// The driver could not be started, ended unexpectedly, or stopped answering.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The driver answered a command with an exception: its text, and the
// operating system's reason where the driver gave one.
class CommandFailed : public std::runtime_error {
public:
    CommandFailed(const std::string& text, std::string reason)
        : std::runtime_error(text), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// SIGINT or SIGTERM arrived while waiting for the driver.
class Interrupted : public std::runtime_error {
public:
    explicit Interrupted(int signal) : std::runtime_error("interrupted"), signal_(signal) {}
    int signal() const { return signal_; }

private:
    int signal_;
};

}  // namespace client
