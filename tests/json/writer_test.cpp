// The compact writer, byte for byte.
#include "json/jsonx.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

using jsonx::json;

namespace {

std::string written(const json& v) {
    std::ostringstream out;
    v.write(out);
    return out.str();
}

}  // namespace

TEST(JsonWriter, ScalarsAreWrittenCompactly) {
    struct Case {
        const char* name;
        json value;
        std::string text;
    };
    const Case cases[] = {
        {"undefined writes nothing", json(), ""},
        {"null", json::make(json::Null), "null"},
        {"true", json(true), "true"},
        {"false", json(false), "false"},
        {"integer", json(-42), "-42"},
        {"integer min", json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {"unsigned max", json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {"real half", json(0.5), "0.5"},
        {"real whole", json(3.0), "3"},
        {"real seven digits", json(1234567.0), "1.23457e+06"},
        {"real small", json(0.0001), "0.0001"},
        {"real smaller", json(0.00001), "1e-05"},
        {"real negative", json(-2.25), "-2.25"},
        {"real negative zero", json(-0.0), "-0"},
        {"real rounded to six digits", json(3.14159265), "3.14159"},
        {"real large", json(1e300), "1e+300"},
        {"NaN as null", json(std::numeric_limits<double>::quiet_NaN()), "null"},
        {"infinity as null", json(std::numeric_limits<double>::infinity()), "null"},
        {"minus infinity as null", json(-std::numeric_limits<double>::infinity()), "null"},
        {"empty string", json(""), "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.value), c.text);
        EXPECT_EQ(c.value.dump(), c.text);
    }
}

TEST(JsonWriter, OnlyBackslashAndDoubleQuoteAreEscaped) {
    struct Case {
        const char* name;
        std::string text;
        std::string out;
    };
    const Case cases[] = {
        {"quote, backslash, line feed", "a\"b\\c\nd", "\"a\\\"b\\\\c\nd\""},
        {"only escapes", "\"\\\"", "\"\\\"\\\\\\\"\""},
        {"control bytes raw", std::string("\t\r\x01\x7f", 4), std::string("\"\t\r\x01\x7f\"", 6)},
        {"NUL byte raw", std::string("a\0b", 3), std::string("\"a\0b\"", 5)},
        {"high bytes raw", "\xc3\xa9\xff", "\"\xc3\xa9\xff\""},
        {"slash untouched", "a/b", "\"a/b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json(c.text).dump(), c.out);
    }
}

TEST(JsonWriter, ObjectsInByteOrderOfKeys) {
    json msg;
    msg.member("tm") = std::uint64_t{512};
    msg.member("cmd") = "getRTC";
    msg.member("ch") = 0;
    EXPECT_EQ(written(msg), R"({"ch":0,"cmd":"getRTC","tm":512})");

    json keys;
    for (const char* k : {"\xc3\xa9", "a", "ab", "Z", "", "b"}) keys.member(k) = 1;
    // Upper case before lower case, a prefix before its extensions, bytes
    // from 0x80 after ASCII.
    EXPECT_EQ(keys.dump(), "{\"\":1,\"Z\":1,\"a\":1,\"ab\":1,\"b\":1,\"\xc3\xa9\":1}");
}

TEST(JsonWriter, UndefinedMembersAreSkipped) {
    struct Case {
        const char* name;
        std::vector<const char*> defined;
        std::vector<const char*> undefined;
        const char* out;
    };
    const Case cases[] = {
        {"first undefined", {"b", "c"}, {"a"}, R"({"b":1,"c":1})"},
        {"middle undefined", {"a", "c"}, {"b"}, R"({"a":1,"c":1})"},
        {"last undefined", {"a", "b"}, {"c"}, R"({"a":1,"b":1})"},
        {"all undefined", {}, {"a", "b"}, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json v = json::make(json::Object);
        for (const char* k : c.defined) v.member(k) = 1;
        for (const char* k : c.undefined) v.member(k);
        EXPECT_EQ(v.dump(), c.out);
    }
}

TEST(JsonWriter, ContainersNestWithoutWhitespace) {
    json v;
    v.member("list").append(json(1));
    v.member("list").append(json("two"));
    v.member("list").append(json::make(json::Array));
    v.member("list").append(json::make(json::Object));
    v.member("nested").member("a\"key") = json::make(json::Null);
    v.member("empty") = json::make(json::Object);
    EXPECT_EQ(written(v), R"({"empty":{},"list":[1,"two",[],{}],"nested":{"a\"key":null}})");
}

TEST(JsonWriter, UndefinedElementsOfAGrownArrayAreNull) {
    json v = json::make(json::Array);
    v.element(2) = 5;
    EXPECT_EQ(v.dump(), "[null,null,5]");
}

TEST(JsonWriter, AppendsToTheStreamWithoutALineEnd) {
    std::ostringstream out;
    out << "x";
    json(1).write(out) << "y";
    json().write(out);
    EXPECT_EQ(out.str(), "x1y");
}

TEST(JsonWriter, NumbersFollowTheStreamFormat) {
    json v = json::make(json::Array);
    v.append(json(1234567.0));
    v.append(json(255));
    v.append(json(std::numeric_limits<double>::infinity()));
    std::ostringstream precise;
    precise << std::setprecision(10);
    v.write(precise);
    EXPECT_EQ(precise.str(), "[1234567,255,null]");

    std::ostringstream hex;
    hex << std::hex;
    v.write(hex);
    EXPECT_EQ(hex.str(), "[1.23457e+06,ff,null]");
    // The default stream format and dump() agree.
    EXPECT_EQ(written(v), v.dump());
    EXPECT_EQ(v.dump(), "[1.23457e+06,255,null]");
}
