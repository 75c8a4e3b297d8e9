// The one way a host program starts another program: arguments and
// environment, the standard streams as asked, a process group of its own,
// default signal handling, non-blocking pipe steps for a poll loop, bounded
// waits, and one exit convention. The operating-system calls live in
// ChildProcess_linux.cpp and ChildProcess_win.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace client {

using Clock = std::chrono::steady_clock;

// Where one of the child's standard streams goes.
enum class ChildStream {
    Pipe,      // a pipe to this process
    Null,      // the null device
    Inherit,   // this process's own stream
    ToOutput,  // standard error only: wherever standard output goes
    ToError,   // standard output only: wherever standard error goes
};

struct ChildOptions {
    std::string program;            // a path; a bare name with searchPath
    std::vector<std::string> args;  // after the program name
    // Added to (or replacing) this process's environment, then removed.
    std::map<std::string, std::string> env;
    std::vector<std::string> unsetEnv;
    bool searchPath = false;  // a name without '/' is looked up on PATH
    ChildStream in = ChildStream::Pipe;
    ChildStream out = ChildStream::Pipe;
    ChildStream err = ChildStream::Pipe;
    // Its own process group: a Ctrl-C at the terminal reaches only this
    // program, which then ends the child in its own way.
    bool ownProcessGroup = true;
    // False waits as on a kernel without process descriptors; for the tests
    // of that path.
    bool processDescriptor = true;
};

// Starting a child, or a step on its pipes, failed; the text names the
// step, the program and the system's reason.
class ChildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ChildProcess {
public:
    // Starts the program; throws ChildError ("cannot start PROGRAM: reason")
    // with nothing left behind when any step fails.
    explicit ChildProcess(ChildOptions options);
    // Kills (its process group, when it has one) and reaps a child that is
    // still running, and closes every pipe.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }
    const std::string& program() const { return options_.program; }

    // This side of the pipes, non-blocking, for a poll loop; -1 for a stream
    // that is no pipe or has been closed.
    int inputFd() const { return in_; }
    int outputFd() const { return out_; }
    int errorFd() const { return err_; }
    // Readable once the child has ended; -1 without a process descriptor.
    int exitFd() const { return exitFd_; }

    // Writes what the input pipe takes now and returns how much (0 when it
    // is full). Throws ChildError when the child no longer reads; this
    // process gets no SIGPIPE for it.
    std::size_t writeSome(const char* data, std::size_t size);
    // Writes all of bytes; false when the deadline passed first (what was
    // taken stays taken). Throws as writeSome.
    bool writeAll(const std::string& bytes, Clock::time_point deadline);
    void closeInput();

    enum class Read { Data, Empty, Ended };
    // Appends what the pipe holds now, a mebibyte at most. Ended: the child
    // closed its end (the pipe is closed here too); Empty: nothing now, or
    // no such pipe.
    Read readOutput(std::string& into);
    Read readError(std::string& into);

    struct Ready {
        bool output = false;  // readOutput has data or the end
        bool error = false;
        bool extra = false;   // extraFd is readable
        bool any() const { return output || error || extra; }
    };
    // Waits until the output or error pipe (those open) has something,
    // extraFd (when >= 0) is readable, or the deadline passed. Returns at
    // once, with nothing ready, when there is nothing to wait on.
    Ready waitReadable(Clock::time_point deadline, int extraFd = -1);

    // Sends a signal to the child alone; nothing once it has been reaped.
    void signal(int number);
    // The exit code once the child has ended and been reaped: its exit
    // status, or 128 + the number of the signal that ended it.
    std::optional<int> exitCode() const { return exit_; }
    // Reaps the child if it has ended, without waiting.
    std::optional<int> tryWait();
    // Waits for the end until deadline. Meanwhile the open output and error
    // pipes are read into out and err (discarded when null), so that a
    // child never stays blocked on a full pipe.
    std::optional<int> waitExit(Clock::time_point deadline, std::string* out = nullptr, std::string* err = nullptr);
    // Kills the child (its process group, when it has one) and reaps it;
    // the exit code it had if it had ended already.
    int kill();

private:
    void closeAll();

    // What the system keeps of the child beyond these numbers (on Windows
    // its process, its job and the pipes' reads and writes under way; on
    // Linux nothing).
    struct Native;

    ChildOptions options_;
    int pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    int exitFd_ = -1;
    std::optional<int> exit_;
    std::unique_ptr<Native> native_;
};

// The exit code in words: "exit code 3" or "ended by signal 9".
std::string exitText(int code);

}  // namespace client
