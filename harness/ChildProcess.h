// A program run as a child for the bridge's tests and benchmark: its
// standard output and error are collected all the while it runs (a thread
// of its own reads them, so a chatty child never blocks on a full pipe while
// the test waits on something else), it can be signalled, and every wait is
// bounded. The client's ChildProcess with the output kept.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/ChildProcess.h"

namespace harness {

class ChildProcess {
public:
    // env entries are added to (or replace) the test's environment.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {});
    // Ends a child still running: SIGTERM, a bounded wait, then SIGKILL.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return child_.pid(); }
    void signal(int sig);
    // The exit status (0-255, or 128 + signal) once ended within bound; the
    // output is then complete (unless a process it left behind holds the pipe).
    std::optional<int> waitExit(std::chrono::milliseconds bound);
    // Waits until text appears in what was collected (bounded).
    bool waitOutput(const std::string& text, std::chrono::milliseconds bound);
    // Everything written so far on standard output and error, interleaved.
    std::string output();

private:
    void drain();
    bool waitDrained(client::Clock::time_point deadline);

    // The reading thread uses child_'s output pipe alone; this thread the
    // process (signal, wait, kill) alone.
    client::ChildProcess child_;  // standard output and error on one pipe
    int wake_[2] = {-1, -1};       // ends the reading thread
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string collected_;  // under mutex_
    bool drained_ = false;   // the pipe has ended (under mutex_)
    std::string failure_;    // why reading stopped early (under mutex_)
    std::thread reader_;
};

}  // namespace harness
