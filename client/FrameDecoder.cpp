/*
 * Turns a monitor line into a FrameRecord, then filters records and writes them as JSON.
 * decodeFrame rejects lines by length and fixed text before it runs the costly pattern, and reads
 * the captured numbers through digitsValue and bracketValue. Both give -1 for what they cannot
 * read, so a frame with a bad number still yields a record.
 */
#include "client/FrameDecoder.h"

#include <cctype>
#include <climits>
#include <regex>

#include "json/jsonx.h"

namespace client {

namespace {

const std::regex& framePattern() {
    // Built on the first call and reused, as compiling a regex for each line would be slow.
    static const std::regex pattern(
        R"(^(\d{2}\.\d{3}): RX\[(\d{1,9})\]: \[#(.{2})/(\d{2}:\d{2})/([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2})/)"
        R"((\d{3})\.(\d{3})\.(\d{3})\.(\d{3}) (\d{3}) (\d{3})\.(\d{3})\.(\d{3})\.(\d{3})\.(\d{3})\.(\d{3})\.)"
        R"((\d{3})\.(\d{3})\[(.*)\](/(\d*))?\]\s*$)",
        std::regex::ECMAScript);
    return pattern;
}

// Capture groups of the pattern.
enum Group {
    // These are positions of the pattern's parentheses, counted from 1: a group added or removed
    // there shifts the numbers after it. Group 22 is the optional "/..." part around kRssi.
    kChannel = 2,
    kDirection = 3,
    kAddress = 8,       // four groups
    kSensorHigh = 19,
    kSensorLow = 20,
    kBracket = 21,
    kRssi = 23,
};

// A run of decimal digits as an int; -1 when empty or too large.
int digitsValue(const std::string& digits) {
    if (digits.empty()) return -1;
    long long v = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
        // Tested at each digit, so v cannot overflow however long the run is.
        if (v > INT_MAX) return -1;
    }
    return static_cast<int>(v);
}

}  // namespace

int bracketValue(const std::string& text) {
    if (text.size() < 2) return -1;
    std::size_t i = 2;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t first = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i] - '0');
        // One above INT_MAX is let through for "-2147483648"; the range check at the end rejects
        // the same digits without the minus.
        if (v > static_cast<long long>(INT_MAX) + 1) return -1;
        ++i;
    }
    // A lone sign or no digit at all. A written "-1" gives the same result, so callers cannot tell
    // the two apart.
    if (i == first) return -1;
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return -1;
    return static_cast<int>(v);
}

std::optional<FrameRecord> decodeFrame(const std::string& line) {
    if (line.size() > kMaxFrameLineLength) return std::nullopt;
    // Most monitor lines are a dialogue's ("TX[0]: [?]"): told apart by the
    // pattern's fixed text before the pattern itself is tried.
    if (line.size() < 11 || line.compare(6, 5, ": RX[") != 0 || line.find("]: [#", 11) == std::string::npos) return std::nullopt;
    std::smatch m;
    if (!std::regex_search(line, m, framePattern())) return std::nullopt;

    FrameRecord record;
    record.channel = digitsValue(m.str(kChannel));
    record.direction = m.str(kDirection);
    for (int i = 0; i < 4; ++i) record.ip[static_cast<std::size_t>(i)] = digitsValue(m.str(kAddress + i));
    // With any other direction both flags stay false, and frameJson leaves out value and rssi.
    if (record.direction == "TX") {
        record.hasValue = true;
        record.value = bracketValue(m.str(kBracket));
    } else if (record.direction == "RX") {
        record.hasRssi = true;
        record.rssi = digitsValue(m.str(kRssi));
        record.hasValue = true;
        // isSensor() reads record.ip, which must be filled by now. A sensor's value is the high
        // number times 4 plus the low one's last two bits: 200 and 007 give 200 * 4 + 3 = 803.
        record.value = record.isSensor()
                           ? digitsValue(m.str(kSensorHigh)) * 4 + (digitsValue(m.str(kSensorLow)) & 3)
                           : bracketValue(m.str(kBracket));
    }
    return record;
}

bool passesFilter(const FrameRecord& record, int filter1, int filter2) {
    if (filter1 != 0 && record.ip[0] != filter1) return false;
    // A sensor with second number 112 passes filter2 = 12, since 112 % 100 = 12.
    if (filter2 != 0 && record.ip[1] % 100 != filter2) return false;
    return true;
}

std::string frameJson(const FrameRecord& record) {
    jsonx::json o = jsonx::json::make(jsonx::json::Object);
    o.member("ch") = record.channel;
    o.member("direction") = record.direction;
    jsonx::json ip = jsonx::json::make(jsonx::json::Array);
    for (const int n : record.ip) ip.append(jsonx::json(n));
    o.member("ip") = ip;
    // The flag decides, not the number: an unreadable value appears as -1.
    if (record.hasValue) o.member("value") = record.value;
    if (record.hasRssi) o.member("rssi") = record.rssi;
    return o.dump();
}

}  // namespace client
