/*
 * Builds JSON messages and wraps each in the same frame, so the strings returned are complete and
 * ready to send.
 */
#include "varnod/Notices.h"

#include "common/EventId.h"
#include "common/Time.h"
#include "json/jsonx.h"

namespace varnod {

std::string framed(const std::string& json) {
    std::string bytes;
    bytes.reserve(json.size() + 2);
    bytes += '\n';
    bytes += json;
    // The NUL is part of the string, so its length must come from size(); read as a C string it
    // would lose its end mark.
    bytes += '\0';
    return bytes;
}

std::string driverEndedIndication(int channel, const std::string& port, const std::string& reason) {
    jsonx::json message;
    message.member("ch") = channel;
    message.member("id") = common::kEventIdText;
    // info and data refer to places inside message, so what is set on them appears in the text
    // dumped at the end.
    jsonx::json& info = message.member("info");
    info.member("event") = "disconnect_indication";
    jsonx::json& data = info.member("data");
    data.member("ch") = channel;
    data.member("port") = port;
    data.member("reason") = reason;
    return framed(message.dump());
}

std::string driverRestarted(int channel, const std::string& id) {
    jsonx::json message;
    message.member("ch") = channel;
    message.member("exception") = kDriverRestarted;
    message.member("id") = id.empty() ? std::string(common::kEventIdText) : id;
    message.member("tm") = static_cast<long long>(common::minuteMillis());
    return framed(message.dump());
}

std::string notice(const std::string& text, const std::string& reason) {
    jsonx::json message;
    message.member("exception") = text;
    message.member("id") = common::kEventIdText;
    // An empty reason leaves the member out altogether.
    if (!reason.empty()) message.member("reason") = reason;
    return framed(message.dump());
}

}  // namespace varnod
