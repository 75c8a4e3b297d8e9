// A host of the driver: starts VarnoTCU (or connects to varnod, the driver
// the PC's programs share), collects its start-up record until
// "init_done", runs commands one at a time and hands every other message to
// an observer, then quits the driver and reaps it (or leaves varnod).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/DriverError.h"
#include "client/DriverLink.h"
#include "client/Installation.h"
#include "client/Interrupt.h"
#include "client/Protocol.h"
#include "json/jsonx.h"

namespace client {

// Function objects for what the driver says besides the awaited answer;
// empty ones drop that kind.
struct Observer {
    std::function<void(const jsonx::json&)> monitor;     // monitor messages
    std::function<void(int)> progress;                   // progress of the running command
    std::function<void(const jsonx::json&)> exception;   // exceptions of no running command
    std::function<void(const std::string&)> diagnostic;  // a line the driver wrote on standard error
};

struct DriverOptions {
    // Whose driver: one of its own, varnod's when one runs (else its own),
    // or varnod's at hubPath.
    enum class Use { Own, HubIfRunning, Hub };
    Use use = Use::Own;
    std::string hubPath;                  // for Use::Hub
    std::string program;                  // the driver's executable, when it is its own
    std::vector<std::string> args;
    // The longest time without any message from the driver, while the
    // start-up or a command waits for one, before it counts as hung (its own
    // waits are 30 s at most).
    std::chrono::milliseconds silence = std::chrono::seconds(120);
    // SIGINT and SIGTERM end every wait with Interrupted; none when null.
    const InterruptSignals* interrupt = nullptr;
};

class DriverClient {
public:
    // Starts the driver or connects to varnod; throws DriverError when
    // neither can be done.
    explicit DriverClient(DriverOptions options);
    // Quits the driver if that was not done.
    ~DriverClient();
    DriverClient(const DriverClient&) = delete;
    DriverClient& operator=(const DriverClient&) = delete;

    // Reads until "init_done". Throws DriverError, Interrupted.
    const Installation& waitReady(const Observer& observer);
    const Installation& installation() const { return installation_; }
    // Which driver this is: varnod's (shared) or its own, in words.
    bool shared() const { return link_->shared(); }
    std::string driverText() const { return link_->describe(); }

    // Sends command with a fresh "id" and waits for its final answer: the
    // response is returned, an exception is thrown as CommandFailed.
    // Throws DriverError and Interrupted as well.
    jsonx::json call(jsonx::json command, const Observer& observer);

    // Hands on messages until interrupted (throws Interrupted) or until the
    // driver ends (throws DriverError), however long the driver is quiet: a
    // TCU without radio traffic says nothing.
    void follow(const Observer& observer);
    // The same, and returns once until has passed.
    void follow(const Observer& observer, DriverLink::Clock::time_point until);

    // Sends quit, waits up to bound for the driver to end, kills it when it
    // does not; returns its exit code. Later calls return the same code.
    // What the driver writes on standard error meanwhile goes to the
    // diagnostic of the observer used last.
    int quit(std::chrono::milliseconds bound = std::chrono::seconds(10));

private:
    // One message (or the driver's end), within the silence bound when
    // bounded, or Due once until has passed without one.
    enum class Next { Message, Ended, Due };
    Next nextMessage(jsonx::json& message, const Observer& observer,
                     DriverLink::Clock::time_point until = DriverLink::Clock::time_point::max(), bool bounded = true);
    void handleStartup(const jsonx::json& message);
    void flushDiagnostics(const Observer& observer, bool all);
    // Why no more messages come, in words.
    std::string endText(const std::string& when) const;

    DriverOptions options_;
    std::unique_ptr<DriverLink> link_;
    MessageSplitter splitter_;
    std::string out_, err_;
    std::deque<std::string> pending_;    // messages cut but not handed out
    std::function<void(const std::string&)> diagnostic_;  // the last observer's
    Installation installation_;
    bool ready_ = false;
    bool quit_ = false;
    int exitCode_ = 0;
    long nextId_ = 1;
};

}  // namespace client
