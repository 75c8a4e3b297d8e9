// A program run as a child for the bridge's tests and benchmark: its
// standard output and error are collected, it can be signalled, and every
// wait is bounded. The client's ChildProcess with the output kept.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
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
    // The exit status (0-255, or 128 + signal) once ended within bound.
    std::optional<int> waitExit(std::chrono::milliseconds bound);
    // Reads output until text appears in what was collected (bounded).
    bool waitOutput(const std::string& text, std::chrono::milliseconds bound);
    // Everything written so far on standard output and error, interleaved.
    std::string output();

private:
    client::ChildProcess child_;  // standard output and error on one pipe
    std::string collected_;
};

}  // namespace harness
