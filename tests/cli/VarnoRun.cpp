/*
 * Turns an argument list or a bash line into child options for the harness. VarnoRun starts a
 * child the test goes on watching, while varno() and shell() run one to its end within a bound.
 * Both varno paths share varnoOptions(), so a watched run and a finished one get the same
 * environment.
 */
#include "VarnoRun.h"

#include <cstdlib>

namespace clitest {

namespace {

client::ChildOptions varnoOptions(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    client::ChildOptions options;
    options.program = binDir() + "/varno";
    options.args = args;
    options.env = env;
    // A varnod that the machine's user runs is not looked for: varno runs
    // its own driver unless a test names a varnod.
    if (!env.count("XDG_RUNTIME_DIR")) options.unsetEnv = {"XDG_RUNTIME_DIR"};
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

Result shell(const std::string& line, const std::map<std::string, std::string>& env, std::chrono::milliseconds bound) {
    client::ChildOptions options;
    options.program = "/bin/bash";
    options.args = {"-c", line};
    options.env = env;
    // Set after env is copied, so a PATH the test gives is replaced; the system folders stand in
    // when the test process has no PATH.
    const char* path = std::getenv("PATH");
    options.env["PATH"] = binDir() + ":" + (path ? path : "/usr/bin:/bin");
    options.in = client::ChildStream::Null;
    return harness::runToEnd(options, bound);
}

}  // namespace clitest
