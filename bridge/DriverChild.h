// The bridge's side of the driver process: starts VarnoTCU with pipes, queues
// commands for its standard input and cuts its standard output into
// messages, bounded in size. Everything is non-blocking: the bridge's one
// loop polls these descriptors beside the broker's socket, which the shared
// client's waiting reads cannot offer.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "json/jsonx.h"

namespace bridge {

class DriverChild {
public:
    // Throws std::runtime_error when the program cannot be started. Its
    // standard error is the bridge's.
    explicit DriverChild(const std::string& program);
    ~DriverChild();  // quit(), when not done yet
    DriverChild(const DriverChild&) = delete;
    DriverChild& operator=(const DriverChild&) = delete;

    int outputFd() const { return out_; }
    int inputFd() const { return in_; }
    pid_t pid() const { return pid_; }

    // Queues the command's compact text, 0x02 and 0x0A.
    void send(const jsonx::json& command);
    bool wantsWrite() const { return !pendingInput_.empty() && in_ >= 0; }
    // Writes what the pipe takes now. False when the driver no longer reads.
    bool writeSome();
    std::size_t queuedInputBytes() const { return pendingInput_.size(); }

    // Reads what is there; each NUL-ended message parsed. A text that is no
    // JSON becomes an error line on standard error. Sets ended() at end of file.
    std::vector<jsonx::json> readSome();
    bool ended() const { return outputEnded_; }

    // Exit status once the process is gone: 0-255, or 128 + signal. Waits at
    // most boundMs.
    std::optional<int> waitExit(int boundMs);

    // Sends quit, closes its input, waits a bounded time and kills it if needed.
    void quit();

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int exitFd_ = -1;  // process descriptor: readable once the child has ended
    std::string pendingInput_;
    std::string partial_;
    bool outputEnded_ = false;
    bool discarding_ = false;  // inside a message past the size bound
    std::optional<int> exit_;
};

}  // namespace bridge
