// Cuts the driver's standard output into its messages: each ends at a NUL
// byte. The one reader of that framing, for the hosts, the test harness and
// the driver's own tests alike (the other direction is CommandFramer's).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace protocol {

// The longest driver message a host keeps. The driver's largest, the
// listing of a TCU's whole scenery, is well below a mebibyte; anything
// longer is a fault and must not grow a host's memory without end.
inline constexpr std::size_t kMaxDriverMessage = 16u * 1024 * 1024;

// Bytes after the last NUL wait for the next feed.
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

// text without the white space around it, as a Trimmed message is cut.
std::string withoutSpaceAround(const std::string& text);

}  // namespace protocol
