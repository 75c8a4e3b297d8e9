// The driver as varnod runs it: a child on pipes whose standard error is
// varnod's own, commands queued for its input, its output cut into messages
// exactly as it wrote them. Nothing here blocks: varnod's one loop polls the
// descriptors beside its clients'.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ChildProcess.h"
#include "client/Protocol.h"

namespace varnod {

class DriverChild {
public:
    // Throws client::ChildError when the program cannot be started.
    DriverChild(const std::string& program, const std::vector<std::string>& args);

    int pid() const { return child_.pid(); }
    int outputFd() const { return child_.outputFd(); }
    // The input while commands wait for it, else -1.
    int inputFd() const { return queued() > 0 ? child_.inputFd() : -1; }
    // Readable once the driver has ended; -1 where the kernel cannot say.
    int exitFd() const { return child_.exitFd(); }

    // Queues bytes for the driver's input and writes what it takes now.
    void send(const std::string& bytes);
    // Writes what the input takes now; a driver that no longer reads loses
    // what was queued (it is ending, which its output shows).
    void writeSome();
    std::size_t queued() const { return input_.size() - written_; }

    using Sink = std::function<void(const std::string& raw)>;
    // Reads what the output holds now and hands on each message as the
    // driver wrote it (its leading line feed kept, the NUL not). False once
    // the output has ended.
    bool readSome(const Sink& message);
    bool outputEnded() const { return ended_; }

    // The exit code once the driver has ended, without waiting.
    std::optional<int> tryWait() { return child_.tryWait(); }
    // Quits it: the quit command, then up to bound for its end, else it is
    // killed. Its exit code. Messages it writes meanwhile are handed on.
    int quit(std::chrono::milliseconds bound, const Sink& message);
    // Waits up to bound for the end of a driver whose output has ended,
    // else kills it; its exit code.
    int reap(std::chrono::milliseconds bound);

private:
    client::ChildProcess child_;
    client::MessageSplitter splitter_{client::MessageSplitter::Form::Raw};
    std::string input_;
    std::size_t written_ = 0;
    bool ended_ = false;
};

}  // namespace varnod
