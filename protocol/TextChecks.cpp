/*
 * Looks for text that is not valid UTF-8 or holds control characters, in one string or in a whole
 * JSON value, and words the reason. dataRefusal walks the value depth first and stops at the first
 * refusal, whose path names the place.
 */
#include "protocol/TextChecks.h"

#include <cstdio>

#include "json/utf.h"
#include "protocol/Parameter.h"

namespace protocol {

std::size_t firstControl(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With a signed char the UTF-8 bytes above 0x7F would be negative and count as below 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return i;
    }
    return std::string::npos;
}

std::optional<std::string> textRefusal(const std::string& text) {
    const std::size_t bad = utf::firstInvalid(text);
    if (bad != std::string::npos) return "not valid UTF-8 at byte " + std::to_string(bad);
    const std::size_t control = firstControl(text);
    if (control != std::string::npos) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(text[control]));
        return std::string("control character ") + hex + " at byte " + std::to_string(control);
    }
    return std::nullopt;
}

std::optional<std::string> dataRefusal(const jsonx::json& value, const std::string& path) {
    switch (value.kind()) {
    case jsonx::json::String:
        if (auto reason = textRefusal(value.text())) return path + ": " + *reason;
        return std::nullopt;
    case jsonx::json::Array: {
        const jsonx::array_t& items = value.items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (auto reason = dataRefusal(items[i], elementPath(path, i))) return reason;
        return std::nullopt;
    }
    case jsonx::json::Object:
        for (const auto& [key, member] : value.members()) {
            // The key is checked before it becomes part of a path, so a refused one is not quoted
            // in the reason.
            if (auto reason = textRefusal(key)) return path + ": member name " + *reason;
            if (auto reason = dataRefusal(member, memberPath(path, key))) return reason;
        }
        return std::nullopt;
    // Numbers, booleans and null hold no text.
    default:
        return std::nullopt;
    }
}

}  // namespace protocol
