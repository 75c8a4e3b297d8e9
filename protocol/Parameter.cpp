/*
 * Looks up entries in a tree of Parameters and puts types, limits and paths into words. The
 * lookups throw instead of returning an empty result, because a missing entry means that code and
 * table disagree. limitsText picks the wording by type: a size for text, scalars and arrays, a
 * range for integers, neither for booleans and objects.
 */
#include "protocol/Parameter.h"

#include <stdexcept>

namespace protocol {

// The reference points into members, so it lives no longer than this Parameter.
const Parameter& Parameter::member(std::string_view key) const {
    for (const Parameter& m : members)
        if (m.name == key) return m;
    throw std::logic_error("protocol: no member \"" + std::string(key) + "\" in \"" + name + "\"");
}

const Parameter& Parameter::element() const {
    if (type != Type::Array || items.size() != 1)
        throw std::logic_error("protocol: \"" + name + "\" is not an array of one element shape");
    return items.front();
}

const char* typeName(Type type) {
    switch (type) {
    case Type::Integer: return "integer";
    case Type::Text: return "text";
    case Type::Boolean: return "boolean";
    case Type::Scalar: return "number or text";
    case Type::Object: return "object";
    case Type::Array: return "array";
    }
    return "value";
}

namespace {

// unit is the singular. 4 and 4 with "element" give "exactly 4 elements", 1 and kNoMaxSize with
// "byte" give "1 or more bytes". No limit at all gives an empty text, which limitsText needs to
// place its comma.
std::string sizeText(std::size_t low, std::size_t high, const char* unit) {
    const std::string units = std::string(" ") + unit + "s";
    if (low == high) return "exactly " + std::to_string(low) + (low == 1 ? std::string(" ") + unit : units);
    if (high == kNoMaxSize) return low == 0 ? std::string() : std::to_string(low) + " or more" + units;
    return std::to_string(low) + " to " + std::to_string(high) + units;
}

// kNoLow and kNoHigh stand for no limit and are not printed as numbers.
std::string rangeText(std::int64_t low, std::int64_t high) {
    if (low != kNoLow && high != kNoHigh) return std::to_string(low) + " to " + std::to_string(high);
    if (low != kNoLow) return "at least " + std::to_string(low);
    if (high != kNoHigh) return "at most " + std::to_string(high);
    return "";
}

}  // namespace

std::string tcuRangeText(const Parameter& p) { return rangeText(p.tcuLowest(), p.tcuHighest()); }

std::string limitsText(const Parameter& p) {
    std::string text;
    switch (p.type) {
    case Type::Integer:
        text = rangeText(p.low, p.high);
        break;
    case Type::Text:
    case Type::Scalar:
        text = sizeText(p.minSize, p.maxSize, "byte");
        break;
    case Type::Array:
        text = sizeText(p.minSize, p.maxSize, "element");
        break;
    case Type::Boolean:
    case Type::Object:
        break;
    }
    if (p.characters == Characters::NoControl) text += std::string(text.empty() ? "" : ", ") + "no control characters";
    return text;
}

std::string memberPath(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

std::string elementPath(const std::string& parent, std::size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

}  // namespace protocol
