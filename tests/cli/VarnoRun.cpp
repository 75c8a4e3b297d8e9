#include "VarnoRun.h"

#include <cstdlib>

#include "harness/TestChild.h"

namespace clitest {

namespace {

client::ChildOptions varnoOptions(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                                  bool ownDriver = true) {
    client::ChildOptions options;
    options.program = binDir() + "/varno";
    // A driver of its own unless the test names a varnod.
    options.args = ownDriver ? harness::ownDriver(args) : args;
    options.env = env;
    options.in = client::ChildStream::Null;
    return options;
}

}  // namespace

std::string binDir() { return VARNO_BIN_DIR; }

VarnoRun::VarnoRun(const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
    : WatchedProgram(varnoOptions(args, env)) {}

Result varno(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, std::chrono::milliseconds bound) {
    return harness::runToEnd(varnoOptions(args, env), bound);
}

Result varnoLookingForVarnod(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                             std::chrono::milliseconds bound) {
    return harness::runToEnd(varnoOptions(args, env, false), bound);
}

Result shell(const std::string& line, const std::map<std::string, std::string>& env, std::chrono::milliseconds bound) {
    client::ChildOptions options;
    options.program = "/bin/bash";
    // Every varno of the line with a driver of its own, as VarnoRun's.
    options.args = {"-c", "varno() { command varno --no-hub \"$@\"; }\n" + line};
    options.env = env;
    const char* path = std::getenv("PATH");
    options.env["PATH"] = binDir() + ":" + (path ? path : "/usr/bin:/bin");
    options.in = client::ChildStream::Null;
    return harness::runToEnd(options, bound);
}

}  // namespace clitest
