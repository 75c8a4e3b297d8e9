// JSON from other programs read as they meant it: each escape is the
// character it stands for, though the driver's reader would keep its letters.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "client/StandardJson.h"

namespace {

TEST(StandardJson, EveryEscapeBecomesItsCharacter) {
    struct Case {
        const char* json;
        std::string text;  // the string value read
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("a\nb\rc\td\be\ff")", "a\nb\rc\td\be\ff"},
        {R"("\u0002")", "\x02"},
        {R"("\u0000x")", std::string("\0x", 2)},
        {R"("caf\u00e9 \u00E9")", "caf\xc3\xa9 \xc3\xa9"},
        {R"("\u20ac")", "\xe2\x82\xac"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("\/\"\\")", "/\"\\"},
        {R"("\u0022\u005c")", "\"\\"},
        {R"("\\n")", "\\n"},  // an escaped backslash, then the letter
        {"\"caf\xc3\xa9\"", "caf\xc3\xa9"},  // UTF-8 as it is
    };
    for (const Case& c : cases) {
        const jsonx::json value = client::parseStandardJson(c.json);
        ASSERT_EQ(value.kind(), jsonx::json::String) << c.json;
        EXPECT_EQ(value.text(), c.text) << c.json;
    }
    // Names and nested strings alike; what is outside strings stays as it is.
    const jsonx::json object = client::parseStandardJson(R"({"k\u0031":["\n",{"a":"\t"}],"n":-1.5e3})");
    EXPECT_EQ(object.find("k1").items().at(0).text(), "\n");
    EXPECT_EQ(object.find("k1").items().at(1).find("a").text(), "\t");
    EXPECT_EQ(object.find("n").toReal(), -1500.0);
}

TEST(StandardJson, RefusesWhatJsonDoesNotHave) {
    for (const char* json : {R"("\x41")", R"("\u12")", R"("\u12G4")", R"("\ud800")", R"("\ud800\n")",
                             R"("\ud800\u0041")", R"("\ude00")", R"("a\)", R"({"a":1} {"b":2})", R"({"a":1}x)"}) {
        EXPECT_THROW(client::parseStandardJson(json), std::runtime_error) << json;
    }
}

}  // namespace
