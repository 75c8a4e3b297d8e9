/*
 * Gathers a child's output on a reader thread while the owner signals the child and waits for it.
 * The reader appends each chunk to a buffer under the mutex and notifies the condition variable,
 * on which the waits for a text or for the end of the output sleep. The exit wait uses the process
 * descriptor where there is one, and otherwise the end of the output. The wake pipe lets the
 * destructor call the reader back before joining it.
 */
#include "harness/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace harness {

namespace {

using client::Clock;

client::ChildOptions optionsFor(const std::string& program, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env) {
    client::ChildOptions options;
    options.program = program;
    options.args = args;
    options.env = env;
    options.in = client::ChildStream::Null;
    options.err = client::ChildStream::ToOutput;
    return options;
}

// Rounds up, so 0.3 ms left polls for 1 ms instead of giving up early; a passed deadline gives 0.
// The cap keeps a far deadline within poll's int.
int millisUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env)
    : child_(optionsFor(program, args, env)) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        child_.kill();
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    // Started last: a throw from this constructor after it would destroy a joinable thread, which
    // ends the program.
    reader_ = std::thread([this] { drain(); });
}

ChildProcess::~ChildProcess() {
    if (!child_.exitCode()) {
        child_.signal(SIGTERM);
        if (!waitExit(std::chrono::seconds(10))) child_.kill();
    }
    // A process the child left behind may still hold the output pipe, so its end cannot be counted
    // on to stop the reader; this byte does. The descriptors are closed only after the join, as
    // the reader waits on one of them.
    const char stop = 1;
    const ssize_t n = ::write(wake_[1], &stop, 1);
    (void)n;  // one byte into an empty pipe
    reader_.join();
    for (const int fd : wake_) ::close(fd);
}

void ChildProcess::drain() {
    std::string chunk;
    for (;;) {
        client::ChildProcess::Read read = client::ChildProcess::Read::Empty;
        std::string failure;
        try {
            const client::ChildProcess::Ready ready = child_.waitReadable(Clock::time_point::max(), wake_[0]);
            if (ready.extra) return;  // the owner is done with the child
            read = child_.readOutput(chunk);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            collected_ += chunk;
            // Set under the same lock as the last chunk, so whoever sees drained_ sees all that
            // was collected. A failed read counts as the end too, or waiters would sleep out their
            // whole bound.
            if (read == client::ChildProcess::Read::Ended || !failure.empty()) drained_ = true;
            if (!failure.empty()) failure_ = "reading its output failed: " + failure;
        }
        chunk.clear();
        changed_.notify_all();
        if (read == client::ChildProcess::Read::Ended || !failure.empty()) return;
    }
}

bool ChildProcess::waitDrained(Clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_until(lock, deadline, [this] { return drained_; });
}

void ChildProcess::signal(int sig) { child_.signal(sig); }

// The bound is for the exit; the output then gets until the deadline or one second from now,
// whichever is later. With a bound of 50 ms and an exit at 40 ms, the call may last until about
// 1040 ms.
std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    std::optional<int> code = child_.tryWait();
    if (!code && child_.exitFd() >= 0) {
        // The process descriptor says when it ends; the pipe is the reader's.
        while (!code) {
            pollfd ended{child_.exitFd(), POLLIN, 0};
            const int ready = ::poll(&ended, 1, millisUntil(deadline));
            if (ready < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
            // Asked even after poll timed out, so a child that ended at the last moment still
            // gives its code.
            code = child_.tryWait();
            if (ready == 0 && !code) return std::nullopt;
        }
    } else if (!code) {
        // No process descriptor: its end shows as the end of its output first.
        if (!waitDrained(deadline)) return std::nullopt;
        code = child_.waitExit(deadline);
        if (!code) return std::nullopt;
    }
    // What it wrote is in the pipe: the reader has it as soon as the pipe ends.
    waitDrained(std::max(deadline, Clock::now() + std::chrono::seconds(1)));
    return code;
}

bool ChildProcess::waitOutput(const std::string& text, std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The whole collection is searched, so a text split over two chunks is found. The end of the
    // output also ends the wait, and the second search tells the two cases apart.
    return changed_.wait_for(lock, bound, [&] { return collected_.find(text) != std::string::npos || drained_; }) &&
           collected_.find(text) != std::string::npos;
}

std::string ChildProcess::output() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failure_.empty() ? collected_ : collected_ + "\n(" + failure_ + ")";
}

}  // namespace harness
