#include "harness/ChildProcess.h"

#include <csignal>

namespace harness {

namespace {

using client::Clock;

client::ChildOptions optionsFor(const std::string& program, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env) {
    client::ChildOptions options;
    options.program = program;
    options.args = args;
    options.env = env;
    options.in = client::ChildStream::Null;
    options.err = client::ChildStream::ToOutput;
    return options;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env)
    : child_(optionsFor(program, args, env)) {}

ChildProcess::~ChildProcess() {
    if (child_.exitCode()) return;
    child_.signal(SIGTERM);
    if (!waitExit(std::chrono::seconds(10))) child_.kill();
}

void ChildProcess::signal(int sig) { child_.signal(sig); }

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds bound) {
    const std::optional<int> code = child_.waitExit(Clock::now() + bound, &collected_);
    child_.readOutput(collected_);
    return code;
}

bool ChildProcess::waitOutput(const std::string& text, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        if (collected_.find(text) != std::string::npos) return true;
        if (child_.outputFd() < 0 || Clock::now() >= deadline) return false;
        child_.waitReadable(deadline);
        child_.readOutput(collected_);
    }
}

std::string ChildProcess::output() {
    child_.readOutput(collected_);
    return collected_;
}

}  // namespace harness
