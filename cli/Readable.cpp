#include "cli/Readable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "client/Identity.h"
#include "client/ProgramListing.h"
#include "protocol/TcuClock.h"

namespace cli {

namespace {

const char* const kDays[] = {"", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

std::string dayName(std::int64_t dow) {
    return dow >= 1 && dow <= 7 ? kDays[dow] : "day " + std::to_string(dow);
}

std::string pad(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string dateTime(long long year, long long month, long long day, long long hour, long long min, long long sec) {
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year, month, day, hour, min, sec);
    return text;
}

std::string differenceText(long long seconds) {
    if (seconds == 0) return "the same as this PC";
    const long long a = std::llabs(seconds);
    std::string amount;
    if (a < 120) amount = std::to_string(a) + " s";
    else if (a < 3600) amount = std::to_string(a / 60) + " min " + std::to_string(a % 60) + " s";
    else if (a < 172800) amount = std::to_string(a / 3600) + " h " + std::to_string(a % 3600 / 60) + " min";
    else amount = std::to_string(a / 86400) + " days";
    return amount + (seconds > 0 ? " ahead of this PC" : " behind this PC");
}

}  // namespace

std::string addressText(const jsonx::json& ip) {
    const jsonx::array_t& n = ip.items();
    if (n.size() == 2) return client::networkAddressText({static_cast<int>(n[0].toInt()), static_cast<int>(n[1].toInt())});
    return ip.dump();  // not an address: shown as it came
}

std::string radioAddressText(const jsonx::json& mac) {
    const jsonx::array_t& n = mac.items();
    if (n.size() == 4)
        return client::radioAddressText({static_cast<int>(n[0].toInt()), static_cast<int>(n[1].toInt()),
                                         static_cast<int>(n[2].toInt()), static_cast<int>(n[3].toInt())});
    return mac.dump();
}

std::string modeText(bool rm) { return rm ? "R" : "D"; }

std::string clockText(const jsonx::json& c, std::time_t now) {
    std::string text = dateTime(2000 + c.find("year").toInt(), c.find("month").toInt(), c.find("day").toInt(),
                                c.find("hour").toInt(), c.find("min").toInt(), c.find("sec").toInt()) +
                       " " + dayName(c.find("dow").toInt());
    if (const std::optional<std::int64_t> diff = protocol::clockOffsetSeconds(c, now)) {
        text += ", " + differenceText(*diff);
        if (std::llabs(*diff) > 15) text += " (`varno rtc set now` sets it to this PC's time)";
    }
    return text;
}

jsonx::json clockJson(const jsonx::json& c, std::time_t now) {
    char time[64];
    std::snprintf(time, sizeof time, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld",
                  static_cast<long long>(2000 + c.find("year").toInt()), static_cast<long long>(c.find("month").toInt()),
                  static_cast<long long>(c.find("day").toInt()), static_cast<long long>(c.find("hour").toInt()),
                  static_cast<long long>(c.find("min").toInt()), static_cast<long long>(c.find("sec").toInt()));
    jsonx::json o = jsonx::json::make(jsonx::json::Object);
    o.member("time") = std::string(time);
    o.member("dow") = static_cast<std::int64_t>(c.find("dow").toInt());
    const std::optional<std::int64_t> diff = protocol::clockOffsetSeconds(c, now);
    o.member("offset_s") = diff ? jsonx::json(*diff) : jsonx::json::make(jsonx::json::Null);
    return o;
}

std::string clockDataText(const jsonx::json& d) {
    return dateTime(d.find("year").toInt(), d.find("month").toInt(), d.find("day").toInt(), d.find("hour").toInt(),
                    d.find("min").toInt(), d.find("sec").toInt()) +
           " " + dayName(d.find("dow").toInt());
}

std::string fixedTable(const jsonx::json& values) {
    std::string text = "group  fixed\n";
    std::size_t group = 1;
    for (const jsonx::json& v : values.items()) {
        const long long p = v.toInt();
        text += pad(std::to_string(group++), 7) + (p < 0 ? std::string("off") : std::to_string(p) + " %") + "\n";
    }
    return text;
}

jsonx::json fixedJson(const jsonx::json& values) {
    jsonx::json list = jsonx::json::make(jsonx::json::Array);
    std::int64_t group = 1;
    for (const jsonx::json& v : values.items()) {
        jsonx::json o = jsonx::json::make(jsonx::json::Object);
        o.member("group") = group++;
        o.member("percent") = v.toInt() < 0 ? jsonx::json::make(jsonx::json::Null) : jsonx::json(static_cast<std::int64_t>(v.toInt()));
        list.append(std::move(o));
    }
    return list;
}

jsonx::json programJson(const jsonx::json& lines) {
    jsonx::json list = jsonx::json::make(jsonx::json::Array);
    for (const jsonx::json& line : lines.items()) {
        jsonx::json o = jsonx::json::make(jsonx::json::Object);
        const std::string s = line.toText();
        if (const auto entry = client::parseProgramLine(s)) {
            o.member("group") = entry->group;
            o.member("watts") = static_cast<std::int64_t>(entry->watts);
        } else {
            o.member("line") = s;
        }
        list.append(std::move(o));
    }
    return list;
}

jsonx::json okJson() {
    jsonx::json o = jsonx::json::make(jsonx::json::Object);
    o.member("ok") = true;
    return o;
}

std::string programTable(const jsonx::json& lines) {
    if (lines.items().empty()) return "no program entries\n";
    std::string text = "group  watts\n";
    for (const jsonx::json& line : lines.items()) {
        const std::string s = line.toText();
        if (const auto entry = client::parseProgramLine(s))
            text += pad(std::to_string(entry->group), 7) + std::to_string(entry->watts) + "\n";
        else
            text += s + "\n";
    }
    return text;
}

std::string portsTable(const client::Installation& installation) {
    std::size_t portWidth = 4, descWidth = 11, serialWidth = 6;
    for (const client::Channel& c : installation.channels) {
        portWidth = std::max(portWidth, c.port.size());
        descWidth = std::max(descWidth, c.description.size());
        serialWidth = std::max(serialWidth, c.serial.size());
    }
    std::string text = pad("ch", 4) + pad("port", portWidth + 2) + pad("description", descWidth + 2) +
                       pad("serial", serialWidth + 2) + pad("ip", 9) + pad("mac", 13) + pad("mode", 6) + pad("clock", 9) +
                       "state\n";
    for (const client::Channel& c : installation.channels) {
        text += pad(std::to_string(c.number), 4) + pad(c.port, portWidth + 2) + pad(c.description, descWidth + 2) +
                pad(c.serial.empty() ? "-" : c.serial, serialWidth + 2);
        if (c.lost) {
            text += pad("-", 9) + pad("-", 13) + pad("-", 6) + pad("-", 9) + "unplugged\n";
        } else if (c.connected) {
            const std::string clock =
                c.clockOffset ? (*c.clockOffset > 0 ? "+" : "") + std::to_string(*c.clockOffset) + " s" : std::string("-");
            text += pad(client::networkAddressText(c.ip), 9) + pad(client::radioAddressText(c.mac), 13) +
                    pad(modeText(c.rm), 6) + pad(clock, 9) + "connected\n";
        } else {
            text += pad("-", 9) + pad("-", 13) + pad("-", 6) + pad("-", 9) + "not connected" +
                    (c.failure.empty() ? "" : ": " + c.failure) + (c.reason.empty() ? "" : " (" + c.reason + ")") + "\n";
        }
    }
    return text;
}

std::string driverLine(const client::DriverClient& driver) {
    const std::string text = driver.driverText();
    if (driver.shared()) return "driver: shared, " + text;
    const std::string own = "own driver ";
    return "driver: own, " + (text.rfind(own, 0) == 0 ? text.substr(own.size()) : text);
}

jsonx::json portsJson(const client::Installation& installation) {
    jsonx::json list = jsonx::json::make(jsonx::json::Array);
    for (const client::Channel& c : installation.channels) {
        jsonx::json o = jsonx::json::make(jsonx::json::Object);
        o.member("ch") = c.number;
        o.member("port") = c.port;
        o.member("desc") = c.description;
        if (!c.serial.empty()) o.member("serial") = c.serial;
        o.member("state") = c.lost ? "unplugged" : c.connected ? "connected" : "not connected";
        if (c.connected && !c.lost) {
            o.member("ip") = client::networkAddressText(c.ip);
            o.member("mac") = client::radioAddressText(c.mac);
            o.member("mode") = modeText(c.rm);
            if (c.clockOffset) o.member("clock_offset_s") = static_cast<std::int64_t>(*c.clockOffset);
        } else if (!c.failure.empty()) {
            o.member("failure") = c.failure;
            if (!c.reason.empty()) o.member("reason") = c.reason;
        }
        list.append(std::move(o));
    }
    return list;
}

}  // namespace cli
