// Runs the built varno as a watched child: read while it runs, signalled,
// and waited for; every wait is bounded.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "harness/WatchedProgram.h"

namespace clitest {

std::string binDir();

using Result = harness::Finished;

class VarnoRun : public harness::WatchedProgram {
public:
    // env entries are added to (or replace) the test's environment;
    // standard output and error are kept apart.
    VarnoRun(const std::vector<std::string>& args, const std::map<std::string, std::string>& env);

    // Waits for the end (bounded) and returns what it wrote.
    Result result(std::chrono::milliseconds bound) { return finish(bound); }
};

// Runs varno to its end (bounded).
Result varno(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             std::chrono::milliseconds bound = std::chrono::seconds(60));

// Runs a bash command line to its end (bounded), as a user types it: the
// built varno first on the PATH.
Result shell(const std::string& line, const std::map<std::string, std::string>& env,
             std::chrono::milliseconds bound = std::chrono::seconds(60));

}  // namespace clitest
