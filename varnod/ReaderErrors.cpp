#include "varnod/ReaderErrors.h"

#include "json/utf.h"
#include "protocol/ReaderErrorText.h"

namespace varnod {

namespace {

// The driver quotes up to 256 bytes of a command; this much of its start
// is enough to know it.
constexpr std::size_t kHeadBytes = 64;

// The id a quoted command carried, "#<n>:..." as InFlight made it, found
// after the member name it has in the compact text varnod sent.
std::optional<std::string> quotedId(const std::string& text) {
    static const std::string member = "\"id\":\"#";
    const std::size_t at = text.find(member);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t start = at + member.size() - 1;
    const std::size_t colon = text.find(':', start);
    if (colon == std::string::npos) return std::nullopt;
    return text.substr(start, colon + 1 - start);
}

}  // namespace

bool isReaderError(const jsonx::json& message) {
    const jsonx::json& text = message.find("exception");
    return text.kind() == jsonx::json::String && text.text().rfind(protocol::kReaderError, 0) == 0;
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
    if (const std::optional<std::string> quoted = quotedId(text))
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
    // The error as the driver would have written it about the client's own
    // command: the client's id where the reader names one, else none, and
    // the client's text in the quote.
    std::string text = message.find("exception").text();
    const std::string lead = std::string(protocol::kReaderError) + protocol::kParseErrorFor;
    if (text.compare(0, lead.size(), lead) == 0 && text.size() >= lead.size() + command.sentQuoteSize)
        text.replace(lead.size(), command.sentQuoteSize, command.quoted);
    Owner owner{command.client, jsonx::json::make(jsonx::json::Object)};
    for (const auto& member : message.members()) {
        if (member.first == "id") continue;
        owner.message.setMember(member.first, member.first == "exception" ? jsonx::json(text) : member.second);
    }
    if (command.idInErrors) owner.message.member("id") = command.id;
    inFlight.finish(driverId);
    return owner;
}

}  // namespace varnod
