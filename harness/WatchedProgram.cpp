/*
 * Starts a child program and collects its output on a reader thread, which appends to out_ and
 * err_ under mutex_ and then notifies changed_. The owner's thread waits on that condition for
 * text or for the end of the streams, and on the process descriptor for the exit. At destruction
 * the child is ended first, then a byte into the wake_ pipe stops the reader, and only after the
 * join are the pipe's descriptors closed.
 */
#include "harness/WatchedProgram.h"

#include "harness/TestChild.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace harness {

namespace {

using client::Clock;

// With standard error sent to the output stream, its text is to be looked for with waitOut, not
// waitErr.
client::ChildOptions logged(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env) {
    client::ChildOptions options;
    options.program = program;
    options.args = args;
    options.env = env;
    options.in = client::ChildStream::Null;
    options.err = client::ChildStream::ToOutput;
    return options;
}

// Rounds up, so 0.4 ms left gives 1 and poll does not spin with 0 just before the deadline. The
// cap of 1 << 30 ms, about 12 days, keeps a far deadline within int.
int millisUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

}  // namespace

WatchedProgram::WatchedProgram(client::ChildOptions options) : child_(testChild(std::move(options))) { startReader(); }

WatchedProgram::WatchedProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env)
    : child_(testChild(logged(program, args, env))) {
    startReader();
}

void WatchedProgram::startReader() {
    // The child already runs at this point, and a constructor that throws gets no destructor call,
    // so it is killed here. Close-on-exec keeps the pipe out of programs started later.
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        // Saved first, as kill() may change errno.
        const int e = errno;
        child_.kill();
        throw std::runtime_error(std::string("cannot watch ") + child_.program() + ": pipe: " + std::strerror(e));
    }
    reader_ = std::thread([this] { read(); });
}

WatchedProgram::~WatchedProgram() {
    if (!child_.exitCode()) {
        child_.signal(SIGTERM);
        if (!waitExit(std::chrono::seconds(10))) child_.kill();
    }
    // Needed because a process the child left behind can hold the output pipes open, which would
    // keep the reader waiting. If the reader has already returned, the byte just stays in the
    // pipe.
    const char stop = 1;
    const ssize_t n = ::write(wake_[1], &stop, 1);
    (void)n;  // one byte into an empty pipe
    // Joined before the close, so the reader never polls a closed descriptor or one reused for
    // something else.
    reader_.join();
    for (const int fd : wake_) ::close(fd);
}

// Reads into local strings without the lock, because waitReadable may block for as long as the
// child is silent; the lock is held only to append.
void WatchedProgram::read() {
    std::string out, err;
    for (;;) {
        // (A program whose streams are no pipes has ended them from the start.)
        bool ended = child_.outputFd() < 0 && child_.errorFd() < 0;
        std::string failure;
        try {
            if (!ended) {
                const client::ChildProcess::Ready ready = child_.waitReadable(Clock::time_point::max(), wake_[0]);
                // Leaves ended_ unset: the byte comes from the destructor alone, when no wait is
                // under way any more.
                if (ready.extra) return;  // the owner is done with the program
                if (ready.output) child_.readOutput(out);
                if (ready.error) child_.readError(err);
                ended = child_.outputFd() < 0 && child_.errorFd() < 0;
            }
        } catch (const std::exception& e) {
            failure = e.what();
        }
        {
            // The last text and ended_ are set under one lock, so a wait that sees ended_ also
            // sees everything read. Text read before a failure is kept as well.
            const std::lock_guard<std::mutex> lock(mutex_);
            out_ += out;
            err_ += err;
            if (ended || !failure.empty()) ended_ = true;
            if (!failure.empty()) readFailure_ = "reading its output failed: " + failure;
        }
        out.clear();
        err.clear();
        changed_.notify_all();
        if (ended || !failure.empty()) return;
    }
}

void WatchedProgram::signal(int number) { child_.signal(number); }

