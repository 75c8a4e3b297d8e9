// Runs the built varno as a child with pipes on its output streams: read
// while it runs, signalled, and waited for; every wait is bounded.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/ChildProcess.h"

namespace clitest {

std::string binDir();

struct Result {
    int code = -1;   // -1: did not end within the bound (then it was killed)
    std::string out, err;
};

class VarnoRun {
public:
    // env entries are added to (or replace) the test's environment.
    VarnoRun(const std::vector<std::string>& args, const std::map<std::string, std::string>& env);
    // Another program (a shell line with varno in it), run the same way.
    explicit VarnoRun(client::ChildOptions options);
    VarnoRun(const VarnoRun&) = delete;
    VarnoRun& operator=(const VarnoRun&) = delete;

    // Reads until pred holds for the standard output (or error) so far;
    // false when it did not within bound or varno ended first.
    bool waitOut(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound);
    bool waitErr(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound);
    void signal(int number);
    // The exit code (128 + signal when killed), nothing when varno is still
    // running after bound.
    std::optional<int> waitExit(std::chrono::milliseconds bound);

    // Waits for the end (bounded) and returns what it wrote.
    Result result(std::chrono::milliseconds bound);

    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }
    int pid() const { return child_.pid(); }

private:
    // Reads what comes until deadline; false when both streams have ended.
    bool pump(client::Clock::time_point deadline);

    client::ChildProcess child_;  // killed and reaped if it still runs
    std::string out_, err_;
};

// Runs varno to its end (bounded).
Result varno(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             std::chrono::milliseconds bound = std::chrono::seconds(60));

// Runs a bash command line to its end (bounded), as a user types it: the
// built varno first on the PATH.
Result shell(const std::string& line, const std::map<std::string, std::string>& env,
             std::chrono::milliseconds bound = std::chrono::seconds(60));

}  // namespace clitest
