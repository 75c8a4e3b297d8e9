#include "varnod/DriverChild.h"

#include <iostream>

namespace varnod {

namespace {

client::ChildOptions driverOptions(const std::string& program, const std::vector<std::string>& args) {
    client::ChildOptions options;
    options.program = program;
    options.args = args;
    options.err = client::ChildStream::Inherit;
    return options;
}

}  // namespace

DriverChild::DriverChild(const std::string& program, const std::vector<std::string>& args)
    : child_(driverOptions(program, args)) {}

void DriverChild::send(const std::string& bytes) {
    if (written_ > 0 && written_ >= input_.size() / 2) {
        input_.erase(0, written_);
        written_ = 0;
    }
    input_ += bytes;
    writeSome();
}

void DriverChild::writeSome() {
    try {
        while (queued() > 0) {
            const std::size_t n = child_.writeSome(input_.data() + written_, queued());
            if (n == 0) return;
            written_ += n;
        }
        input_.clear();
        written_ = 0;
    } catch (const client::ChildError& e) {
        if (!ended_) std::cerr << "varnod: " << e.what() << "\n";
        input_.clear();
        written_ = 0;
        child_.closeInput();
    }
}

bool DriverChild::readSome(const Sink& message) {
    if (ended_) return false;
    std::string bytes;
    for (int round = 0; round < 16; ++round) {
        const client::ChildProcess::Read read = child_.readOutput(bytes);
        if (read == client::ChildProcess::Read::Ended) ended_ = true;
        if (read != client::ChildProcess::Read::Data) break;
        if (bytes.size() >= 256 * 1024) break;
    }
    splitter_.feed(bytes.data(), bytes.size(), message, [] {
        std::cerr << "varnod: a message of the driver longer than " << client::kMaxDriverMessage
                  << " bytes was skipped\n";
    });
    return !ended_;
}

int DriverChild::quit(std::chrono::milliseconds bound, const Sink& message) {
    const auto deadline = client::Clock::now() + bound;
    if (!ended_ && child_.inputFd() >= 0) {
        send(client::frameCommand(jsonx::json::parse(R"({"cmd":"quit"})")));
        // What waits must reach the driver before its input closes.
        try {
            if (queued() > 0) child_.writeAll(input_.substr(written_), deadline);
        } catch (const client::ChildError&) {
            // It has gone already; reap() below tells how it ended.
        }
        input_.clear();
        written_ = 0;
        child_.closeInput();
    }
    while (!ended_ && client::Clock::now() < deadline) {
        if (child_.waitReadable(deadline).output) readSome(message);
    }
    return reap(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - client::Clock::now()));
}

int DriverChild::reap(std::chrono::milliseconds bound) {
    if (bound.count() < 0) bound = std::chrono::milliseconds(0);
    if (const std::optional<int> code = child_.waitExit(client::Clock::now() + bound)) return *code;
    std::cerr << "varnod: the driver did not end in time; killing it\n";
    return child_.kill();
}

}  // namespace varnod
