#include "client/PolledDriver.h"

#include "client/DriverError.h"

namespace client {

namespace {

ChildOptions driverOptions(const std::string& program, const std::vector<std::string>& args) {
    ChildOptions options;
    options.program = program;
    options.args = args;
    options.err = ChildStream::Inherit;
    return options;
}

// What the read buffer keeps between reads at most.
constexpr std::size_t kKeptReadBytes = 64 * 1024;

}  // namespace

PolledDriver::PolledDriver(const std::string& program, const std::vector<std::string>& args, MessageSplitter::Form form,
                           std::function<void(const std::string&)> diagnostic)
    : child_(std::make_unique<ChildProcess>(driverOptions(program, args))), splitter_(form),
      diagnostic_(std::move(diagnostic)) {}

PolledDriver::PolledDriver(std::unique_ptr<HubConnection> hub, MessageSplitter::Form form,
                           std::function<void(const std::string&)> diagnostic)
    : hub_(std::move(hub)), splitter_(form), diagnostic_(std::move(diagnostic)) {}

std::size_t PolledDriver::writeStep(const char* data, std::size_t size) {
    return child_ ? child_->writeSome(data, size) : hub_->writeSome(data, size);
}

void PolledDriver::closeInput() {
    if (child_) {
        child_->closeInput();
    } else {
        hub_->close();
    }
}

std::optional<int> PolledDriver::tryWait() {
    if (!child_) return hub_->fd() < 0 ? std::optional<int>(0) : std::nullopt;
    return child_->tryWait();
}

void PolledDriver::tell(const std::string& line) const {
    if (diagnostic_) diagnostic_(line);
}

void PolledDriver::send(const std::string& bytes) {
    if (written_ > 0 && written_ >= input_.size() / 2) {
        input_.erase(0, written_);
        written_ = 0;
    }
    input_ += bytes;
    writeSome();
}

bool PolledDriver::writeSome() {
    try {
        while (queued() > 0) {
            const std::size_t n = writeStep(input_.data() + written_, queued());
            if (n == 0) return true;  // the pipe is full; the loop waits for room
            written_ += n;
        }
        input_.clear();
        written_ = 0;
    } catch (const std::runtime_error& e) {  // ChildError, or DriverError of the connection
        if (!ended_) tell(std::string("writing to the driver failed: ") + e.what());
        input_.clear();
        written_ = 0;
        closeInput();
        return false;
    }
    return openInput() >= 0;
}

bool PolledDriver::readSome(const Sink& message) {
    if (ended_) return false;
    // One read step: it takes what the output holds now, up to a bound, so
    // that a driver that writes without pause does not hold the loop; no
    // second read to find it empty.
    std::string& bytes = readBuffer_;
    bytes.clear();
    if (hub_) {
        if (hub_->readSome(bytes) == HubConnection::Read::Ended) ended_ = true;
    } else {
        child_->readOutput(bytes);
        if (child_->outputFd() < 0) ended_ = true;
    }
    splitter_.feed(bytes.data(), bytes.size(), message, [this] {
        tell("a driver message longer than " + std::to_string(splitter_.cap()) + " bytes was skipped");
    });
    // A burst's memory is not kept.
    if (bytes.capacity() > kKeptReadBytes) std::string().swap(bytes);
    return !ended_;
}

std::optional<int> PolledDriver::waitExit(Clock::time_point deadline) {
    if (!child_) return tryWait();
    try {
        return child_->waitExit(deadline);
    } catch (const ChildError& e) {
        tell(e.what());
        return child_->exitCode();
    }
}

int PolledDriver::quit(std::chrono::milliseconds bound, const Sink& message) {
    const auto deadline = Clock::now() + bound;
    if (hub_) {
        // The connection's quit: varnod closes it, and runs on.
        if (!ended_ && hub_->fd() >= 0) {
            send(frameCommand(jsonx::json::parse(R"({"cmd":"quit"})")));
            try {
                if (queued() > 0) hub_->write(input_.substr(written_), deadline);
                std::string bytes;
                while (!ended_ && hub_->read(deadline, -1, bytes) == HubConnection::Wake::Data) {
                    splitter_.feed(bytes.data(), bytes.size(), message);
                    bytes.clear();
                }
            } catch (const DriverError&) {
                // The connection has gone already.
            }
            input_.clear();
            written_ = 0;
        }
        ended_ = true;
        hub_->close();
        return 0;
    }
    if (child_->exitCode()) return *child_->exitCode();
    if (!ended_ && child_->inputFd() >= 0) {
        send(frameCommand(jsonx::json::parse(R"({"cmd":"quit"})")));
        // What waits must reach the driver before its input closes.
        try {
            if (queued() > 0) child_->writeAll(input_.substr(written_), deadline);
        } catch (const ChildError&) {
            // It has gone already; reap() below tells how it ended.
        }
        input_.clear();
        written_ = 0;
        child_->closeInput();
    }
    while (!ended_ && Clock::now() < deadline) {
        if (child_->waitReadable(deadline).output) readSome(message);
    }
    return reap(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

int PolledDriver::reap(std::chrono::milliseconds bound) {
    if (hub_) {
        hub_->close();
        return 0;
    }
    if (bound.count() < 0) bound = std::chrono::milliseconds(0);
    if (const std::optional<int> code = waitExit(Clock::now() + bound)) return *code;
    tell("the driver did not end in time; killing it");
    return child_->kill();
}

}  // namespace client
