// The text checks every host makes before it sends a command's strings.
#include <gtest/gtest.h>

#include "json/jsonx.h"
#include "protocol/TextChecks.h"

namespace {

// The check returns no value for a text that passes, otherwise a reason with the offset of the
// offending byte, counted from 0 in bytes and not in characters.
TEST(TextRefusal, ValidUtf8WithoutControlCharactersPasses) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // nullptr: passes
    };
    // The NUL case passes its length, because a plain literal would end before the NUL. In the
    // last case both bytes are bad, and the reason names the first.
    const Case cases[] = {
        {"empty", "", nullptr},
        {"ASCII", "A01 x~", nullptr},
        {"umlaut and euro", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", nullptr},
        {"C1 range as UTF-8 passes", "\xC2\x85", nullptr},
        {"line feed", "a\nb", "control character 0x0a at byte 1"},
        {"STX would end the command", "\x02", "control character 0x02 at byte 0"},
        {"NUL", std::string("ab\0", 3), "control character 0x00 at byte 2"},
        {"DEL", "x\x7F", "control character 0x7f at byte 1"},
        {"Latin-1 byte", "caf\xE9", "not valid UTF-8 at byte 3"},
        {"bad UTF-8 before a control", "\xFF\x01", "not valid UTF-8 at byte 0"},
    };
    for (const Case& c : cases) {
        const auto reason = protocol::textRefusal(c.text);
        if (c.reason == nullptr) {
            EXPECT_FALSE(reason.has_value()) << c.name << ": " << reason.value_or("");
        } else {
            // The stand-by text makes a wrongly accepted string show up as a readable mismatch.
            EXPECT_EQ(reason.value_or("(passed)"), c.reason) << c.name;
        }
    }
}

// The reason is prefixed with the path to the string, built like the parameter paths:
// "data[1].note" is the member note of the second element.
TEST(DataRefusal, NamesThePathOfTheFirstRefusedString) {
    // The driver's reader keeps raw bytes in strings as they come (and an
    // escape's letters as they stand), so raw bytes are what a check meets.
    struct Case {
        const char* name;
        std::string json;
        const char* reason;  // nullptr: passes
    };
    // A bad member name is reported under the path of the object that holds it. The nested case
    // passes its length of 16 because of the NUL inside.
    const Case cases[] = {
        {"numbers, booleans and escapes", R"({"grNo":3,"br":50.5,"on":true,"x":null,"t":"a\u0001"})", nullptr},
        {"a text", "\"A\x01\"", "data: control character 0x01 at byte 1"},
        {"a member", "{\"ok\":\"x\",\"name\":\"a\nb\"}", "data.name: control character 0x0a at byte 1"},
        {"an element", "[{\"hour\":6},{\"note\":\"\x7F\"}]", "data[1].note: control character 0x7f at byte 0"},
        {"a member name", "{\"a\tb\":1}", "data: member name control character 0x09 at byte 1"},
        {"nested arrays", std::string("{\"ip\":[1,[\"\0\"]]}", 16), "data.ip[1][0]: control character 0x00 at byte 0"},
        {"Latin-1 text", "{\"name\":\"caf\xE9\"}", "data.name: not valid UTF-8 at byte 3"},
    };
    for (const Case& c : cases) {
        const auto reason = protocol::dataRefusal(jsonx::json::parse(c.json));
        if (c.reason == nullptr) {
            EXPECT_FALSE(reason.has_value()) << c.name << ": " << reason.value_or("");
        } else {
            EXPECT_EQ(reason.value_or("(passed)"), c.reason) << c.name;
        }
    }
    // The second argument replaces "data" as the root of the path. The byte C3 opens a two-byte
    // sequence that never gets its second byte, so the fault is at byte 0.
    EXPECT_EQ(protocol::dataRefusal(jsonx::json::parse("\"\xC3\""), "payload").value_or(""),
              "payload: not valid UTF-8 at byte 0");
}

}  // namespace
