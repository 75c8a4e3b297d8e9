/*
 * Frames outgoing commands and interprets messages that have already been split and parsed.
 * Classification is written once, against a presence test, and the JSON overload only supplies
 * that test. The readers of single members check the kind first and fall back to a default, so an
 * unexpected type gives no error.
 */
#include "client/Protocol.h"

#include <cstdio>
#include <cstring>

namespace client {

namespace {

bool present(const jsonx::json& message, const char* key) {
    const jsonx::json::Kind k = message.find(key).kind();
    return k != jsonx::json::Undefined && k != jsonx::json::Null;
}

}  // namespace

std::string frameCommand(const jsonx::json& command) {
    return command.dump() + "\x02\n";
}

// The order of the tests decides: a message with both "progress" and "info" is Progress.
MessageKind kindOf(const std::function<bool(const char* key)>& present) {
    if (present("progress")) return MessageKind::Progress;
    if (present("monitor")) return MessageKind::Monitor;
    if (present("exception")) return MessageKind::Exception;
    if (present("info")) return MessageKind::Info;
    return MessageKind::Response;
}

MessageKind kindOf(const jsonx::json& message) {
    return kindOf([&message](const char* key) { return present(message, key); });
}

// Text, booleans and absent members give the fallback; a numeric string is not converted.
int intOr(const jsonx::json& value, int fallback) {
    switch (value.kind()) {
    case jsonx::json::Integer:
    case jsonx::json::Unsigned:
    case jsonx::json::Real:
        return static_cast<int>(value.toInt());
    default:
        return fallback;
    }
}

std::string infoEvent(const jsonx::json& message) {
    const jsonx::json& event = message.find("info").find("event");
    return event.kind() == jsonx::json::String ? event.text() : std::string();
}

// Stricter than intOr: a "tm" that is a real number is ignored, and the text stands alone.
std::string monitorLine(const jsonx::json& message) {
    const std::string text = protocol::withoutSpaceAround(message.find("monitor").toText());
    const jsonx::json& tm = message.find("tm");
    if (tm.kind() != jsonx::json::Integer && tm.kind() != jsonx::json::Unsigned) return text;
    return timeStampPrefix(static_cast<long long>(tm.toInt())) + text;
}

// 5007 gives "05.007: ". Seconds do not roll over into minutes, so 75000 gives "75.000: ".
std::string timeStampPrefix(long long ms) {
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "%02lld.%03lld: ", ms / 1000, ms % 1000);
    return prefix;
}

}  // namespace client
