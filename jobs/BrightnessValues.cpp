// GCC 12 reports a false maybe-uninitialized inside the regex compiler of
// the standard library when sanitizers instrument it; nothing here is affected.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "jobs/BrightnessValues.h"

#include <cstdio>
#include <regex>
#include <stdexcept>

#include "json/jsonx.h"

namespace jobs::brightness {

namespace {

std::string zeroFilled(std::int64_t value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}

// The decimal parse of the driver (leading blanks, sign, digits up to the
// first non-digit), then the TCU's range.
int tcuValue(const std::string& field, const std::string& line) {
    const std::int64_t v = jsonx::json(field).toInt();
    if (v < 0 || v > 255)
        throw std::runtime_error("Invalid data string: " + line);
    return static_cast<int>(v);
}

}  // namespace

int fixedPercent(int tcu) { return (tcu * 100 + 127) / 255; }

int maxPercent(int tcu) { return (tcu * 100 + 128) / 255; }

int percentToTcu(std::int64_t percent) {
    if (percent >= 100)
        return 255;
    if (percent <= 0)
        return 0;
    return static_cast<int>((percent * 255 + 50) / 100);
}

std::string groupText(int group, std::int64_t percent) {
    return zeroFilled(group, 2) + "." + (percent < 0 ? std::string("AAA") : zeroFilled(percentToTcu(percent), 3));
}

std::string maximumText(std::int64_t percent) { return zeroFilled(percentToTcu(percent), 3); }

std::string addressedText(const std::array<int, 4>& ip, int br) {
    return zeroFilled(ip[0], 3) + "." + zeroFilled(ip[1], 3) + "." + zeroFilled(ip[2], 3) + "." +
           zeroFilled(ip[3], 3) + " 0 GI" + zeroFilled(br, 3);
}

bool isControlSettingLine(const std::string& line) {
    static const std::regex pattern(R"(^(\w{3})$)", std::regex::ECMAScript);
    return std::regex_match(line, pattern);
}

std::optional<std::vector<int>> parseFixedLine(const std::string& line) {
    static const std::regex pattern(
        R"(^(\w{3}),(\w{3}),(\w{3}),(\w{3}),(\w{3}),(\w{3}),(\w{3}),(\w{3}),)"
        R"((\w{3}),(\w{3}),(\w{3}),(\w{3}),(\w{3}),(\w{3}),(\w{3}),(\w{3})$)",
        std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_match(line, match, pattern))
        return std::nullopt;
    std::vector<int> percents;
    percents.reserve(16);
    for (std::size_t i = 1; i <= 16; ++i) {
        const std::string field = match[i].str();
        percents.push_back(field == "AAA" ? -1 : fixedPercent(tcuValue(field, line)));
    }
    return percents;
}

int parseMaxLine(const std::string& line) { return maxPercent(tcuValue(line, line)); }

}  // namespace jobs::brightness
