#include "bridge/CommandCheck.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "client/StandardJson.h"
#include "protocol/Commands.h"
#include "protocol/TextChecks.h"

namespace bridge {

bool usableId(const std::string& text) {
    if (text.empty() || text.size() > kMaxIdLength) return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-' || c == ':';
        if (!ok) return false;
    }
    return true;
}

CheckResult checkCommand(const std::string& payload) {
    if (payload.size() > kMaxCommandBytes)
        return Refusal{"", "payload of " + std::to_string(payload.size()) + " bytes is larger than the " +
                               std::to_string(kMaxCommandBytes) + " accepted"};
    if (payload.find_first_not_of(" \t\r\n") == std::string::npos) return Refusal{"", "the payload is empty"};
    // JSON has no raw control bytes, and the driver reads 0x02 as the end of a
    // command: one inside a string would cut the command there and hand the
    // driver the rest as another one.
    for (const char c : payload) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", byte);
            return Refusal{"", std::string("control byte ") + hex + " in the payload: JSON writes it escaped (\\u00XX)"};
        }
    }
    jsonx::json value;
    try {
        // One object and nothing after it (bytes past it would pass unseen),
        // its escapes read as the sender meant them: "\r" is a carriage
        // return, checked as such, not the letter the driver's reader keeps.
        value = client::parseStandardJson(payload);
    } catch (const std::exception& e) {
        return Refusal{"", std::string("not valid JSON: ") + e.what()};
    }
    if (value.kind() != jsonx::json::Object) return Refusal{"", "not a JSON object"};

    const jsonx::json& idValue = value.find("id");
    std::string id;
    if (idValue.kind() == jsonx::json::String && usableId(idValue.text())) id = idValue.text();

    for (const auto& [key, member] : value.members()) {
        (void)member;
        // Quoted in the refusal below only once it is known to be plain text.
        if (std::optional<std::string> why = protocol::textRefusal(key)) return Refusal{id, "a member name: " + *why};
        if (key == "ch") return Refusal{id, "member \"ch\" is not accepted: the topic names the TCU"};
        if (key != "cmd" && key != "id" && key != "data")
            return Refusal{id, "member \"" + key + "\" is not accepted: a command has only \"cmd\", \"data\" and \"id\""};
    }
    if (idValue.kind() == jsonx::json::Undefined) return Refusal{"", "member \"id\" is missing"};
    if (id.empty())
        return Refusal{"", "member \"id\" must be a string of 1 to 64 characters A-Z a-z 0-9 . _ - :"};

    const jsonx::json& cmdValue = value.find("cmd");
    if (cmdValue.kind() == jsonx::json::Undefined) return Refusal{id, "member \"cmd\" is missing"};
    if (cmdValue.kind() != jsonx::json::String) return Refusal{id, "member \"cmd\" is not a string"};
    const std::string& cmd = cmdValue.text();
    const protocol::Command* known = protocol::findCommand(cmd);
    if (known == nullptr) return Refusal{id, "unknown command \"" + cmd + "\""};
    if (known->endsDriver)
        return Refusal{id, "command \"" + cmd + "\" is not accepted from the broker: it would end the driver"};

    // Texts the TCU would get garbled or cut: as every host checks them.
    const jsonx::json& data = value.find("data");
    if (std::optional<std::string> why = protocol::dataRefusal(data)) return Refusal{id, *why};

    return CheckedCommand{cmd, id, data};
}

}  // namespace bridge
