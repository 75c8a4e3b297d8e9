// Runs the real VarnoTCU as a child with pipes, for tests that speak the host
// protocol. Every wait is bounded; nothing sleeps.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/jsonx.h"

namespace testsupport {

// Path of the built VarnoTCU (beside the test binaries in bin/).
std::string driverPath();
std::string simulatorPath();

class DriverProcess {
public:
    // env entries are added to (or replace) the test's environment.
    explicit DriverProcess(std::map<std::string, std::string> env = {},
                           std::vector<std::string> args = {});
    ~DriverProcess();  // closes stdin, waits a bounded time, kills if needed
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Writes text followed by 0x02 (a command), or raw bytes.
    void send(const std::string& json);
    void sendRaw(const std::string& bytes);
    void closeStdin();

    // The next NUL-ended message exactly as written (leading LF included), or
    // nothing when none came within bound.
    std::optional<std::string> nextRaw(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // The next message parsed (leading LF dropped); throws on time-out.
    jsonx::json next(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Reads messages until pred holds for one; returns it, keeps all read in
    // history(). Throws on time-out with what was seen.
    template <class Pred>
    jsonx::json waitFor(Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(10));
    jsonx::json waitForEvent(const std::string& event, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // The response (message with "result" or no "event"/"monitor"/"progress"
    // /"exception") or exception carrying this "id".
    jsonx::json waitForId(const std::string& id, std::chrono::milliseconds bound = std::chrono::seconds(10));
    const std::vector<jsonx::json>& history() const { return history_; }

    // Exit code after the process ended (waits up to bound); nullopt if still
    // running. -signal for a signalled end.
    std::optional<int> waitExit(std::chrono::milliseconds bound = std::chrono::seconds(10));
    std::string stderrText();  // what standard error had so far
    int pid() const { return pid_; }

private:
    bool fill(std::chrono::steady_clock::time_point deadline);
    void drainStderr();

    int pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string outBuffer_, errBuffer_;
    std::vector<jsonx::json> history_;
    std::optional<int> exit_;
};

template <class Pred>
jsonx::json DriverProcess::waitFor(Pred pred, std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        jsonx::json m = next(left);
        if (pred(m)) return m;
    }
}

}  // namespace testsupport
