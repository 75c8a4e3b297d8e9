// The check of a command that arrives on a TCU's command topic: only the
// shape {"cmd", "data", "id"} with a known command passes, before anything
// reaches the driver.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "json/jsonx.h"

namespace bridge {

// Commands larger than this are refused unread (a full scenery upload is
// well below it).
inline constexpr std::size_t kMaxCommandBytes = 256 * 1024;
inline constexpr std::size_t kMaxIdLength = 64;

struct CheckedCommand {
    std::string cmd;
    std::string id;
    jsonx::json data;  // Undefined when the command carried none
};

struct Refusal {
    std::string id;      // the command's id when it was a usable one, else empty
    std::string reason;  // what was wrong, for the sender
};

using CheckResult = std::variant<CheckedCommand, Refusal>;

// Whether text can be a command id: 1 to 64 of A-Z a-z 0-9 . _ - : (it
// becomes a topic level of the reply).
bool usableId(const std::string& text);

// Checks payload: one JSON object and nothing after it (its escapes decoded
// as JSON has them, so that an escaped control character counts as one),
// whose only members
// are "cmd" (a string naming a driver command other than "quit", which would
// end the bridge's driver), "id" (a usable id) and optionally "data", whose
// texts are valid UTF-8 without control characters. "ch" is refused: the
// topic names the TCU.
CheckResult checkCommand(const std::string& payload);

}  // namespace bridge
