// GCC 12 reports a false maybe-uninitialized inside the regex compiler of
// the standard library when sanitizers instrument it; nothing here is affected.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "jobs/SceneryLine.h"

#include <cstdio>
#include <regex>

#include "jobs/HostParameters.h"
#include "protocol/Commands.h"

namespace jobs::scenery {

bool SceneryEntry::operator==(const SceneryEntry& o) const {
    return hour == o.hour && minute == o.minute && days == o.days && dom == o.dom && month == o.month &&
           grNo == o.grNo && br == o.br;
}

std::string formatLine(const SceneryEntry& e) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%02lld.%02lld-%02llx-%02lld.%02lld-000.000.%03lld.255-%03lld",
                  static_cast<long long>(e.hour), static_cast<long long>(e.minute),
                  static_cast<unsigned long long>(e.days), static_cast<long long>(e.dom),
                  static_cast<long long>(e.month), static_cast<long long>(e.grNo), static_cast<long long>(e.br));
    return buffer;
}

std::optional<SceneryEntry> parseLine(const std::string& line) {
    static const std::regex pattern(
        R"(^(\d{2})\.(\d{2})\-([[:xdigit:]]{2})\-(\d{2})\.(\d{2})\-(\d{3})\.(\d{3})\.(\d{3})\.(\d{3})\-(\d{3})$)",
        std::regex::ECMAScript);
    std::smatch m;
    if (!std::regex_match(line, m, pattern))
        return std::nullopt;
    // The groups are digits by the pattern, so these conversions cannot fail.
    auto dec = [&m](int group) { return static_cast<std::int64_t>(std::stoi(m[group].str())); };
    SceneryEntry e;
    e.hour = dec(1);
    e.minute = dec(2);
    e.days = std::stoi(m[3].str(), nullptr, 16);
    e.dom = dec(4);
    e.month = dec(5);
    e.grNo = dec(8);
    e.br = dec(10);
    return e;
}

jsonx::json toJson(const SceneryEntry& e) {
    jsonx::json o = jsonx::json::make(jsonx::json::Object);
    o.member("hour") = e.hour;
    o.member("minute") = e.minute;
    o.member("days") = e.days;
    o.member("dom") = e.dom;
    o.member("month") = e.month;
    o.member("grNo") = e.grNo;
    o.member("br") = e.br;
    return o;
}

SceneryEntry fromJson(const jsonx::json& value, const std::string& path) {
    static const protocol::Parameter& shape = protocol::dataOf("SceneryUpload").element();
    params::objectAs(shape, value, path);
    auto field = [&](const char* key) {
        return params::integerAs(shape.member(key), value.find(key), params::memberPath(path, key));
    };
    SceneryEntry e;
    e.hour = field("hour");
    e.minute = field("minute");
    e.days = field("days");
    e.dom = field("dom");
    e.month = field("month");
    e.grNo = field("grNo");
    e.br = field("br");
    return e;
}

int uploadProgress(std::int64_t k, std::int64_t n) {
    // round(80k / n) with halves up is floor((160k + n) / 2n).
    return static_cast<int>((160 * k + n) / (2 * n) + 20);
}

}  // namespace jobs::scenery
