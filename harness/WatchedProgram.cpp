#include "harness/WatchedProgram.h"

#include <csignal>

namespace harness {

namespace {

using client::Clock;

client::ChildOptions logged(const std::string& program, const std::vector<std::string>& args,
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

WatchedProgram::WatchedProgram(client::ChildOptions options) : child_(std::move(options)) {}

WatchedProgram::WatchedProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env)
    : child_(logged(program, args, env)) {}

WatchedProgram::~WatchedProgram() {
    if (child_.exitCode()) return;
    child_.signal(SIGTERM);
    if (!child_.waitExit(Clock::now() + std::chrono::seconds(10))) child_.kill();
}

void WatchedProgram::signal(int number) { child_.signal(number); }

bool WatchedProgram::write(const std::string& text, std::chrono::milliseconds bound) {
    return child_.writeAll(text, Clock::now() + bound);
}

void WatchedProgram::closeInput() { child_.closeInput(); }

bool WatchedProgram::pump(Clock::time_point deadline) {
    const client::ChildProcess::Ready ready = child_.waitReadable(deadline);
    if (ready.output) child_.readOutput(out_);
    if (ready.error) child_.readError(err_);
    return child_.outputFd() >= 0 || child_.errorFd() >= 0;
}

bool WatchedProgram::waitFor(const std::string& text, const std::function<bool(const std::string&)>& pred,
                             std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!pred(text)) {
        if (Clock::now() >= deadline || !pump(deadline)) return pred(text);
    }
    return true;
}

bool WatchedProgram::waitOut(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound) {
    return waitFor(out_, pred, bound);
}

bool WatchedProgram::waitErr(const std::function<bool(const std::string&)>& pred, std::chrono::milliseconds bound) {
    return waitFor(err_, pred, bound);
}

bool WatchedProgram::waitOutput(const std::string& text, std::chrono::milliseconds bound) {
    return waitOut([&text](const std::string& out) { return out.find(text) != std::string::npos; }, bound);
}

void WatchedProgram::waitStreamsEnd(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline && pump(deadline)) {
    }
}

std::optional<int> WatchedProgram::waitExit(std::chrono::milliseconds bound) {
    const std::optional<int> code = child_.waitExit(Clock::now() + bound, &out_, &err_);
    // What it wrote just before its end.
    while (child_.readOutput(out_) == client::ChildProcess::Read::Data) {
    }
    while (child_.readError(err_) == client::ChildProcess::Read::Data) {
    }
    return code;
}

Finished WatchedProgram::finish(std::chrono::milliseconds bound) {
    Finished f;
    const std::optional<int> code = waitExit(bound);
    if (!code) child_.kill();
    f.code = code ? *code : -1;
    f.out = out_;
    f.err = err_;
    return f;
}

std::string WatchedProgram::output() {
    child_.readOutput(out_);
    child_.readError(err_);
    return out_;
}

Finished runToEnd(client::ChildOptions options, std::chrono::milliseconds bound) {
    return WatchedProgram(std::move(options)).finish(bound);
}

}  // namespace harness
