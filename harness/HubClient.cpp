/*
 * Reads messages from varnod's socket through the client's connection and splitter. One read may
 * complete several messages, which wait in a list with an index to the next one. Parsed messages
 * go into the history, which the error text of a failed wait prints. The client library's
 * DriverError is turned into std::runtime_error on connecting and on writing.
 */
#include "harness/HubClient.h"

#include <stdexcept>

#include <sys/socket.h>

#include "client/DriverError.h"

namespace harness {

HubClient::HubClient(const std::string& socket) {
    try {
        connection_ = std::make_unique<client::HubConnection>(socket);
    } catch (const client::DriverError& e) {
        throw std::runtime_error(e.what());
    }
}

void HubClient::send(const std::string& json) { sendRaw(json + "\x02"); }

void HubClient::sendRaw(const std::string& bytes) {
    try {
        connection_->write(bytes, Clock::now() + std::chrono::seconds(10));
    } catch (const client::DriverError& e) {
        throw std::runtime_error(e.what());
    }
}

// Shuts down only the sending direction; closing the descriptor would also lose the answers still
// to come.
void HubClient::endInput() { ::shutdown(connection_->fd(), SHUT_WR); }

std::optional<std::string> HubClient::nextRaw(Clock::time_point deadline) {
    for (;;) {
        // Moving the string out leaves an emptied entry behind, which is never read again: taken_
        // passes it, and the list is cleared once all are taken.
        if (taken_ < ready_.size()) return std::move(ready_[taken_++]);
        ready_.clear();
        taken_ = 0;
        std::string bytes;
        const client::HubConnection::Wake wake = connection_->read(deadline, -1, bytes);
        splitter_.feed(bytes.data(), bytes.size(), [this](const std::string& m) { ready_.push_back(m); });
        // Data that completes no message goes round again under the same deadline. Messages cut
        // from the last bytes are handed out before the end is reported.
        if (ready_.empty() && wake != client::HubConnection::Wake::Data) return std::nullopt;
    }
}

jsonx::json HubClient::next(std::chrono::milliseconds bound) {
    const std::optional<std::string> raw = nextRaw(Clock::now() + bound);
    if (!raw) {
        std::string seen;
        for (const jsonx::json& m : history_) seen += "\n  " + m.dump();
        throw std::runtime_error("no message from varnod within " + std::to_string(bound.count()) + " ms; seen:" + seen);
    }
    history_.push_back(jsonx::json::parse(*raw));
    return history_.back();
}

// Messages before the matching one are consumed, but stay in the history.
jsonx::json HubClient::waitForEvent(const std::string& event, std::chrono::milliseconds bound) {
    return waitFor([&](const jsonx::json& m) { return m.find("info").find("event").toText() == event; }, bound);
}

jsonx::json HubClient::waitForId(const std::string& id, std::chrono::milliseconds bound) {
    return waitFor(
        [&](const jsonx::json& m) {
            const client::MessageKind kind = client::kindOf(m);
            // Both the id and the kind must fit, so another sort of message carrying the same id
            // does not end the wait.
            return m.find("id").toText() == id &&
                   (kind == client::MessageKind::Response || kind == client::MessageKind::Exception);
        },
        bound);
}

bool HubClient::waitClosed(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        const std::optional<std::string> raw = nextRaw(deadline);
        // No message can mean a time-out or the end; a negative descriptor marks the end. The
        // deadline covers all messages together, so a steady talker does not extend it.
        if (!raw) return connection_->fd() < 0;
        try {
            history_.push_back(jsonx::json::parse(*raw));
        } catch (const std::exception&) {
            // Kept out of the history; a test that cares reads nextRaw.
        }
    }
}

}  // namespace harness
