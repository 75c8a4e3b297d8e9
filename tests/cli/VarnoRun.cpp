#include "VarnoRun.h"

#include <cstdlib>

namespace clitest {

namespace {

using client::Clock;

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
    : child_(varnoOptions(args, env)) {}

VarnoRun::VarnoRun(client::ChildOptions options) : child_(std::move(options)) {}

bool VarnoRun::pump(Clock::time_point deadline) {
    const client::ChildProcess::Ready ready = child_.waitReadable(deadline);
    if (ready.output) child_.readOutput(out_);
    if (ready.error) child_.readError(err_);
    return child_.outputFd() >= 0 || child_.errorFd() >= 0;
}

bool VarnoRun::waitOut(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!pred(out_)) {
        if (Clock::now() >= deadline || !pump(deadline)) return pred(out_);
    }
    return true;
}

bool VarnoRun::waitErr(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!pred(err_)) {
        if (Clock::now() >= deadline || !pump(deadline)) return pred(err_);
    }
    return true;
}

void VarnoRun::signal(int number) { child_.signal(number); }

std::optional<int> VarnoRun::waitExit(std::chrono::milliseconds bound) {
    const std::optional<int> code = child_.waitExit(Clock::now() + bound, &out_, &err_);
    // What it wrote just before its end.
    while (child_.readOutput(out_) == client::ChildProcess::Read::Data) {
    }
    while (child_.readError(err_) == client::ChildProcess::Read::Data) {
    }
    return code;
}

Result varno(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, std::chrono::milliseconds bound) {
    VarnoRun run(args, env);
    return run.result(bound);
}

Result shell(const std::string& line, const std::map<std::string, std::string>& env, std::chrono::milliseconds bound) {
    client::ChildOptions options;
    options.program = "/bin/bash";
    options.args = {"-c", line};
    options.env = env;
    const char* path = std::getenv("PATH");
    options.env["PATH"] = binDir() + ":" + (path ? path : "/usr/bin:/bin");
    options.in = client::ChildStream::Null;
    VarnoRun run(std::move(options));
    return run.result(bound);
}

Result VarnoRun::result(std::chrono::milliseconds bound) {
    Result r;
    const std::optional<int> code = waitExit(bound);
    r.code = code ? *code : -1;
    r.out = out_;
    r.err = err_;
    return r;
}

}  // namespace clitest
