// The checks of a command's texts that every host makes before it sends
// one: valid UTF-8 and no control characters. Each returns why a value is
// refused, or nothing when it may be sent.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "json/jsonx.h"

namespace protocol {

// The offset of the first control character of text (a byte 0x00 to 0x1F
// or 0x7F), or npos.
std::size_t firstControl(const std::string& text);

// Why text cannot be sent as a command's string: it is not UTF-8 ("not valid
// UTF-8 at byte 3"), or it holds a control character, U+0000 to U+001F or
// U+007F ("control character 0x01 at byte 3"). Nothing when it can.
std::optional<std::string> textRefusal(const std::string& text);

// textRefusal for every string of value, member names included, the reason
// led by the path of the first refused one: "data.name: control character
// 0x0a at byte 2". path names value itself ("data").
std::optional<std::string> dataRefusal(const jsonx::json& value, const std::string& path = "data");

}  // namespace protocol
