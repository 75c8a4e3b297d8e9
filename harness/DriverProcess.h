// Runs the real VarnoTCU as a child on pipes and speaks to it as its host
// does (commands ended by 0x02, messages ended by NUL), for the tests and the
// benchmarks alike: the client's driver process and message splitter, with
// the raw messages kept for the tests. Every wait is bounded; nothing sleeps.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/DriverProcess.h"
#include "client/Protocol.h"
#include "json/jsonx.h"

namespace harness {

using Clock = std::chrono::steady_clock;

class DriverProcess {
public:
    // Starts program with the caller's environment, env's entries added (or
    // replacing), and args after the program name; a test's child
    // (harness/TestChild.h).
    explicit DriverProcess(const std::string& program, const std::map<std::string, std::string>& env = {},
                           const std::vector<std::string>& args = {});
    // Closes standard input, waits a bounded time for the end, kills if needed.
    virtual ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Writes text followed by 0x02 (a command), or raw bytes.
    void send(const std::string& json);
    void sendRaw(const std::string& bytes);
    void closeStdin();

    // The next NUL-ended message exactly as written (leading LF included), or
    // nothing when none came in time or the driver closed its output.
    std::optional<std::string> nextRaw(std::chrono::milliseconds bound = std::chrono::seconds(10));
    std::optional<std::string> nextRaw(Clock::time_point deadline);
    // The next message without the white space around it, empty ones
    // skipped; for callers that look for a key without parsing. Not kept in
    // history().
    std::optional<std::string> nextText(Clock::time_point deadline);
    // The next message parsed (leading LF dropped) and kept in history();
    // throws on time-out with what was seen.
    jsonx::json next(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Reads messages until pred holds for one; returns it, keeps all read in
    // history(). Throws on time-out with what was seen.
    template <class Pred>
    jsonx::json waitFor(Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(10));
    jsonx::json waitForEvent(const std::string& event, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // The response or the exception carrying this "id".
    jsonx::json waitForId(const std::string& id, std::chrono::milliseconds bound = std::chrono::seconds(10));
    const std::vector<jsonx::json>& history() const { return history_; }

    // Exit code after the process ended (waits up to bound); nullopt if still
    // running. 128 + signal for a signalled end.
    std::optional<int> waitExit(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Sends quit, closes standard input and waits up to bound for the end;
    // false when the driver had to be killed.
    bool quit(std::chrono::milliseconds bound);
    std::string stderrText();  // what standard error had so far
    int pid() const { return process_.pid(); }
    Clock::time_point startedAt() const { return startedAt_; }
    // Standard output's descriptor, for waiting on several drivers at once.
    int outputFd() const { return process_.outputFd(); }

protected:
    // Ends the process as the destructor does and reads the rest of its
    // standard error; a wrapper calls it first to look at what the driver
    // reported. Idempotent.
    void finish();

private:
    // Reads until a message has been cut; false when none came by deadline.
    bool fill(Clock::time_point deadline);
    void take(std::string& out);
    void drainStderr();

    Clock::time_point startedAt_;
    client::DriverProcess process_;
    client::MessageSplitter splitter_{client::MessageSplitter::Form::Raw};
    std::deque<std::string> messages_;  // cut, not yet read
    std::string errBuffer_;
    std::vector<jsonx::json> history_;
};

template <class Pred>
jsonx::json DriverProcess::waitFor(Pred pred, std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        jsonx::json m = next(left);
        if (pred(m)) return m;
    }
}

}  // namespace harness
