// The command table holds together: unique names, examples that are the
// commands they illustrate, lookups that fail loudly, limits in words.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "json/jsonx.h"
#include "protocol/Commands.h"
#include "protocol/Messages.h"

namespace {

using protocol::Parameter;
using protocol::Type;

// Walks the whole table once: each name goes into a set, which exposes duplicates, and the texts
// that describe a command must not be empty.
TEST(CommandTable, NamesAreUniqueAndEveryCommandIsDescribed) {
    std::set<std::string> names;
    for (const protocol::Command& c : protocol::commands()) {
        SCOPED_TRACE(c.name);
        // The second value of insert is false when the name is already in the set, so a repeated
        // name fails at its later entry, and the trace says which name it was.
        EXPECT_TRUE(names.insert(c.name).second) << "listed twice";
        EXPECT_FALSE(c.family.empty());
        EXPECT_FALSE(c.summary.empty());
        EXPECT_FALSE(c.result.empty());
        EXPECT_FALSE(c.example.empty());
    }
    // Pins the size of the table. Whoever adds or removes a command has to change this number as
    // well.
    EXPECT_EQ(names.size(), 23u);
}

// Checks each entry against itself: the example must parse as a call of that very command, and the
// example response must look like the answer to that call.
TEST(CommandTable, EachExampleIsACommandOfItsNameAndItsResponseAnswersIt) {
    for (const protocol::Command& c : protocol::commands()) {
        SCOPED_TRACE(c.name);
        const jsonx::json example = jsonx::json::parse(c.example);
        // An assertion that ends the test, since the member lookups below make sense only on an
        // object.
        ASSERT_EQ(example.kind(), jsonx::json::Object);
        EXPECT_EQ(example.find("cmd").kind(), jsonx::json::String);
        EXPECT_EQ(example.find("cmd").text(), c.name);
        for (const auto& [key, value] : example.members()) {
            (void)value;
            // These four are the only members a command may have at the top level, so a misspelt
            // key in an example fails here instead of passing unnoticed.
            EXPECT_TRUE(key == "cmd" || key == "id" || key == "ch" || key == "data") << key;
        }
        // Works in both directions: a command with a data parameter must show "data" in its
        // example, and one without must not. A member that is absent reads as Undefined.
        EXPECT_EQ(example.find("data").kind() != jsonx::json::Undefined, c.data.has_value());
        // A command that ends the driver has no response to illustrate. Its text must be empty,
        // and the loop moves on because there is nothing to parse.
        if (c.endsDriver) {
            EXPECT_TRUE(c.exampleResponse.empty());
            continue;
        }
        const jsonx::json response = jsonx::json::parse(c.exampleResponse);
        // A response repeats the "id" and "ch" of its command, which is how a caller matches the
        // two.
        EXPECT_EQ(response.find("id"), example.find("id"));
        EXPECT_EQ(response.find("ch"), example.find("ch"));
        EXPECT_NE(response.find("result").kind(), jsonx::json::Undefined);
        // As the driver writes it: compact, members in key order.
        EXPECT_EQ(response.dump(), c.exampleResponse);
    }
}

// There are two styles of lookup. findCommand returns a null pointer for an unknown name, while
// command, dataOf, member and element throw std::logic_error, so a wrong name in the calling code
// shows at once.
TEST(CommandTable, LookupsAreExactAndFailLoudly) {
    ASSERT_NE(protocol::findCommand("getRTC"), nullptr);
    EXPECT_EQ(protocol::findCommand("getRTC")->name, "getRTC");
    // Case matters: "getrtc" is not "getRTC", and "Quit" below is not "quit".
    EXPECT_EQ(protocol::findCommand("getrtc"), nullptr);
    EXPECT_EQ(protocol::findCommand(""), nullptr);
    EXPECT_THROW(protocol::command("Quit"), std::logic_error);
    EXPECT_EQ(protocol::dataOf("setMaxBr").type, Type::Integer);
    // getRTC is a known command, but it takes no data, so asking for its parameter throws just as
    // an unknown member does.
    EXPECT_THROW(protocol::dataOf("getRTC"), std::logic_error);
    const Parameter& fixed = protocol::dataOf("setFixed");
    // Limits belong to the parameter of one command and not to the member name: grNo ends at 16
    // here but at 999 in the elements of SceneryUpload below.
    EXPECT_EQ(fixed.member("grNo").high, 16);
    EXPECT_THROW(fixed.member("group"), std::logic_error);
    // The data of setFixed is not an array, so it has no element to hand out.
    EXPECT_THROW(fixed.element(), std::logic_error);
    EXPECT_EQ(protocol::dataOf("SceneryUpload").element().member("grNo").high, 999);
}

// Collects the names by flag and compares whole sets, so a command that gains or loses a flag by
// mistake fails either way.
TEST(CommandTable, OnlyQuitEndsTheDriverAndFourRunWithoutAConnection) {
    std::set<std::string> ending, unguarded;
    for (const protocol::Command& c : protocol::commands()) {
        if (c.endsDriver) ending.insert(c.name);
        if (!c.needsConnection) unguarded.insert(c.name);
    }
    EXPECT_EQ(ending, (std::set<std::string>{"quit"}));
    EXPECT_EQ(unguarded, (std::set<std::string>{"getMode", "init", "reboot", "quit"}));
}

// Each integer of an example, with the parameter that describes it.
void integersOf(const Parameter& p, const jsonx::json& value, const std::string& path,
                std::vector<std::pair<std::string, std::pair<const Parameter*, std::int64_t>>>& out) {
    // Optional members left out of an example read as Undefined and are skipped. The list keeps a
    // pointer to the parameter, so the parameter tree must outlive it.
    if (p.type == Type::Integer && value.kind() != jsonx::json::Undefined) out.push_back({path, {&p, value.toInt()}});
    // Walks description and value side by side and extends the path on the way: "data" becomes
    // "data.grNo" for a member, and "data[0]" for the first element of an array.
    for (const Parameter& m : p.members) integersOf(m, value.find(m.name), protocol::memberPath(path, m.name), out);
    if (p.type == Type::Array)
        for (std::size_t i = 0; i < value.size(); ++i)
            integersOf(p.element(), value.items()[i], protocol::elementPath(path, i), out);
}

// A parameter has the driver's limits, low and high, and may have tighter ones for the TCU. The
// TCU's must lie inside the driver's, and each integer in an example must lie inside the TCU's.
TEST(CommandTable, TheTcuRangeLiesWithinTheDriversAndTheExamplesWithinIt) {
    std::size_t narrowed = 0;
    for (const protocol::Command& c : protocol::commands()) {
        if (!c.data) continue;
        std::vector<std::pair<std::string, std::pair<const Parameter*, std::int64_t>>> values;
        integersOf(*c.data, jsonx::json::parse(c.example).find("data"), "data", values);
        // Every command with "data" but setCS (a text) has integers in it.
        EXPECT_EQ(values.empty(), c.name == "setCS") << c.name;
        for (const auto& [path, entry] : values) {
            const Parameter& p = *entry.first;
            SCOPED_TRACE(c.name + " " + path);
            // kNoLow and kNoHigh mark a bound that is not set, so there is nothing to compare with
            // the driver's bound.
            if (p.tcuLow != protocol::kNoLow) {
                EXPECT_LE(p.low, p.tcuLow);
            }
            if (p.tcuHigh != protocol::kNoHigh) {
                EXPECT_LE(p.tcuHigh, p.high);
            }
            // The range must hold at least one value, and the example's value may equal either
            // end.
            EXPECT_LE(p.tcuLowest(), p.tcuHighest());
            EXPECT_GE(entry.second, p.tcuLowest());
            EXPECT_LE(entry.second, p.tcuHighest());
            narrowed += p.tcuNarrower() ? 1 : 0;
        }
    }
    // Guards against a loop that passes only because no parameter in the examples has a narrower
    // TCU range.
    EXPECT_GT(narrowed, 0u);
    // One parameter, two texts: the driver only asks for at least 1, while the TCU stops at 16.
    const Parameter& group = protocol::dataOf("setPC").member("grNo");
    EXPECT_EQ(protocol::tcuRangeText(group), "1 to 16");
    EXPECT_EQ(protocol::limitsText(group), "at least 1");
    // The last envelope member is "ch". It has no narrower TCU range, so the text for the TCU
    // gives the driver's own limit.
    const Parameter& ch = protocol::envelope().back();
    EXPECT_FALSE(ch.tcuNarrower());
    EXPECT_EQ(protocol::tcuRangeText(ch), "at least 0");
}

TEST(ParameterLimits, InWords) {
    // Sets the bounds only and leaves the type at the default of Parameter, which limitsText words
    // as a plain number range.
    auto integer = [](std::int64_t low, std::int64_t high) {
        Parameter p;
        p.low = low;
        p.high = high;
        return p;
    };
    // For types limited by size: the bounds count elements for an array and bytes for text.
    auto sized = [](Type type, std::size_t low, std::size_t high, protocol::Characters chars) {
        Parameter p;
        p.type = type;
        p.minSize = low;
        p.maxSize = high;
        p.characters = chars;
        return p;
    };
    using protocol::Characters;
    struct Case {
        const char* name;
        Parameter p;
        const char* text;
    };
    // Equal bounds read as "exactly", with the singular for 1. An unset bound is left out, as is a
    // minimum size of 0, so an array from 0 up with no maximum gives an empty text. The character
    // rule follows the size after a comma, or stands alone.
    const Case cases[] = {
        {"range", integer(1, 16), "1 to 16"},
        {"negative low", integer(-1, 100), "-1 to 100"},
        {"low only", integer(0, protocol::kNoHigh), "at least 0"},
        {"high only", integer(protocol::kNoLow, 9), "at most 9"},
        {"none", integer(protocol::kNoLow, protocol::kNoHigh), ""},
        {"fixed size array", sized(Type::Array, 4, 4, Characters::Any), "exactly 4 elements"},
        {"one element", sized(Type::Array, 1, 1, Characters::Any), "exactly 1 element"},
        {"open array", sized(Type::Array, 0, protocol::kNoMaxSize, Characters::Any), ""},
        {"text bounds", sized(Type::Text, 1, 64, Characters::Any), "1 to 64 bytes"},
        {"text without controls", sized(Type::Scalar, 1, protocol::kNoMaxSize, Characters::NoControl),
         "1 or more bytes, no control characters"},
        {"only the characters", sized(Type::Text, 0, protocol::kNoMaxSize, Characters::NoControl),
         "no control characters"},
    };
    for (const Case& c : cases) EXPECT_EQ(protocol::limitsText(c.p), c.text) << c.name;
}

// An empty parent adds no leading dot, and an index follows its array directly, so element 3 and
// then "hour" give "data[3].hour".
TEST(ParameterPaths, NameMembersAndElements) {
    EXPECT_EQ(protocol::memberPath("", "data"), "data");
    EXPECT_EQ(protocol::memberPath("data", "grNo"), "data.grNo");
    EXPECT_EQ(protocol::memberPath(protocol::elementPath("data", 3), "hour"), "data[3].hour");
}

}  // namespace
