// The bridge's side of the driver process: starts VarnoTCU with pipes, queues
// commands for its standard input and cuts its standard output into
// messages, bounded in size. Everything is non-blocking: the bridge's one
// loop polls these descriptors beside the broker's socket. The pollable
// face of the client's ChildProcess.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/ChildProcess.h"
#include "client/Protocol.h"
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

    int outputFd() const { return child_.outputFd(); }
    int inputFd() const { return child_.inputFd(); }
    int pid() const { return child_.pid(); }

    // Queues the command's compact text, 0x02 and 0x0A.
    void send(const jsonx::json& command);
    bool wantsWrite() const { return !pendingInput_.empty() && child_.inputFd() >= 0; }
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
    client::ChildProcess child_;
    std::string pendingInput_;
    client::MessageSplitter splitter_;
    bool outputEnded_ = false;
    bool quitDone_ = false;
};

}  // namespace bridge
