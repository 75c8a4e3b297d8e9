// The host side of the driver's protocol: how a command is framed, how the
// driver's output is cut into messages, and what kind each message is.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "json/jsonx.h"
#include "protocol/MessageSplitter.h"

namespace client {

// The compact JSON text of command followed by 0x02 and 0x0A.
std::string frameCommand(const jsonx::json& command);

// The driver's output cut into messages (at NUL bytes, with a size cap).
using protocol::kMaxDriverMessage;
using protocol::MessageSplitter;

// What a message is, by its first present member (there and not null) in
// this order: "progress", "monitor", "exception", "info"; anything else is
// a response to a command. present tells whether a member is present, so
// that any JSON type can be classified by the same rule.
enum class MessageKind { Progress, Monitor, Exception, Info, Response };
MessageKind kindOf(const std::function<bool(const char* key)>& present);
MessageKind kindOf(const jsonx::json& message);

// A number member as an int (a channel, say); fallback when it is none.
int intOr(const jsonx::json& value, int fallback);

// The name of an information event ("init_done"), or empty.
std::string infoEvent(const jsonx::json& message);

// A monitor message as VarnoPad shows it: "ss.mmm: " from its "tm", then the
// trimmed text; without "tm" the text alone. Frame lines are decoded from it.
std::string monitorLine(const jsonx::json& message);
// The "ss.mmm: " that stands before a message with this "tm" (milliseconds).
std::string timeStampPrefix(long long ms);

}  // namespace client
