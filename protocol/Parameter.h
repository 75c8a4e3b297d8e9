// One member of a command (its "data", or a member or element of it): its
// type and the limits within which the driver accepts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

enum class Type {
    Integer,  // a JSON number; a text holding one is read as that number
    Text,     // a JSON string
    Boolean,
    Scalar,   // any value but an array or object; its text form is used
    Object,
    Array,
};

// Which characters a text (or a scalar's text form) may hold.
enum class Characters {
    Any,
    NoControl,  // none of U+0000 to U+001F and U+007F
};

inline constexpr std::int64_t kNoLow = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kNoHigh = std::numeric_limits<std::int64_t>::max();
inline constexpr std::size_t kNoMaxSize = std::numeric_limits<std::size_t>::max();

struct Parameter {
    std::string name;  // the member's key; empty for "data" itself and for array elements
    Type type = Type::Integer;
    // Absent or null is refused ("Mandatory parameter ... not found").
    bool required = false;
    // Absent, it is read as 0 (and then held to the limits like any value).
    bool absentIsZero = false;
    std::int64_t low = kNoLow;    // Integer: smallest accepted value
    std::int64_t high = kNoHigh;  // Integer: largest accepted value
    // Integer: the values a TCU makes sense of, where that is narrower than
    // what the driver accepts (16 groups, a clock's fields, percent up to
    // 100); kNoLow and kNoHigh where it is not. Hosts offer their users
    // tcuLowest() to tcuHighest(); the driver passes on anything within low
    // to high.
    std::int64_t tcuLow = kNoLow;
    std::int64_t tcuHigh = kNoHigh;
    std::size_t minSize = 0;           // Text: bytes; Array: elements
    std::size_t maxSize = kNoMaxSize;  // Text: bytes; Array: elements
    Characters characters = Characters::Any;
    std::string meaning;  // what the value means, in words
    std::vector<Parameter> members;  // Object: its members, in the order they are checked
    std::vector<Parameter> items;    // Array: one entry, the shape of every element

    // The member called key; throws std::logic_error when there is none, so a
    // reader that asks for a member the table lacks fails at once.
    const Parameter& member(std::string_view key) const;
    // The shape of an array's elements; throws std::logic_error for a non-array.
    const Parameter& element() const;

    bool hasLow() const { return low != kNoLow; }
    bool hasHigh() const { return high != kNoHigh; }
    std::int64_t tcuLowest() const { return tcuLow > low ? tcuLow : low; }
    std::int64_t tcuHighest() const { return tcuHigh < high ? tcuHigh : high; }
    bool tcuNarrower() const { return tcuLow > low || tcuHigh < high; }
};

// "integer", "text", "boolean", "number or text", "object", "array".
const char* typeName(Type type);

// The limits in words: "1 to 16", "at least 0", "exactly 4 elements",
// "1 or more bytes, no control characters"; empty when there are none.
std::string limitsText(const Parameter& parameter);
// The range a TCU makes sense of, in the same words ("1 to 16").
std::string tcuRangeText(const Parameter& parameter);

// How refusals name a member: "data.grNo", "data[3]", "data[3].hour".
std::string memberPath(const std::string& parent, const std::string& key);
std::string elementPath(const std::string& parent, std::size_t index);

}  // namespace protocol
