// The bridge's side of the driver: the client's PolledDriver (a driver of
// its own, or varnod's on a connection) with each message parsed, and its
// troubles on the bridge's standard error, as is the driver's own. The
// bridge's one loop polls these descriptors beside the broker's socket.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/PolledDriver.h"
#include "json/jsonx.h"

namespace bridge {

class DriverChild {
public:
    // Throws std::runtime_error when the program cannot be started.
    explicit DriverChild(const std::string& program);
    // varnod's driver on this connection: the bridge's quit ends the
    // connection alone, and the connection's end is the driver's.
    explicit DriverChild(std::unique_ptr<client::HubConnection> hub);
    ~DriverChild();  // quit(), when not done yet
    DriverChild(const DriverChild&) = delete;
    DriverChild& operator=(const DriverChild&) = delete;

    int outputFd() const { return driver_.outputFd(); }
    int inputFd() const { return driver_.inputFd(); }
    int pid() const { return driver_.pid(); }
    bool shared() const { return driver_.shared(); }
    std::string describe() const { return driver_.describe(); }

    // Queues the command's compact text, 0x02 and 0x0A, and writes what the
    // pipe takes now.
    void send(const jsonx::json& command);
    bool wantsWrite() const { return driver_.inputFd() >= 0; }
    // Writes what the pipe takes now. False when the driver no longer reads.
    bool writeSome() { return driver_.writeSome(); }
    std::size_t queuedInputBytes() const { return driver_.queued(); }

    // Reads what is there; each NUL-ended message parsed. A text that is no
    // JSON becomes an error line on standard error. Sets ended() at end of file.
    // The messages stay valid until the next call.
    const std::vector<jsonx::json>& readSome();
    bool ended() const { return driver_.outputEnded(); }

    // Exit status once the process is gone: 0-255, or 128 + signal. Waits at
    // most boundMs.
    std::optional<int> waitExit(int boundMs);

    // Sends quit, closes its input, waits a bounded time and kills it if needed.
    void quit();

private:
    client::PolledDriver driver_;
    std::vector<jsonx::json> messages_;  // of the last read, its room kept for the next
    bool quitDone_ = false;
};

}  // namespace bridge