bool WatchedProgram::write(const std::string& text, std::chrono::milliseconds bound) {
    return child_.writeAll(text, Clock::now() + bound);
}

void WatchedProgram::closeInput() { child_.closeInput(); }

// The member pointer lets out_ and err_ share this wait. pred runs with mutex_ held, so it must
// not call out(), err() or another wait, which would lock it again. Text already there is found
// without waiting.
bool WatchedProgram::waitFor(const std::string WatchedProgram::*text, const std::function<bool(const std::string&)>& pred,
                             std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, bound, [&] { return ended_ || pred(this->*text); });
    // Asked once more, since the wait also ends on time-out or at the end of the streams.
    return pred(this->*text);
}

bool WatchedProgram::waitOut(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound) {
    return waitFor(&WatchedProgram::out_, pred, bound);
}

bool WatchedProgram::waitErr(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound) {
    return waitFor(&WatchedProgram::err_, pred, bound);
}

bool WatchedProgram::waitOutput(const std::string& text, std::chrono::milliseconds bound) {
    return waitOut([&text](const std::string& out) { return out.find(text) != std::string::npos; }, bound);
}

bool WatchedProgram::waitStreams(Clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_until(lock, deadline, [this] { return ended_; });
}

void WatchedProgram::waitStreamsEnd(std::chrono::milliseconds bound) { waitStreams(Clock::now() + bound); }

// After an exit the streams get at least one second to end, even when the bound is used up: with a
// bound of 200 ms and an exit at 190 ms, the call may last until about 1190 ms. The code is
// returned whether or not they ended.
std::optional<int> WatchedProgram::waitExit(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    std::optional<int> code = child_.tryWait();
    if (!code && child_.exitFd() >= 0) {
        // The process descriptor tells its end; the pipes are the reader's.
        while (!code) {
            pollfd ended{child_.exitFd(), POLLIN, 0};
            const int ready = ::poll(&ended, 1, millisUntil(deadline));
            // After EINTR the loop polls again with the time left to the same deadline, so signals
            // do not lengthen the wait.
            if (ready < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
            // Asked even when poll timed out, so an exit right at the bound still counts.
            code = child_.tryWait();
            if (ready == 0 && !code) return std::nullopt;
        }
    } else if (!code) {
        // Without one its end shows first as the end of its streams, which
        // leaves the waiting (that reads no pipe any more) to the child.
        if (!waitStreams(deadline)) return std::nullopt;
        code = child_.waitExit(deadline);
        if (!code) return std::nullopt;
    }
    // What it wrote just before its end is in the pipes: the reader has it
    // as soon as they end (a process it left behind may hold them longer).
    waitStreams(std::max(deadline, Clock::now() + std::chrono::seconds(1)));
    return code;
}

Finished WatchedProgram::finish(std::chrono::milliseconds bound) {
    Finished f;
    const std::optional<int> code = waitExit(bound);
    if (!code) child_.kill();
    f.code = code ? *code : -1;
    // waitExit has already waited for the streams of a program that exited; a killed one gets its
    // second here.
    if (!code) waitStreams(Clock::now() + std::chrono::seconds(1));
    f.out = out();
    f.err = err();
    return f;
}

std::string WatchedProgram::out() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The note is added only to the copy, so the predicates of the waits see the plain output.
    return readFailure_.empty() ? out_ : out_ + "\n(" + readFailure_ + ")";
}

std::string WatchedProgram::err() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return err_;
}

Finished runToEnd(client::ChildOptions options, std::chrono::milliseconds bound) {
    return WatchedProgram(std::move(options)).finish(bound);
}

// The kernel lists children per thread, and this is the main thread's list: a child started by
// another thread is not in it. With an empty or missing file the extraction fails before any digit
// is read, and child keeps its -1.
int firstChildOf(int pid) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    int child = -1;
    children >> child;
    return child;
}

}  // namespace harness
