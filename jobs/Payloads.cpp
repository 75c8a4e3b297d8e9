#include "common/Time.h"
#include "jobs/Payloads.h"

namespace jobs {

namespace {

jsonx::json stamped(int channel) {
    jsonx::json payload;
    payload.member("ch") = static_cast<std::int64_t>(channel);
    payload.member("tm") = common::minuteMillis();
    return payload;
}

}  // namespace

jsonx::json exceptionPayload(int channel, const std::string& text, const std::string& id) {
    jsonx::json payload = stamped(channel);
    payload.member("exception") = text;
    if (!id.empty())
        payload.member("id") = id;
    return payload;
}

jsonx::json monitorPayload(int channel, const std::string& line) {
    jsonx::json payload = stamped(channel);
    payload.member("monitor") = line;
    return payload;
}

jsonx::json progressPayload(int channel, int value, const std::string& id) {
    jsonx::json payload = stamped(channel);
    payload.member("progress") = static_cast<std::int64_t>(value);
    if (!id.empty())
        payload.member("id") = id;
    return payload;
}

}  // namespace jobs
