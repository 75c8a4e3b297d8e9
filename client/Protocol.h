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

// The longest driver message a host keeps. The driver's largest, the
// listing of a TCU's whole scenery, is well below a mebibyte; anything
// longer is a fault and must not grow a host's memory without end.
inline constexpr std::size_t kMaxDriverMessage = 16u * 1024 * 1024;

// Cuts the driver's standard output at NUL bytes. Bytes after the last NUL
// wait for the next feed.
class MessageSplitter {
public:
    enum class Form {
        Trimmed,  // without the NUL and the white space around; empty ones dropped
        Raw,      // exactly as written, NUL excepted; empty ones too
    };
    explicit MessageSplitter(Form form = Form::Trimmed, std::size_t cap = kMaxDriverMessage);

    using Sink = std::function<void(const std::string&)>;
    // A message longer than the cap is skipped up to its NUL: never kept
    // whole, and reported once to oversized (when given).
    void feed(const char* data, std::size_t size, const Sink& message, const std::function<void()>& oversized = {});
    // Bytes of a message not yet ended (those kept).
    std::size_t pending() const { return buffer_.size(); }
    const std::string& partial() const { return buffer_; }
    std::size_t cap() const { return cap_; }

private:
    Form form_;
    std::size_t cap_;
    std::string buffer_;
    bool skipping_ = false;  // inside a message past the cap
};

// What a message is, by its first present member (there and not null) in
// this order: "progress", "monitor", "exception", "info"; anything else is
// a response to a command. present tells whether a member is present, so
// that any JSON type can be classified by the same rule.
enum class MessageKind { Progress, Monitor, Exception, Info, Response };
MessageKind kindOf(const std::function<bool(const char* key)>& present);
MessageKind kindOf(const jsonx::json& message);

// The name of an information event ("init_done"), or empty.
std::string infoEvent(const jsonx::json& message);

// A monitor message as VarnoPad shows it: "ss.mmm: " from its "tm", then the
// trimmed text; without "tm" the text alone. Frame lines are decoded from it.
std::string monitorLine(const jsonx::json& message);

}  // namespace client
