/*
 * Turns command-line texts into checked values, throwing UsageError with a message that names the
 * argument and what it accepts. Numbers end in integerArgument, mostly by way of limitedArgument,
 * which first works out the range from the protocol's parameter tables. clockData and rawCommand
 * build JSON instead: one from a checked calendar time, the other from the user's own text.
 */
#include "cli/Arguments.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "cli/Failure.h"
#include "client/Identity.h"
#include "protocol/TcuClock.h"
#include "common/System.h"
#include "common/Time.h"
#include "protocol/Commands.h"

namespace cli {

// Takes digits with an optional leading minus and nothing else: "007" gives 7, while "+5", " 5"
// and "-" are refused.
int integerArgument(const std::string& text, int low, int high, const std::string& what) {
    const std::string range = std::to_string(low) + "-" + std::to_string(high);
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    long v = 0;
    // Nine digits at most, leading zeros included, keep v below 1,000,000,000, so the sum cannot
    // overflow even a 32-bit long.
    if (i >= text.size() || text.size() - i > 9)
        throw UsageError(what + " must be a number " + range + ", not \"" + text + "\"");
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') throw UsageError(what + " must be a number " + range + ", not \"" + text + "\"");
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < low || v > high) throw UsageError(what + " must be " + range + ", not " + text);
    return static_cast<int>(v);
}

int limitedArgument(const std::string& text, const protocol::Parameter& parameter, std::int64_t low, std::int64_t high,
                    const std::string& what) {
    // The range is the overlap of the caller's limits and the parameter's: 0-100 against a
    // parameter that takes 0-254 gives 0-100. The int limits join in so that the casts below lose
    // nothing.
    const std::int64_t from = std::max({low, parameter.low, std::int64_t{INT_MIN}});
    const std::int64_t to = std::min({high, parameter.high, std::int64_t{INT_MAX}});
    return integerArgument(text, static_cast<int>(from), static_cast<int>(to), what);
}

int channelArgument(const std::string& text) {
    // The limit of nine digits also keeps std::stoi from throwing out_of_range, which would not be
    // a UsageError.
    const bool digits = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) throw UsageError("--ch needs a channel number, not \"" + text + "\"");
    return std::stoi(text);
}

std::array<int, 4> radioAddressArgument(const std::string& text) {
    const std::optional<std::array<int, 4>> address = client::parseRadioAddress(text);
    if (!address)
        throw UsageError("--tcu needs a radio address such as 01-02-03-04, not \"" + text + "\"");
    return *address;
}

int fixedPercent(const std::string& text) {
    // -1 lies outside the 0-100 accepted below, so it cannot be mistaken for a percentage.
    if (text == "off") return -1;
    return limitedArgument(text, protocol::dataOf("setFixed").member("br"), 0, 100, "PERCENT (or off)");
}

std::array<int, 4> luminaireAddress(const std::string& text) {
    const protocol::Parameter& ip = protocol::dataOf("setBR").member("ip");
    std::array<int, 4> address{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t dot = text.find('.', start);
        // The first three numbers need a dot after them and the fourth must have none. "1.2.3"
        // fails at the third number, "1.2.3.4.5" at the fourth.
        if ((i < 3) == (dot == std::string::npos))
            throw UsageError("ADDRESS must be four numbers a.b.c.d, each 0-255, not \"" + text + "\"");
        const std::string part = text.substr(start, i < 3 ? dot - start : std::string::npos);
        address[i] = limitedArgument(part, ip.element(), 0, 255, "each number of ADDRESS");
        start = dot + 1;
    }
    return address;
}

jsonx::json clockData(const std::string& when, std::time_t now) {
    std::tm t{};
    if (when == "now") {
        // Not a UsageError, since "now" was a correct argument.
        if (!common::localTime(now, t)) throw std::runtime_error("the local time is not known");
    } else {
        int y, mo, d, h, mi, s;
        char tail;
        // tail catches anything after the seconds: a seventh conversion makes the count differ
        // from 6. The separators are checked by position as well because %d skips leading spaces:
        // " 2024-1-02T03:04:05" has 19 characters and converts six fields, but fails at when[4].
        if (when.size() != 19 || std::sscanf(when.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6 ||
            when[4] != '-' || when[7] != '-' || when[10] != 'T' || when[13] != ':' || when[16] != ':')
            throw UsageError("the time must be now or YYYY-MM-DDTHH:MM:SS (local time), not \"" + when + "\"");
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        // Negative means it is not known whether summer time applies; the text does not say.
        t.tm_isdst = -1;
        // The calendar normalises without the local zone's gaps, so an
        // impossible date (31 April) shows as a changed field.
        const common::CivilTime check = common::civilTime(common::civilSeconds(y, mo, d, h, mi, s));
        if (check.year != y || check.month != mo || check.day != d || check.hour != h || check.minute != mi ||
            check.second != s)
            throw UsageError("there is no such time: " + when);
        // The driver takes years from 2000 on; the TCU keeps two digits of them.
        const std::int64_t first = std::max<std::int64_t>(2000, protocol::dataOf("setRTC").member("year").low);
        if (y < first || y > first + 99)
            throw UsageError("the TCU keeps years " + std::to_string(first) + "-" + std::to_string(first + 99) + ", not " +
                             std::to_string(y));
        t.tm_wday = static_cast<int>(check.weekday);
    }
    return protocol::setClockData(t);
}

std::string controlSetting(const std::string& text) {
    // The minimum size comes from the protocol's description of setCS, so the check follows that
    // table.
    if (text.size() < protocol::dataOf("setCS").minSize) throw UsageError("TEXT must not be empty");
    for (const unsigned char c : text)
        if (c < 0x20 || c >= 0x7F)
            throw UsageError("TEXT may hold printable ASCII characters only");
    return text;
}

jsonx::json rawCommand(const std::string& text) {
    // JSON has no raw control bytes, and the driver takes 0x02 as the end of
    // a command: one inside a string would cut the command in two.
    for (const unsigned char c : text)
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            throw UsageError("JSON is not valid: a control byte (" + std::to_string(c) +
                             ") in the text; inside a string write it as \\u00XX");
    jsonx::json command;
    try {
        command = jsonx::json::parse(text);
    } catch (const std::exception& e) {
        throw UsageError(std::string("JSON is not valid: ") + e.what());
    }
    // The kind is checked before the lookup, as an array or a bare number is valid JSON too.
    if (command.kind() != jsonx::json::Object) throw UsageError("JSON must be a command object such as {\"cmd\":\"getRTC\"}");
    const jsonx::json& cmd = command.find("cmd");
    if (cmd.kind() != jsonx::json::String || cmd.text().empty())
        throw UsageError("the command object needs a \"cmd\" text, such as {\"cmd\":\"getRTC\"}");
    if (cmd.text() == "quit") throw UsageError("quit is what varno sends by itself after every command");
    // Only "cmd" has been looked at; the other members are returned as parsed, with no check
    // against the protocol's limits here.
    return command;
}

}  // namespace cli
