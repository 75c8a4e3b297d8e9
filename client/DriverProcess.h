// The driver program as a child on three pipes, for a host that waits on
// it: started in its own process group (a Ctrl-C at the terminal reaches
// only the host, which then quits the driver), written to and read with
// deadlines, and reaped. The blocking face of ChildProcess.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/ChildProcess.h"
#include "client/DriverLink.h"

namespace client {

class DriverProcess : public DriverLink {
public:
    // Starts program with args and the host's environment, env's entries
    // added (or replacing). Throws DriverError ("cannot start ...") when the
    // program cannot be run.
    explicit DriverProcess(const std::string& program, const std::vector<std::string>& args = {},
                           const std::map<std::string, std::string>& env = {});
    // The same with the child set up as options say; its three streams are
    // pipes whatever options asks.
    explicit DriverProcess(ChildOptions options);
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Writes all of bytes to the driver's standard input; throws DriverError
    // when the driver no longer reads it, or took none of it by deadline.
    void write(const std::string& bytes, Clock::time_point deadline) override;
    void closeInput();

    // Waits until the driver wrote something, interruptFd (when >= 0) is
    // readable, or the deadline passed; appends what came to out and err.
    // Ended: standard output is closed (the driver has ended or is ending).
    Wake read(Clock::time_point deadline, int interruptFd, std::string& out, std::string& err) override;
    // Appends what standard output and error hold now, without waiting.
    void collect(std::string& out, std::string& err);

    // Waits for the child to end within bound (reading and discarding its
    // output meanwhile), kills it when it does not, and reaps it. Returns
    // the exit code, or 128 + signal for a child ended by a signal.
    int finish(std::chrono::milliseconds bound) override;
    bool shared() const override { return false; }
    std::string describe() const override { return "own driver " + program(); }
    // Waits up to deadline for the end, reading the driver's output into
    // out and err meanwhile; the exit code, or nothing while it runs.
    std::optional<int> waitExit(Clock::time_point deadline, std::string& out, std::string& err);
    // Kills and reaps it; its exit code.
    int kill();
    // The exit code once reaped.
    std::optional<int> exitCode() const { return child_.exitCode(); }
    int pid() const { return child_.pid(); }
    const std::string& program() const { return child_.program(); }
    // Standard output's descriptor, for a caller that waits on several
    // drivers at once; -1 once it has ended.
    int outputFd() const { return child_.outputFd(); }

private:
    ChildProcess child_;
};

}  // namespace client
