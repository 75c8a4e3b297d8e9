#include "cli/Readable.h"

#include <cstdio>
#include <cstdlib>

#include "client/ProgramListing.h"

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
    std::string text;
    for (const jsonx::json& n : ip.items()) text += (text.empty() ? "" : ".") + n.toText();
    return text;
}

std::string radioAddressText(const jsonx::json& mac) {
    std::string text;
    for (const jsonx::json& n : mac.items()) {
        char b[24];
        std::snprintf(b, sizeof b, "%02lld", static_cast<long long>(n.toInt()));
        text += (text.empty() ? "" : "-") + std::string(b);
    }
    return text;
}

std::string modeText(bool rm) { return rm ? "R" : "D"; }

std::string clockText(const jsonx::json& c, std::time_t now) {
    const long long year = 2000 + c.find("year").toInt(), month = c.find("month").toInt(), day = c.find("day").toInt();
    const long long hour = c.find("hour").toInt(), min = c.find("min").toInt(), sec = c.find("sec").toInt();
    std::tm t{};
    t.tm_year = static_cast<int>(year - 1900);
    t.tm_mon = static_cast<int>(month - 1);
    t.tm_mday = static_cast<int>(day);
    t.tm_hour = static_cast<int>(hour);
    t.tm_min = static_cast<int>(min);
    t.tm_sec = static_cast<int>(sec);
    t.tm_isdst = -1;
    const std::time_t tcu = std::mktime(&t);
    std::string text = dateTime(year, month, day, hour, min, sec) + " " + dayName(c.find("dow").toInt());
    if (tcu != static_cast<std::time_t>(-1)) {
        const long long diff = static_cast<long long>(tcu) - static_cast<long long>(now);
        text += ", " + differenceText(diff);
        if (std::llabs(diff) > 15) text += " (`varno rtc set now` sets it to this PC's time)";
    }
    return text;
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
    std::size_t portWidth = 4, descWidth = 11;
    for (const client::Channel& c : installation.channels) {
        portWidth = std::max(portWidth, c.port.size());
        descWidth = std::max(descWidth, c.description.size());
    }
    std::string text = pad("ch", 4) + pad("port", portWidth + 2) + pad("description", descWidth + 2) + pad("ip", 9) +
                       pad("mac", 13) + pad("mode", 6) + "state\n";
    for (const client::Channel& c : installation.channels) {
        text += pad(std::to_string(c.number), 4) + pad(c.port, portWidth + 2) + pad(c.description, descWidth + 2);
        if (c.connected) {
            char mac[32];
            std::snprintf(mac, sizeof mac, "%02d-%02d-%02d-%02d", c.mac[0], c.mac[1], c.mac[2], c.mac[3]);
            text += pad(std::to_string(c.ip[0]) + "." + std::to_string(c.ip[1]), 9) + pad(mac, 13) + pad(modeText(c.rm), 6) +
                    "connected\n";
        } else {
            text += pad("-", 9) + pad("-", 13) + pad("-", 6) + "not connected" + (c.failure.empty() ? "" : ": " + c.failure) +
                    (c.reason.empty() ? "" : " (" + c.reason + ")") + "\n";
        }
    }
    return text;
}

jsonx::json portsJson(const client::Installation& installation) {
    jsonx::json list = jsonx::json::make(jsonx::json::Array);
    for (const client::Channel& c : installation.channels) {
        jsonx::json o = jsonx::json::make(jsonx::json::Object);
        o.member("ch") = c.number;
        o.member("port") = c.port;
        o.member("desc") = c.description;
        o.member("state") = c.connected ? "connected" : "not connected";
        if (c.connected) {
            jsonx::json ip = jsonx::json::make(jsonx::json::Array), mac = jsonx::json::make(jsonx::json::Array);
            for (int n : c.ip) ip.append(jsonx::json(n));
            for (int n : c.mac) mac.append(jsonx::json(n));
            o.member("ip") = ip;
            o.member("mac") = mac;
            o.member("mode") = modeText(c.rm);
        } else if (!c.failure.empty()) {
            o.member("failure") = c.failure;
            if (!c.reason.empty()) o.member("reason") = c.reason;
        }
        list.append(std::move(o));
    }
    return list;
}

}  // namespace cli
