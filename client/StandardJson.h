// JSON as other programs write it, for the driver's reader. That reader keeps
// an escaped character's letters ("\n" reads as "n", "\u00e9" as "u00e9"),
// which is the driver's own protocol; a host that takes JSON from somewhere
// else (a broker's client) decodes the escapes first, so that what is checked
// and sent is what the sender meant.
#pragma once

#include <string>

#include "json/jsonx.h"

namespace client {

// text with every escape inside its strings replaced by the UTF-8 bytes it
// stands for, except \" and \\, which the driver's reader takes as they are.
// Throws std::runtime_error for an escape JSON does not have, a \u without
// four hexadecimal digits, or a surrogate without its other half.
std::string decodeJsonEscapes(const std::string& text);

// One JSON value and nothing after it, its escapes read as JSON means them.
// Throws std::runtime_error as decodeJsonEscapes and jsonx::json::parseWhole.
jsonx::json parseStandardJson(const std::string& text);

}  // namespace client
