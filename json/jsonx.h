// The driver's JSON value: a tagged value with deep-copy semantics, lenient
// conversions between kinds and a compact, byte-exact writer.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace jsonx {

class json;

// Byte-wise key order (std::string compares as unsigned char via char_traits).
using array_t = std::vector<json>;
using object_t = std::map<std::string, json>;

class json {
public:
    // The kind numbers are fixed: they appear in the "Invalid data type" diagnostic.
    enum Kind : int {
        Undefined = 0,
        Null = 1,
        Boolean = 2,
        Integer = 3,
        Unsigned = 4,
        Real = 5,
        String = 6,
        Array = 7,
        Object = 8,
    };

    json() noexcept;
    json(const std::string& text);
    json(std::string&& text);
    json(const char* text);
    // Every integer type: std::int64_t is long on some systems and long
    // long on others, so both are named and the fixed-width names are not.
    json(int value) noexcept;                 // stored as Integer
    json(unsigned value) noexcept;            // stored as Unsigned
    json(long value) noexcept;                // stored as Integer
    json(unsigned long value) noexcept;       // stored as Unsigned
    json(long long value) noexcept;           // stored as Integer
    json(unsigned long long value) noexcept;  // stored as Unsigned
    json(bool value) noexcept;
    json(double value) noexcept;              // stored as Real
    json(const json& other);
    json(json&& other) noexcept;
    virtual ~json();

    json& operator=(const json& other);
    json& operator=(json&& other) noexcept;
    json& operator=(const std::string& text);
    json& operator=(const char* text);
    json& operator=(int value);
    json& operator=(unsigned value);
    json& operator=(long value);
    json& operator=(unsigned long value);
    json& operator=(long long value);
    json& operator=(unsigned long long value);
    json& operator=(bool value);
    json& operator=(double value);

    // Makes a value of the given kind with an empty payload (Null, empty Array, ...).
    static json make(Kind kind);

    Kind kind() const noexcept { return kind_; }
    std::size_t size() const noexcept;

    json& member(const std::string& key);
    const json& find(const std::string& key) const noexcept;
    json& element(std::size_t index);
    void append(const json& value);
    void append(json&& value);  // same rules, takes the argument's payload
    void setMember(const std::string& key, const json& value);
    void setMember(std::string&& key, json&& value);
    void clear() noexcept;
    const std::string& text() const noexcept;

    bool toBool() const;
    std::int64_t toInt() const;
    std::uint64_t toUInt() const;
    double toReal() const;
    std::string toText() const;
    array_t toArray() const;
    object_t toObject() const;

    bool& asBool();
    std::int64_t& asInt();
    std::string& asText();

    // Direct access for code that has checked the kind.
    const array_t& items() const;      // empty array for non-arrays
    const object_t& members() const;   // empty object for non-objects

    std::ostream& write(std::ostream& out) const;
    std::string dump() const;  // write() into a string
    void read(std::istream& in);
    static json parse(const std::string& text);  // read() from a string
    // The same, and nothing but white space may follow the value: for input
    // that is one document (a message, a file), where bytes after the value
    // would otherwise pass unseen.
    static json parseWhole(const std::string& text);
    // Reads text as parse() does; when the value is an array, its elements
    // go to each one at a time, as they are read, and are not kept (a long
    // array is never held whole). False when the value is no array. Stops
    // at the end of the value; what each throws passes through unchanged.
    static bool parseElements(const std::string& text, const std::function<void(json&&)>& each);

    // Structural equality (same kind and payload, deep); Reals compare by value.
    friend bool operator==(const json& a, const json& b);
    friend bool operator!=(const json& a, const json& b) { return !(a == b); }

private:
    void release() noexcept;
    void copyFrom(const json& other);
    void takeFrom(json& other) noexcept;
    template <typename T> void setInteger(T value) noexcept;
    template <typename T> void setUnsigned(T value) noexcept;

    Kind kind_ = Undefined;
    union {
        bool b_;
        std::int64_t i_;
        std::uint64_t u_;
        double r_;
        std::string* s_;
        array_t* a_;
        object_t* o_;
    };
};

// Shared constants, built before main and only read afterwards.
const json& undefinedValue() noexcept;
const json& nullValue() noexcept;
const std::string& emptyText() noexcept;

}  // namespace jsonx
