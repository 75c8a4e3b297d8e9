// The words of the driver's reader errors and the way they quote a command,
// written once for the driver that reports them and for varnod, which hands
// each to the client whose command it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "json/utf.h"

namespace protocol {

// Every reader error begins with this.
inline constexpr const char* kReaderError = "STDIN read exception";
// For a command it could not take, these words and the command quoted follow.
inline constexpr const char* kParseErrorFor = "STDIN parse error for string ";
// A quote holds the start of a command only: the host knows what it sent,
// and a huge command must not come back as a huge message.
inline constexpr std::size_t kQuotedBytes = 256;

// text as a reader error quotes it: its start within double quotes, with
// "..." before the closing one when there is more of it.
inline std::string quotedStart(const std::string& text) {
    const std::string start = utf::head(text, kQuotedBytes);
    return "\"" + start + (start.size() < text.size() ? "...\"" : "\"");
}

// The size of quotedStart(text).
inline std::size_t quotedSize(std::string_view text) {
    if (text.size() <= kQuotedBytes) return text.size() + 2;
    return quotedStart(std::string(text.substr(0, kQuotedBytes + 1))).size();
}

}  // namespace protocol
