// The real VarnoTCU as a child process with pipes on its standard streams,
// spoken to the way a host speaks to it: commands ended by 0x02, messages
// ended by NUL. Every wait is bounded by a deadline.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace bench {

using Clock = std::chrono::steady_clock;

class DriverChild {
public:
    // Starts program with the benchmark's environment plus env.
    DriverChild(const std::string& program, const std::map<std::string, std::string>& env);
    // Quits the driver if it still runs; kills it when it does not end in time.
    ~DriverChild();
    DriverChild(const DriverChild&) = delete;
    DriverChild& operator=(const DriverChild&) = delete;

    pid_t pid() const { return pid_; }
    Clock::time_point startedAt() const { return startedAt_; }

    // Writes one command: the JSON text and 0x02.
    void send(const std::string& json);
    // Writes bytes as they are (part of a command, or several).
    void sendRaw(const std::string& bytes);
    // The next message without its NUL and without the white space around
    // it, or nothing when none arrived before the deadline or the driver
    // closed its output.
    std::optional<std::string> next(Clock::time_point deadline);
    // Reads until the information event of that name; throws with what the
    // driver wrote on standard error when it does not come before the bound.
    void waitForEvent(const std::string& event, std::chrono::milliseconds bound);
    // Sends quit and waits for the process to end; false when it had to be
    // killed.
    bool quit(std::chrono::milliseconds bound);

    std::string stderrText() const { return err_; }
    // Standard output's descriptor, for waiting on several drivers at once.
    int outputFd() const { return out_; }

private:
    // Waits for output until the deadline and takes what is there; false on
    // time-out or when standard output has closed.
    bool fill(Clock::time_point deadline);
    void reap(bool kill);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, errFd_ = -1;
    bool outClosed_ = false;
    std::string buffer_, err_;
    Clock::time_point startedAt_;
};

}  // namespace bench
