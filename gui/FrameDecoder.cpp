/*
 * Decodes one monitor line into a FrameRecord, and filters and serialises such records.
 * decodeFrame refuses overlong lines, matches the rest against one shared pattern and fills the
 * record from its numbered groups. The value comes from the bracketed text through bracketValue
 * or, for a received sensor frame, from two number groups before it. An unreadable number becomes
 * -1 and does not reject the line.
 */
#include "gui/FrameDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <climits>
#include <regex>

namespace gui {

namespace {

// decodeFrame reads the groups by number: 2 is the direction, 7 to 10 the address, 18 and 19 the
// last numbers before the bracket, 20 the bracket's text, 22 the optional digits after it. A new
// capturing group shifts all later ones.
const std::regex& framePattern() {
    static const std::regex pattern(
        R"(^(\d{2}\.\d{3}): RX\[0\]: \[#(.{2})/(\d{2}:\d{2})/([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2})/)"
        R"((\d{3})\.(\d{3})\.(\d{3})\.(\d{3}) (\d{3}) (\d{3})\.(\d{3})\.(\d{3})\.(\d{3})\.(\d{3})\.(\d{3})\.)"
        R"((\d{3})\.(\d{3})\[(.*)\](/(\d*))?\]\s*$)",
        std::regex::ECMAScript);
    return pattern;
}

// A run of decimal digits as an int; -1 when empty or too large.
int digitsValue(const std::string& digits) {
    if (digits.empty()) return -1;
    long long v = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
        // Checked after each digit, so a long run returns before v can overflow.
        if (v > INT_MAX) return -1;
    }
    return static_cast<int>(v);
}

int threeDigits(const std::string& digits) { return digitsValue(digits); }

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
        // Lets 2147483648 through because with a minus sign it is INT_MIN; the range check below
        // refuses it when positive.
        if (v > static_cast<long long>(INT_MAX) + 1) return -1;
        ++i;
    }
    if (i == first) return -1;
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return -1;
    return static_cast<int>(v);
}

std::optional<FrameRecord> decodeFrame(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    if (utf8.size() > kMaxFrameLineLength) return std::nullopt;
    const std::string text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    std::smatch m;
    if (!std::regex_search(text, m, framePattern())) return std::nullopt;

    FrameRecord record;
    record.direction = QString::fromStdString(m.str(2));
    // Must come before isSensor() is asked below, which looks at ip[1].
    for (int i = 0; i < 4; ++i) record.ip[static_cast<std::size_t>(i)] = threeDigits(m.str(7 + i));
    if (record.direction == QLatin1String("TX")) {
        record.hasValue = true;
        record.value = bracketValue(m.str(20));
    } else if (record.direction == QLatin1String("RX")) {
        record.hasRssi = true;
        // When the optional group is absent its string is empty, which gives -1.
        record.rssi = digitsValue(m.str(22));
        record.hasValue = true;
        // A sensor's value is group 18 times four plus the low two bits of group 19: 123 and 002
        // give 494.
        record.value = record.isSensor() ? threeDigits(m.str(18)) * 4 + (threeDigits(m.str(19)) & 3)
                                         : bracketValue(m.str(20));
    }
    return record;
}

bool passesFilter(const FrameRecord& record, int filter1, int filter2) {
    if (filter1 != 0 && record.ip[0] != filter1) return false;
    // The remainder is at most 99, so a filter2 of 100 or more passes nothing.
    if (filter2 != 0 && record.ip[1] % 100 != filter2) return false;
    return true;
}

QByteArray FrameRecord::toJson() const {
    QJsonObject obj;
    obj.insert(QStringLiteral("direction"), direction);
    QJsonArray address;
    for (const int n : ip) address.append(n);
    obj.insert(QStringLiteral("ip"), address);
    if (hasValue) obj.insert(QStringLiteral("value"), value);
    if (hasRssi) obj.insert(QStringLiteral("rssi"), rssi);
    return QJsonDocument(obj).toJson(QJsonDocument::Indented);
}

}  // namespace gui
