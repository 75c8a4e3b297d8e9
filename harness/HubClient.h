// A client of varnod for the tests and benchmarks: connects to its socket
// and speaks the driver's protocol there, keeping each message exactly as
// it came (its leading line feed included). Every wait is bounded.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/HubConnection.h"
#include "client/Protocol.h"
#include "json/jsonx.h"

namespace harness {

class HubClient {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to the socket; throws std::runtime_error when it cannot.
    explicit HubClient(const std::string& socket);

    // Writes text followed by 0x02 (a command), or raw bytes.
    void send(const std::string& json);
    void sendRaw(const std::string& bytes);
    // Closes the writing half: varnod answers what was sent, then closes.
    void endInput();

    // The next message as varnod wrote it, NUL excepted; nothing when none
    // came in time or the connection ended.
    std::optional<std::string> nextRaw(Clock::time_point deadline);
    // The next message parsed; throws on time-out or end with what was seen.
    jsonx::json next(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Reads until pred holds for a message and returns it; throws as next.
    template <class Pred>
    jsonx::json waitFor(Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(10));
    jsonx::json waitForEvent(const std::string& event, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // The response or exception with this "id".
    jsonx::json waitForId(const std::string& id, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // True when varnod closed the connection within bound (messages before
    // the end are read and kept in history()).
    bool waitClosed(std::chrono::milliseconds bound);

    // Every message parsed so far.
    const std::vector<jsonx::json>& history() const { return history_; }
    int fd() const { return connection_->fd(); }

private:
    std::unique_ptr<client::HubConnection> connection_;
    client::MessageSplitter splitter_{client::MessageSplitter::Form::Raw};
    std::vector<std::string> ready_;
    std::size_t taken_ = 0;
    std::vector<jsonx::json> history_;
};

template <class Pred>
jsonx::json HubClient::waitFor(Pred pred, std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        jsonx::json m = next(left);
        if (pred(m)) return m;
    }
}

}  // namespace harness
