/*
 * Builds JSON messages for the host as plain values; nothing here sends them or keeps state beyond
 * one cached identifier text. Information events start from a shared envelope holding the "id" and
 * the event name, and each builder then hangs its own fields under "info"/"data". The start-up
 * exception has no "info" part, and forwarded payloads keep their own shape, gaining only a
 * channel and, if needed, an "id".
 */
#include "driver/Messages.h"

#include "common/Uuid.h"
#include "common/VersionOption.h"

namespace driver {

namespace {

jsonx::json information(const std::string& event) {
    jsonx::json message;
    message.member("id") = eventId();
    message.member("info").member("event") = event;
    return message;
}

}  // namespace

// The static is filled on the first call, once even if threads race, so the returned reference
// stays valid until the program's statics are destroyed.
const std::string& eventId() {
    // The parsed identifier's text form: empty, as everywhere it is used,
    // should the fixed text ever fail to parse.
    static const std::string text = common::eventId().toText();
    return text;
}

jsonx::json greeter() {
    jsonx::json message = information("greeter");
    // A reference into message, so the fields set through it land in the returned value.
    jsonx::json& data = message.member("info").member("data");
    data.member("name") = "VARNO TCU";
    data.member("version") = common::versionText();  // the project version, as --version
    data.member("copyright") = "Copyright (c) 2024-2026 Varno Lighting Systems";
    data.member("website") = "https://www.varno-lighting.example";
    return message;
}

jsonx::json channelsEvent(const std::vector<PortEntry>& ports) {
    jsonx::json message = information("channels");
    // Made an array up front, so that no ports still gives a list and not an absent value.
    jsonx::json list = jsonx::json::make(jsonx::json::Array);
    for (const PortEntry& port : ports) {
        jsonx::json entry;
        entry.member("channel") = port.channel;
        entry.member("port").member("name") = port.name;
        entry.member("port").member("desc") = port.description;
        entry.member("port").member("serial") = port.serial;
        // "lost" appears just for lost ports; its absence means the port is present.
        if (port.lost)
            entry.member("lost") = true;
        list.append(entry);
    }
    message.member("info").member("data") = list;
    return message;
}

jsonx::json unableToConnect(const std::string& reason) {
    jsonx::json message;
    message.member("id") = eventId();
    message.member("exception") = "Unable to connect";
    if (!reason.empty())
        message.member("reason") = reason;
    return message;
}

jsonx::json initDone() {
    return information("init_done");
}

jsonx::json connectIndication(const ChannelIdentity& identity) {
    jsonx::json message = information("connect_indication");
    message.member("ch") = identity.channel;
    jsonx::json& data = message.member("info").member("data");
    data.member("ch") = identity.channel;
    data.member("rm") = identity.rm;
    data.member("clock_offset_s") = identity.clockOffsetS;
    jsonx::json ip = jsonx::json::make(jsonx::json::Array);
    // The cast makes each byte a JSON number, where std::uint8_t is usually a character type: {10,
    // 200} becomes [10,200].
    for (std::uint8_t byte : identity.ip)
        ip.append(jsonx::json(static_cast<int>(byte)));
    data.member("ip") = ip;
    jsonx::json mac = jsonx::json::make(jsonx::json::Array);
    for (std::uint8_t byte : identity.mac)
        mac.append(jsonx::json(static_cast<int>(byte)));
    data.member("mac") = mac;
    if (!identity.port.empty())
        data.member("port") = identity.port;
    return message;
}

jsonx::json disconnectIndication(int channel, const std::string& port, const std::string& reason) {
    jsonx::json message = information("disconnect_indication");
    message.member("ch") = channel;
    jsonx::json& data = message.member("info").member("data");
    data.member("ch") = channel;
    // Written even when empty, whereas connectIndication leaves an empty port out.
    data.member("port") = port;
    data.member("reason") = reason;
    return message;
}

std::string unpluggedReason(const std::string& cause) {
    if (cause.empty())
        return "unplugged";
    // The early return guarantees a first character to look at. Only A to Z is shifted: 'I' is 73,
    // and 73 - 65 + 97 = 105, 'i'.
    std::string words = cause;
    // The system's texts begin with a capital ("Input/output error").
    if (words[0] >= 'A' && words[0] <= 'Z')
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
    return "unplugged (" + words + ")";
}

jsonx::json forwarded(jsonx::json payload, int channel) {
    // Refers into the by-value payload, so the caller's copy keeps its "id"; a non-empty one
    // passes through unchanged, while "ch" is overwritten regardless.
    std::string& id = payload.member("id").asText();
    if (id.empty())
        id = eventId();
    payload.member("ch") = channel;
    return payload;
}

}  // namespace driver
