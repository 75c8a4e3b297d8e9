// The driver's commands as data: each name, the "data" it takes with its
// limits, what its response carries, and one example. The driver checks
// "data" against these limits; hosts check their input against them before
// they send, and the protocol reference is made from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Parameter.h"

namespace protocol {

struct Command {
    std::string name;     // "getRTC"; case-sensitive
    std::string family;   // the group it is listed in: "Identity and clock", ...
    std::string summary;  // what it does, one sentence
    // Refused with "Not connected to TCU" on a channel whose TCU is not
    // connected (getMode, init, reboot and quit run without).
    bool needsConnection = true;
    std::optional<Parameter> data;  // the "data" member; none when it takes nothing
    std::string result;             // the response's "result", in words
    std::string progress;           // its progress events, in words; empty: none
    std::string notes;              // anything else a host must know; may be empty
    std::string example;            // a command as a host writes it
    std::string exampleResponse;    // the driver's response to it; empty: none
    bool endsDriver = false;        // quit: the driver ends, nothing answers
};

// Every command of the protocol, in the order the reference lists them.
const std::vector<Command>& commands();

// The command called name, or nullptr.
const Command* findCommand(std::string_view name);
// The same; throws std::logic_error for a name the table lacks.
const Command& command(std::string_view name);

// The "data" of a command that takes one; throws std::logic_error otherwise.
const Parameter& dataOf(std::string_view name);

}  // namespace protocol
