#include "bridge/DriverChild.h"

#include <chrono>
#include <iostream>
#include <stdexcept>

namespace bridge {

namespace {

std::unique_ptr<client::ChildProcess> start(const std::string& program) {
    client::ChildOptions options;
    options.program = program;
    options.err = client::ChildStream::Inherit;
    try {
        return std::make_unique<client::ChildProcess>(std::move(options));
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

DriverChild::DriverChild(std::unique_ptr<client::HubConnection> hub) : hub_(std::move(hub)) {}

DriverChild::~DriverChild() { quit(); }

void DriverChild::send(const jsonx::json& command) {
    pendingInput_ += client::frameCommand(command);
}

bool DriverChild::writeSome() {
    while (!pendingInput_.empty() && inputFd() >= 0) {
        try {
            const std::size_t n = hub_ ? hub_->writeSome(pendingInput_.data(), pendingInput_.size())
                                       : child_->writeSome(pendingInput_.data(), pendingInput_.size());
            if (n == 0) return true;  // the pipe is full; the loop waits for room
            pendingInput_.erase(0, n);
        } catch (const std::exception& e) {
            std::cerr << "VarnoBridge: writing to the driver failed: " << e.what() << "\n";
            if (hub_) {
                hub_->close();
            } else {
                child_->closeInput();
            }
            pendingInput_.clear();
            return false;
        }
    }
    return inputFd() >= 0;
}

std::vector<jsonx::json> DriverChild::readSome() {
    std::vector<jsonx::json> messages;
    std::string bytes;
    if (hub_) {
        hub_->readSome(bytes);
    } else {
        child_->readOutput(bytes);
    }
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
    if (outputFd() < 0) outputEnded_ = true;
    return messages;
}

std::optional<int> DriverChild::waitExit(int boundMs) {
    if (hub_) return hub_->fd() < 0 ? std::optional<int>(0) : std::nullopt;
    try {
        return child_->waitExit(after(boundMs));
    } catch (const client::ChildError& e) {
        std::cerr << "VarnoBridge: " << e.what() << "\n";
        return child_->exitCode();
    }
}

void DriverChild::quit() {
    if (quitDone_) return;
    quitDone_ = true;
    const std::string quit = client::frameCommand(jsonx::json::parse(R"({"cmd":"quit"})"));
    if (hub_) {
        // Ends this connection; varnod and its driver run on for the others.
        if (hub_->fd() >= 0) {
            try {
                hub_->write(quit, std::chrono::steady_clock::now() + std::chrono::seconds(2));
            } catch (const std::exception&) {
                // Gone already.
            }
            hub_->finish(std::chrono::seconds(2));
        }
        return;
    }
    if (child_->exitCode()) return;
    if (child_->inputFd() >= 0) {
        pendingInput_.clear();
        try {
            child_->writeSome(quit.data(), quit.size());
        } catch (const client::ChildError&) {
            // A driver that no longer reads is killed below.
        }
        child_->closeInput();
    }
    if (!waitExit(10000)) {
        std::cerr << "VarnoBridge: the driver did not end within 10 s of quit; killing it\n";
        child_->kill();
    }
}

}  // namespace bridge
