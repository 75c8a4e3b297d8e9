#include "varnod/ReaderErrors.h"

#include "common/EventId.h"
#include "json/utf.h"

namespace varnod {

namespace {

// The driver quotes up to 256 bytes of a command; this much of its start
// is enough to know it.
constexpr std::size_t kHeadBytes = 64;

// The id a quoted command carried, "#<n>:..." as InFlight made it, found
// after the member name it has in the compact text varnod sent.
std::optional<std::string> quotedId(const std::string& text, std::size_t& at) {
    static const std::string member = "\"id\":\"#";
    at = text.find(member);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t start = at + member.size() - 1;
    const std::size_t colon = text.find(':', start);
    if (colon == std::string::npos) return std::nullopt;
    return text.substr(start, colon + 1 - start);
}

}  // namespace

bool isReaderError(const jsonx::json& message) {
    const jsonx::json& text = message.find("exception");
    return text.kind() == jsonx::json::String && text.text().rfind(kReaderErrorText, 0) == 0;
}

void ReaderErrors::expect(std::uint64_t client, const std::string& text) {
    expected_.push_back(Expected{client, utf::head(text, kHeadBytes)});
}

std::optional<ReaderErrors::Owner> ReaderErrors::claim(const jsonx::json& message, InFlight& inFlight) {
    const std::string text = message.find("exception").text();
    const jsonx::json& id = message.find("id");

    // A command the reader parsed, named by its "id".
    const std::string ownId = id.kind() == jsonx::json::String ? id.text() : std::string();
    if (inFlight.find(ownId)) return claimCommand(message, ownId, inFlight);

    // One varnod saw fail, by the start the error quotes; before a command
    // only quoted, which a text that is no JSON may seem to quote too.
    for (auto it = expected_.begin(); it != expected_.end(); ++it) {
        if (text.find(it->head) == std::string::npos) continue;
        Owner owner{it->client, message};
        expected_.erase(it);
        return owner;
    }
    std::size_t quoteAt = std::string::npos;
    if (const std::optional<std::string> quoted = quotedId(text, quoteAt))
        if (inFlight.find(*quoted)) return claimCommand(message, *quoted, inFlight);

    // Else the oldest of those it saw fail: the reader reports in order.
    if (expected_.empty()) return std::nullopt;
    Owner owner{expected_.front().client, message};
    expected_.pop_front();
    return owner;
}

ReaderErrors::Owner ReaderErrors::claimCommand(const jsonx::json& message, const std::string& driverId,
                                               InFlight& inFlight) {
    const PendingCommand& command = *inFlight.find(driverId);
    Owner owner{command.client, message};
    const jsonx::json& id = message.find("id");
    if (id.kind() == jsonx::json::String && InFlight::split(id.text()))
        owner.message.member("id") = command.id.empty() ? std::string(common::kEventIdText) : command.id;
    // The quoted command shows the client's own id.
    std::string text = message.find("exception").text();
    std::size_t quoteAt = std::string::npos;
    if (const std::optional<std::string> quoted = quotedId(text, quoteAt); quoted && *quoted == driverId.substr(0, quoted->size())) {
        text.erase(quoteAt + 6, quoted->size());
        owner.message.member("exception") = text;
    }
    inFlight.finish(driverId);
    return owner;
}

}  // namespace varnod
