#include "bridge/DriverChild.h"

#include <chrono>
#include <iostream>
#include <stdexcept>

namespace bridge {

namespace {

client::ChildProcess start(const std::string& program) {
    client::ChildOptions options;
    options.program = program;
    options.err = client::ChildStream::Inherit;
    try {
        return client::ChildProcess(std::move(options));
    } catch (const client::ChildError& e) {
        // "cannot start PROGRAM: reason", said as the bridge says it.
        const std::string text = e.what();
        const std::string start = "cannot start ";
        throw std::runtime_error(text.rfind(start, 0) == 0 ? "cannot start the driver " + text.substr(start.size()) : text);
    }
}

std::chrono::steady_clock::time_point after(int boundMs) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
}

}  // namespace

DriverChild::DriverChild(const std::string& program) : child_(start(program)) {}

DriverChild::~DriverChild() { quit(); }

void DriverChild::send(const jsonx::json& command) {
    pendingInput_ += client::frameCommand(command);
}

bool DriverChild::writeSome() {
    while (!pendingInput_.empty() && child_.inputFd() >= 0) {
        try {
            const std::size_t n = child_.writeSome(pendingInput_.data(), pendingInput_.size());
            if (n == 0) return true;  // the pipe is full; the loop waits for room
            pendingInput_.erase(0, n);
        } catch (const client::ChildError& e) {
            std::cerr << "VarnoBridge: writing to the driver failed: " << e.what() << "\n";
            child_.closeInput();
            pendingInput_.clear();
            return false;
        }
    }
    return child_.inputFd() >= 0;
}

std::vector<jsonx::json> DriverChild::readSome() {
    std::vector<jsonx::json> messages;
    std::string bytes;
    child_.readOutput(bytes);
    splitter_.feed(
        bytes.data(), bytes.size(),
        [&messages](const std::string& text) {
            try {
                messages.push_back(jsonx::json::parse(text));
            } catch (const std::exception& e) {
                std::cerr << "VarnoBridge: the driver wrote a message that is no JSON (" << e.what()
                          << "): " << text.substr(0, 200) << "\n";
            }
        },
        [this] {
            std::cerr << "VarnoBridge: a driver message longer than " << splitter_.cap() << " bytes was skipped\n";
        });
    if (child_.outputFd() < 0) outputEnded_ = true;
    return messages;
}

std::optional<int> DriverChild::waitExit(int boundMs) {
    try {
        return child_.waitExit(after(boundMs));
    } catch (const client::ChildError& e) {
        std::cerr << "VarnoBridge: " << e.what() << "\n";
        return child_.exitCode();
    }
}

void DriverChild::quit() {
    if (quitDone_) return;
    quitDone_ = true;
    if (child_.exitCode()) return;
    if (child_.inputFd() >= 0) {
        pendingInput_.clear();
        const std::string quit = client::frameCommand(jsonx::json::parse(R"({"cmd":"quit"})"));
        try {
            child_.writeSome(quit.data(), quit.size());
        } catch (const client::ChildError&) {
            // A driver that no longer reads is killed below.
        }
        child_.closeInput();
    }
    if (!waitExit(10000)) {
        std::cerr << "VarnoBridge: the driver did not end within 10 s of quit; killing it\n";
        child_.kill();
    }
}

}  // namespace bridge
