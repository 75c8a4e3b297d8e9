// Which client a reader error of the driver belongs to. The driver's reader
// reports a command it could not take ("STDIN read exception...") at once,
// in the order the commands came. One it could read names the command,
// either by its "id" or in the text it quotes, and varnod made that id; one
// it could not read (no JSON, too long) varnod saw fail first, as the same
// framing and parser fail on it, and expects here.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "json/jsonx.h"
#include "varnod/InFlight.h"

namespace varnod {

bool isReaderError(const jsonx::json& message);

class ReaderErrors {
public:
    // client sent text, which the driver cannot read either.
    void expect(std::uint64_t client, const std::string& text);

    struct Owner {
        std::uint64_t client = 0;
        jsonx::json message;  // as the client is to get it
    };
    // The client a reader error is for and the error as it is to get it:
    // about a command it names, as the driver would have said it about the
    // client's own (the command is then no longer in flight). Nothing when no client can be
    // told apart; the caller tells every client.
    std::optional<Owner> claim(const jsonx::json& message, InFlight& inFlight);

    void clear() { expected_.clear(); }
    std::size_t expected() const { return expected_.size(); }

private:
    Owner claimCommand(const jsonx::json& message, const std::string& driverId, InFlight& inFlight);

    struct Expected {
        std::uint64_t client;
        std::string head;  // the start of the text, as the driver quotes it
    };
    std::deque<Expected> expected_;
};

}  // namespace varnod
