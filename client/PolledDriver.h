// The driver as a child of a program with one poll loop (varnod, the
// bridge), or varnod's driver on a connection to it (the bridge): commands
// queued for its input and written as it takes them, its output cut into
// messages as it comes; only quit waits, and boundedly. The pollable face of
// ChildProcess and HubConnection, as DriverProcess is the blocking one.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ChildProcess.h"
#include "client/HubConnection.h"
#include "client/Protocol.h"

namespace client {

class PolledDriver {
public:
    using Sink = std::function<void(const std::string& message)>;
    // Where the driver's own standard error goes is the caller's; what goes
    // wrong on the pipes is told to diagnostic, one line each (empty: not
    // told). Throws ChildError when the program cannot be started.
    PolledDriver(const std::string& program, const std::vector<std::string>& args, MessageSplitter::Form form,
                 std::function<void(const std::string&)> diagnostic);
    // varnod's driver on this connection: its quit ends the connection
    // alone, and the connection's end is its end (exit code 0).
    PolledDriver(std::unique_ptr<HubConnection> hub, MessageSplitter::Form form,
                 std::function<void(const std::string&)> diagnostic);
    PolledDriver(const PolledDriver&) = delete;
    PolledDriver& operator=(const PolledDriver&) = delete;

    // -1 for varnod's driver.
    int pid() const { return child_ ? child_->pid() : -1; }
    int outputFd() const { return child_ ? child_->outputFd() : hub_->fd(); }
    // The input while bytes wait for it, else -1: poll it for POLLOUT.
    int inputFd() const { return queued() > 0 ? openInput() : -1; }
    // Readable once the driver has ended; -1 where the kernel cannot say,
    // and for varnod's driver (its output's end says it).
    int exitFd() const { return child_ ? child_->exitFd() : -1; }
    // True for varnod's driver; in words "own driver PROGRAM" or "varnod at PATH".
    bool shared() const { return hub_ != nullptr; }
    std::string describe() const { return child_ ? "own driver " + child_->program() : hub_->describe(); }

    // Queues bytes for the driver's input and writes what it takes now.
    void send(const std::string& bytes);
    // Writes what the input takes now. A driver that no longer reads loses
    // what was queued (it is ending, which its output shows): false then.
    bool writeSome();
    std::size_t queued() const { return input_.size() - written_; }

    // Reads a bounded share of what the output holds now and hands on each
    // message in the splitter's form. False once the output has ended.
    bool readSome(const Sink& message);
    bool outputEnded() const { return ended_; }

    // The exit code once the driver has ended, without waiting.
    std::optional<int> tryWait();
    // Up to deadline for the end; its exit code, or nothing.
    std::optional<int> waitExit(Clock::time_point deadline);
    // Quits it: the quit command, then up to bound for its end, else it is
    // killed. Its exit code. Messages it writes meanwhile are handed on.
    int quit(std::chrono::milliseconds bound, const Sink& message);
    // Waits up to bound for the end of a driver whose output has ended,
    // else kills it; its exit code.
    int reap(std::chrono::milliseconds bound);

private:
    void tell(const std::string& line) const;
    int openInput() const { return child_ ? child_->inputFd() : hub_->fd(); }
    std::size_t writeStep(const char* data, std::size_t size);
    void closeInput();

    std::unique_ptr<ChildProcess> child_;  // one of these two
    std::unique_ptr<HubConnection> hub_;
    MessageSplitter splitter_;
    std::function<void(const std::string&)> diagnostic_;
    std::string input_;
    std::size_t written_ = 0;
    std::string readBuffer_;  // one read step's bytes, its memory kept
    bool ended_ = false;
};

}  // namespace client
