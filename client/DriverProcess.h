// The driver program as a child process on three pipes: started in its own
// process group (a Ctrl-C at the terminal reaches only the host, which then
// quits the driver), written to, read with deadlines, and reaped.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace client {

using Clock = std::chrono::steady_clock;

class DriverProcess {
public:
    // Starts program with args and the host's environment. Throws
    // DriverError ("cannot start ...") when the program cannot be run.
    explicit DriverProcess(const std::string& program, const std::vector<std::string>& args = {});
    // Kills and reaps a child that is still running.
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Writes all of bytes to the driver's standard input; throws DriverError
    // when the driver no longer reads it.
    void write(const std::string& bytes);
    void closeInput();

    enum class Wake { Data, Interrupted, TimedOut, Ended };
    // Waits until the driver wrote something, interruptFd (when >= 0) is
    // readable, or the deadline passed; appends what came to out and err.
    // Ended: standard output is closed (the driver has ended or is ending).
    Wake read(Clock::time_point deadline, int interruptFd, std::string& out, std::string& err);

    // Waits for the child to end within bound (reading and discarding its
    // output meanwhile), kills it when it does not, and reaps it. Returns
    // the exit code, or 128 + signal for a child ended by a signal.
    int finish(std::chrono::milliseconds bound);
    // The exit code once reaped.
    std::optional<int> exitCode() const { return exit_; }
    pid_t pid() const { return pid_; }
    const std::string& program() const { return program_; }

private:
    std::string program_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::optional<int> exit_;
};

}  // namespace client
