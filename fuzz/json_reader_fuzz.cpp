// Fuzz target for the JSON reader. Besides crashes and sanitizer reports it
// checks properties that must hold for every input:
// - the stream reader and the in-memory reader agree (same value or same message);
// - a failed read leaves the value Undefined;
// - for a value without Reals, a text read and written back reads the same:
//   reading what the writer wrote gives the value back (up to what the text
//   cannot carry: a non-negative Integer comes back Unsigned, and Undefined
//   members are not written);
// - a string reads as an independent model of the escapes says: every
//   escaped byte kept, only a lone surrogate escape turned into U+FFFD;
// - the hand-written integer matchers agree with the token patterns.
#include "json/NumberText.h"
#include "json/jsonx.h"
#include "json/CarriedValue.h"

#include <cstdint>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

using jsonx::json;
using jsonx::carried;

namespace {

[[noreturn]] void violated(const char* property, const std::string& detail) {
    std::fprintf(stderr, "property violated: %s\n%s\n", property, detail.c_str());
    std::abort();
}

bool hasReal(const json& v) {
    switch (v.kind()) {
    case json::Real: return true;
    case json::Array:
        for (const json& e : v.items()) {
            if (hasReal(e)) return true;
        }
        return false;
    case json::Object:
        for (const auto& m : v.members()) {
            if (hasReal(m.second)) return true;
        }
        return false;
    default: return false;
    }
}

struct Outcome {
    json value;
    std::string error;
    bool failed = false;
};

Outcome readStream(const std::string& text) {
    Outcome o;
    o.value = json("before");
    std::istringstream in(text);
    try {
        o.value.read(in);
    } catch (const std::runtime_error& e) {
        o.failed = true;
        o.error = e.what();
        if (o.value.kind() != json::Undefined) violated("failed read leaves Undefined", text);
    }
    return o;
}

Outcome readText(const std::string& text) {
    Outcome o;
    try {
        o.value = json::parse(text);
    } catch (const std::runtime_error& e) {
        o.failed = true;
        o.error = e.what();
    }
    return o;
}

void checkPatterns(const std::string& token) {
    if (jsonx::matchesUnsigned(token) != std::regex_match(token, jsonx::unsignedPattern())) {
        violated("unsigned matcher equals its pattern", token);
    }
    if (jsonx::matchesSigned(token) != std::regex_match(token, jsonx::signedPattern())) {
        violated("signed matcher equals its pattern", token);
    }
    if (!jsonx::mayMatchNumber(token) && std::regex_match(token, jsonx::numberPattern())) {
        violated("number prescreen admits every number", token);
    }
}

// The value of a text that is one string, by random access over the text;
// nothing when the text ends inside the string or does not start with one.
std::optional<std::string> modelString(const std::string& t) {
    static const std::string fffd = "\xEF\xBF\xBD";
    auto unitAt = [&](std::size_t i) -> long {  // the unit of "\uXXXX" at i, or -1
        if (i + 6 > t.size() || t[i] != '\\' || t[i + 1] != 'u') return -1;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            if (!std::isxdigit(static_cast<unsigned char>(t[k]))) return -1;
        }
        return std::stol(t.substr(i + 2, 4), nullptr, 16);
    };
    auto isHigh = [](long u) { return u >= 0xD800 && u <= 0xDBFF; };
    auto isLow = [](long u) { return u >= 0xDC00 && u <= 0xDFFF; };
    std::size_t i = t.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos || t[i] != '"') return std::nullopt;
    ++i;
    std::string out;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '"') return out;
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= t.size()) return std::nullopt;
        const long unit = unitAt(i);
        if (isHigh(unit) && isLow(unitAt(i + 6))) {
            out += t.substr(i + 1, 5) + t.substr(i + 7, 5);
            i += 12;
        } else if (isHigh(unit) || isLow(unit)) {
            out += fffd;
            i += 6;
        } else {
            out += t[i + 1];
            i += 2;
        }
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (size <= 64) checkPatterns(text);

    const Outcome fromStream = readStream(text);
    const Outcome fromText = readText(text);
    if (fromStream.failed != fromText.failed || fromStream.error != fromText.error ||
        (!fromStream.failed && fromStream.value != fromText.value)) {
        violated("stream and text readers agree", fromStream.error + " / " + fromText.error);
    }
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    const bool isString = first != std::string::npos && text[first] == '"';
    const std::optional<std::string> model = modelString(text);
    if (isString && !model && !fromText.failed) violated("a string that ends early fails", text);
    if (model && (fromText.failed || fromText.value.kind() != json::String || fromText.value.text() != *model)) {
        violated("a string reads as the model of its escapes", text + "\n" + fromText.value.dump());
    }
    if (fromStream.failed) return 0;

    const json& value = fromStream.value;

    const std::string written = value.dump();
    std::ostringstream out;
    value.write(out);
    if (out.str() != written) violated("write and dump agree", written);
    if (hasReal(value)) return 0;

    const Outcome again = readText(written);
    if (again.failed) violated("written text reads back", written + "\n" + again.error);
    if (again.value != carried(value)) violated("read(write(v)) gives v", written + "\n" + again.value.dump());
    if (again.value.dump() != written) violated("writing is stable", written);
    return 0;
}
