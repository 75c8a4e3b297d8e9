// The host side of the driver's protocol: how a command is framed, how the
// driver's output is cut into messages, and what kind each message is.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "json/jsonx.h"

namespace client {

// The compact JSON text of command followed by 0x02 and 0x0A.
std::string frameCommand(const jsonx::json& command);

// Cuts the driver's standard output at NUL bytes. Each message is handed on
// without its NUL and without the white space around it; empty ones are
// dropped. Bytes after the last NUL wait for the next feed.
class MessageSplitter {
public:
    void feed(const char* data, std::size_t size, const std::function<void(const std::string&)>& message);
    // Bytes of a message not yet ended.
    std::size_t pending() const { return buffer_.size(); }

private:
    std::string buffer_;
};

// What a message is, by its first present member in the order a host tests
// them: "progress", "monitor", "exception", "info"; anything else is a
// response to a command.
enum class MessageKind { Progress, Monitor, Exception, Info, Response };
MessageKind kindOf(const jsonx::json& message);

// The name of an information event ("init_done"), or empty.
std::string infoEvent(const jsonx::json& message);

// A monitor message as VarnoPad shows it: "ss.mmm: " from its "tm", then the
// trimmed text; without "tm" the text alone. Frame lines are decoded from it.
std::string monitorLine(const jsonx::json& message);

}  // namespace client
