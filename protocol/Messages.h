// The envelope of a command and the kinds of message the driver writes, as
// data: their members in words and one example each, for hosts and for the
// protocol reference.
#pragma once

#include <string>
#include <vector>

#include "protocol/Parameter.h"

namespace protocol {

// "cmd", "id" and "ch": the members every command may carry besides "data".
const std::vector<Parameter>& envelope();

// A member of a message from the driver.
struct Field {
    std::string name;
    std::string type;     // "integer", "text", ...
    std::string meaning;
};

// A kind of message the driver writes, told apart by one member.
struct MessageKind {
    std::string name;        // "progress", "monitor", "exception", "info", "response"
    std::string identifier;  // the member that marks it; empty for a response
    std::string summary;
    std::vector<Field> fields;
    std::string example;
};

// In the order a host tests for their identifying members; a message that
// has none of them is a response.
const std::vector<MessageKind>& messageKinds();

// An information event: {"info":{"event":name,"data":...},"id":...}.
struct InfoEvent {
    std::string name;     // "greeter", "init_done", ...
    std::string when;     // when the driver writes it
    std::string data;     // its "data" in words; empty when it has none
    std::string example;
};

const std::vector<InfoEvent>& infoEvents();

}  // namespace protocol
