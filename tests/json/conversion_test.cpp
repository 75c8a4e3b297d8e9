// The lenient conversions between kinds.
#include "json/jsonx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

using jsonx::json;

namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kUIntMax = std::numeric_limits<std::uint64_t>::max();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Element i holds the number i, so arrayOf(12) is 0 to 11 and a result that has lost or reordered
// elements shows in the written text.
json arrayOf(int n) {
    json v = json::make(json::Array);
    for (int i = 0; i < n; ++i) v.append(json(i));
    return v;
}

}  // namespace

TEST(JsonScalarConversions, FollowTheTableForEveryKind) {
    json objectWithUndefined = json::make(json::Object);
    objectWithUndefined.member("a") = 1;
    // Asking a non-const object for an absent key creates the member, here with an Undefined
    // value. The conversions count it, so this object converts to 2 although only one member was
    // given a value.
    objectWithUndefined.member("b");

    // The fields b, i, u and r hold what toBool, toInt, toUInt and toReal must return for the same
    // value.
    struct Case {
        const char* name;
        json value;
        bool b;
        std::int64_t i;
        std::uint64_t u;
        double r;
    };
    // Reals round half away from zero before they become integers: 2.5 gives 3 and -2.5 gives -3.
    // toBool follows the rounded number, so 0.4 is false and 0.5 true. Reals beyond the range
    // saturate, but the largest unsigned integer keeps its bits and reads as -1 when signed. A
    // negative integer or real gives 0 as unsigned, whereas the string "  -3" wraps to 2^64 - 3.
    // Strings are read as a leading decimal integer, so "2.75" is 2 even as a real and "+0x1F"
    // stops at the x with 0.
    const Case cases[] = {
        {"undefined", json(), false, 0, 0, 0.0},
        {"null", json::make(json::Null), false, 0, 0, 0.0},
        {"true", json(true), true, 1, 1, 1.0},
        {"false", json(false), false, 0, 0, 0.0},
        {"integer -5", json(-5), true, -5, 0, -5.0},
        {"integer 0", json(0), false, 0, 0, 0.0},
        {"integer max", json(kIntMax), true, kIntMax, static_cast<std::uint64_t>(kIntMax), 9223372036854775807.0},
        {"unsigned max", json(kUIntMax), true, -1, kUIntMax, 18446744073709551615.0},
        {"unsigned 0", json(std::uint64_t{0}), false, 0, 0, 0.0},
        {"real 0.4", json(0.4), false, 0, 0, 0.4},
        {"real 0.5", json(0.5), true, 1, 1, 0.5},
        {"real -0.4", json(-0.4), false, 0, 0, -0.4},
        {"real -0.5", json(-0.5), true, -1, 0, -0.5},
        {"real -0.7", json(-0.7), true, -1, 0, -0.7},
        {"real 2.5", json(2.5), true, 3, 3, 2.5},
        {"real -2.5", json(-2.5), true, -3, 0, -2.5},
        {"real 1e300 saturates", json(1e300), true, kIntMax, kUIntMax, 1e300},
        {"real -1e300 saturates", json(-1e300), true, kIntMin, 0, -1e300},
        {"real 2^63 saturates signed only", json(9223372036854775808.0), true, kIntMax,
         9223372036854775808ULL, 9223372036854775808.0},
        {"real 2^64 saturates", json(18446744073709551616.0), true, kIntMax, kUIntMax, 18446744073709551616.0},
        {"real -2^63 fits", json(-9223372036854775808.0), true, kIntMin, 0, -9223372036854775808.0},
        {"real +inf", json(kInf), true, kIntMax, kUIntMax, kInf},
        {"real -inf", json(-kInf), true, kIntMin, 0, -kInf},
        {"string 12abc", json("12abc"), true, 12, 12, 12.0},
        {"string with space and sign", json("  -3"), true, -3, static_cast<std::uint64_t>(-3), -3.0},
        {"string 2.75", json("2.75"), true, 2, 2, 2.0},
        {"string 0", json("0"), false, 0, 0, 0.0},
        {"string +0x1F", json("+0x1F"), false, 0, 0, 0.0},
        {"string int max", json("2147483647"), true, 2147483647, 2147483647, 2147483647.0},
        {"string int min", json("-2147483648"), true, -2147483648LL, static_cast<std::uint64_t>(-2147483648LL),
         -2147483648.0},
        {"array of 2", arrayOf(2), true, 2, 2, 2.0},
        {"empty array", arrayOf(0), false, 0, 0, 0.0},
        {"object counts undefined members", objectWithUndefined, true, 2, 2, 2.0},
        {"empty object", json::make(json::Object), false, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.toBool(), c.b);
        EXPECT_EQ(c.value.toInt(), c.i);
        EXPECT_EQ(c.value.toUInt(), c.u);
        // Exact comparison works here because no expected real comes from arithmetic, and an
        // infinity equals itself. NaN does not, which is why it has a test of its own.
        EXPECT_EQ(c.value.toReal(), c.r);
    }
}

