// A program that a test or a benchmark runs and watches: what it writes on
// standard output and error is collected all the while it runs (a thread of
// its own reads the pipes, so a chatty program never stops on a full pipe
// while the test waits on something else), it can be written to and
// signalled, and every wait on it is bounded. client::ChildProcess starts
// it as a test's child (harness/TestChild.h: it dies with this process and
// finds no varnod of the PC's); this only keeps what it said.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/ChildProcess.h"

namespace harness {

// A program run to its end: its exit code and everything it wrote.
struct Finished {
    int code = -1;  // exit status, or 128 + signal; -1: still running at the bound (then killed)
    std::string out, err;
};

class WatchedProgram {
public:
    explicit WatchedProgram(client::ChildOptions options);
    // program with args, env added to the environment, standard input from
    // /dev/null, and standard error in with standard output (one log, as a
    // console shows it).
    WatchedProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env = {});
    // Ends a program still running: SIGTERM, a bounded wait, then SIGKILL.
    ~WatchedProgram();
    WatchedProgram(const WatchedProgram&) = delete;
    WatchedProgram& operator=(const WatchedProgram&) = delete;

    int pid() const { return child_.pid(); }
    void signal(int number);
    // Writes text to its standard input; false when bound passed first.
    bool write(const std::string& text, std::chrono::milliseconds bound);
    void closeInput();

    // Waits until pred holds for what it wrote so far on standard output
    // (or error); false when it did not within bound or both streams ended.
    bool waitOut(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound);
    bool waitErr(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound);
    // waitOut for text to appear.
    bool waitOutput(const std::string& text, std::chrono::milliseconds bound);
    // Waits until both streams have ended or bound passed.
    void waitStreamsEnd(std::chrono::milliseconds bound);

    // The exit code once it ended within bound, with all it wrote read.
    std::optional<int> waitExit(std::chrono::milliseconds bound);
    // Waits for the end (bounded; killed after it) and returns what it wrote.
    Finished finish(std::chrono::milliseconds bound);

    // What it wrote so far (copies: the reader goes on meanwhile).
    std::string out() const;
    std::string err() const;
    std::string output() const { return out(); }

private:
    void startReader();
    void read();
    bool waitFor(const std::string WatchedProgram::*text, const std::function<bool(const std::string&)>& pred,
                 std::chrono::milliseconds bound);
    bool waitStreams(client::Clock::time_point deadline);

    // The reader thread uses the child's output and error pipes alone; the
    // owner's thread its input and the process (signal, wait, kill).
    client::ChildProcess child_;
    int wake_[2] = {-1, -1};  // ends the reader
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string out_, err_;    // under mutex_
    bool ended_ = false;       // both streams have ended (under mutex_)
    std::string readFailure_;  // why reading stopped early (under mutex_)
    std::thread reader_;
};

// Runs a program to its end (bounded) and returns what it wrote.
Finished runToEnd(client::ChildOptions options, std::chrono::milliseconds bound);

// The first child of a running program (the driver varnod or the bridge
// started), from the kernel's list; -1 when it has none.
int firstChildOf(int pid);

}  // namespace harness