TEST(JsonScalarConversions, NaNGivesZero) {
    const json nan(kNaN);
    EXPECT_FALSE(nan.toBool());
    EXPECT_EQ(nan.toInt(), 0);
    EXPECT_EQ(nan.toUInt(), 0u);
    // NaN passes through toReal unchanged and can only be recognised with isnan, as it compares
    // unequal even to itself.
    EXPECT_TRUE(std::isnan(nan.toReal()));
}

TEST(JsonScalarConversions, StringsThatAreNoDecimalNumberThrow) {
    struct Case {
        const char* text;
        bool outOfRange;
    };
    // The limits are those of a 32-bit int, not of the 64-bit result: 2147483647 converts,
    // 2147483648 throws. Leading white space may be skipped and a sign may follow, but a digit has
    // to come directly after the sign, so "+ 1" has no number in it.
    const Case cases[] = {
        {"abc", false}, {"", false}, {"   ", false}, {"-", false}, {"+ 1", false}, {"\n", false},
        {"2147483648", true}, {"-2147483649", true}, {"99999999999999999999999", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const json v(c.text);
        const char* message = c.outOfRange ? "stoi argument out of range" : "invalid stoi argument";
        // All four conversions of a string share the integer reading and its messages. Even toReal
        // reports stoi, so a change to one of them has to keep the others in step.
        for (int which = 0; which < 4; ++which) {
            try {
                switch (which) {
                case 0: v.toBool(); break;
                case 1: v.toInt(); break;
                case 2: v.toUInt(); break;
                default: v.toReal(); break;
                }
                // This records the failure without throwing, so neither handler below sees it and
                // the loop goes on with the next conversion.
                ADD_FAILURE() << "conversion " << which << " did not throw";
            } catch (const std::out_of_range& e) {
                // out_of_range and invalid_argument are siblings under logic_error, so neither
                // handler can catch the other's exception and their order is free. The flag checks
                // that the type fits as well as the message.
                EXPECT_TRUE(c.outOfRange);
                EXPECT_STREQ(e.what(), message);
            } catch (const std::invalid_argument& e) {
                EXPECT_FALSE(c.outOfRange);
                EXPECT_STREQ(e.what(), message);
            }
        }
    }
}

TEST(JsonTextConversion, IsPlainText) {
    struct Case {
        const char* name;
        json value;
        const char* text;
    };
    // Reals are written with six decimals, so 0.0000004 comes out as 0.000000 and the text can't
    // be used to restore the value. Strings come back as they are, without the quotes and escapes
    // that dump adds. Undefined gives an empty text, but Null gives the word null.
    const Case cases[] = {
        {"undefined", json(), ""},
        {"null", json::make(json::Null), "null"},
        {"true", json(true), "true"},
        {"false", json(false), "false"},
        {"negative integer", json(-12), "-12"},
        {"integer min", json(kIntMin), "-9223372036854775808"},
        {"unsigned max", json(kUIntMax), "18446744073709551615"},
        {"real", json(1.5), "1.500000"},
        {"small real", json(0.0000004), "0.000000"},
        {"string", json("a \"b\""), "a \"b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.toText(), c.text);
    }
    EXPECT_EQ(json(1e300).toText().size(), 301u + 7u);  // 301 digits, the point and six decimals
}

TEST(JsonTextConversion, ContainersGiveEmptyTextAndADiagnostic) {
    // Only the two conversions run while stderr is captured, and the capture ends before the
    // checks. Their order matters, since the expected output has the line for the array, with 7,
    // ahead of the line for the object, with 8.
    testing::internal::CaptureStderr();
    const std::string fromArray = arrayOf(1).toText();
    const std::string fromObject = json::make(json::Object).toText();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fromArray, "");
    EXPECT_EQ(fromObject, "");
    EXPECT_EQ(err, "jsonx::json: Invalid data type 7\njsonx::json: Invalid data type 8\n");
}

TEST(JsonArrayConversion, FollowsTheTable) {
    json obj = json::make(json::Object);
    obj.member("b") = 2;
    obj.member("a") = 1;
    obj.member("c");  // Undefined members are included

    struct Case {
        const char* name;
        json value;
        const char* written;  // the resulting array as written
        std::size_t count;
    };
    // A scalar becomes an array with itself as the only element, except that a boolean turns into
    // its text. Undefined and Null give no elements at all. The object was filled as b, a, c, yet
    // yields 1, 2 and then the Undefined c, because its members are kept in key order.
    const Case cases[] = {
        {"undefined", json(), "[]", 0},
        {"null", json::make(json::Null), "[]", 0},
        {"boolean as text", json(true), R"(["true"])", 1},
        {"integer", json(-5), "[-5]", 1},
        {"unsigned", json(5u), "[5]", 1},
        {"real", json(0.5), "[0.5]", 1},
        {"string", json("x"), R"(["x"])", 1},
        {"array", arrayOf(3), "[0,1,2]", 3},
        {"object in key order", obj, "[1,2,null]", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const jsonx::array_t items = c.value.toArray();
        EXPECT_EQ(items.size(), c.count);
        json written = json::make(json::Array);
        // Writing to the index one past the end makes the array grow by one, so the items land in
        // their original order.
        for (const auto& i : items) written.element(written.size()) = i;
        EXPECT_EQ(written.dump(), c.written);
    }
    // The writer shows an Undefined element as null, so the text above can't tell the two kinds
    // apart. Index 2 is the member c.
    EXPECT_EQ(obj.toArray()[2].kind(), json::Undefined);
}

TEST(JsonObjectConversion, FollowsTheTable) {
    struct Case {
        const char* name;
        json value;
        const char* written;
    };
    json obj = json::make(json::Object);
    obj.member("k") = "v";
    // A scalar lands under the key "0", with a boolean turned into text as in toArray. An array's
    // indices become text keys and sort as text, so "10" and "11" come before "2". Twelve elements
    // are used because with ten or fewer the text order and the numeric order would be the same.
    const Case cases[] = {
        {"undefined", json(), "{}"},
        {"null", json::make(json::Null), "{}"},
        {"boolean as text", json(false), R"({"0":"false"})"},
        {"integer", json(3), R"({"0":3})"},
        {"real", json(0.25), R"({"0":0.25})"},
        {"string", json("x"), R"({"0":"x"})"},
        {"array keyed by index", arrayOf(12),
         R"({"0":0,"1":1,"10":10,"11":11,"2":2,"3":3,"4":4,"5":5,"6":6,"7":7,"8":8,"9":9})"},
        {"object", obj, R"({"k":"v"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json written = json::make(json::Object);
        for (const auto& m : c.value.toObject()) written.setMember(m.first, m.second);
        EXPECT_EQ(written.dump(), c.written);
    }
}

TEST(JsonConversions, LeaveTheValueUnchanged) {
    // The value is const, and the checks after the conversions make sure that nothing is cached in
    // a way that alters its kind or its text.
    const json text("17");
    EXPECT_EQ(text.toInt(), 17);
    EXPECT_EQ(text.toArray().size(), 1u);
    EXPECT_EQ(text.toObject().size(), 1u);
    EXPECT_EQ(text.kind(), json::String);
    EXPECT_EQ(text.text(), "17");
}
