// What a command topic accepts: only {"cmd","data","id"} with a known command.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "bridge/CommandCheck.h"

namespace {

// The accepted id carries '-', '.', ':' and '_' beside letters and digits, while the refusal table
// below turns down '/' and '+', which have a meaning of their own in MQTT topics. The three
// payloads cover an object as data, a string as data and no data member.
TEST(CommandCheck, AcceptsTheCommandShape) {
    const auto r = bridge::checkCommand(R"({"cmd":"setMaxBr","data":{"br":50},"id":"k-1.a:b_c"})");
    // The ASSERT has to come before std::get: on a Refusal, std::get would throw
    // std::bad_variant_access and hide which check failed.
    ASSERT_TRUE(std::holds_alternative<bridge::CheckedCommand>(r));
    const auto& c = std::get<bridge::CheckedCommand>(r);
    EXPECT_EQ(c.cmd, "setMaxBr");
    EXPECT_EQ(c.id, "k-1.a:b_c");
    EXPECT_EQ(c.data.dump(), R"({"br":50})");

    // Escapes read as JSON has them: the text the driver gets is what the sender meant.
    const auto escaped = bridge::checkCommand(R"({"cmd":"set\u0043S","data":"caf\u00e9 \"x\"","id":"e\u002d1"})");
    ASSERT_TRUE(std::holds_alternative<bridge::CheckedCommand>(escaped));
    EXPECT_EQ(std::get<bridge::CheckedCommand>(escaped).cmd, "setCS");
    EXPECT_EQ(std::get<bridge::CheckedCommand>(escaped).data.text(), "caf\xc3\xa9 \"x\"");
    EXPECT_EQ(std::get<bridge::CheckedCommand>(escaped).id, "e-1");

    const auto bare = bridge::checkCommand(R"({"cmd":"getRTC","id":"7"})");
    ASSERT_TRUE(std::holds_alternative<bridge::CheckedCommand>(bare));
    // Data that was not sent stays Undefined instead of turning into null or an empty object, so
    // later stages can tell "no data" from a value.
    EXPECT_EQ(std::get<bridge::CheckedCommand>(bare).data.kind(), jsonx::json::Undefined);
}

TEST(CommandCheck, RefusesEverythingElseAndSaysWhy) {
    // A refusal keeps the id when the id itself could be read and is well formed, so the sender
    // can match the answer. {"cmd":5,"id":"9"} keeps "9", while "a/b", an id of 65 characters or a
    // payload that does not parse leaves it empty.
    struct Case {
        // A std::string, not a const char*, because one row holds a zero byte in its middle and
        // others are built to a length; a C string would end at that zero byte and the row would
        // pass for a valid command.
        std::string payload;
        const char* id;      // the id the refusal keeps
        const char* reason;  // part of the reason
    } cases[] = {
        {"", "", "empty"},
        {"getRTC", "", "not valid JSON"},
        {R"({"cmd":"getRTC","id":"7")", "", "not valid JSON"},
        {"[1,2]", "", "not a JSON object"},
        {R"("getRTC")", "", "not a JSON object"},
        {R"({"cmd":"getRTC"})", "", "\"id\" is missing"},
        {R"({"cmd":"getRTC","id":""})", "", "\"id\" must be"},
        {R"({"cmd":"getRTC","id":"a/b"})", "", "\"id\" must be"},
        {R"({"cmd":"getRTC","id":"+"})", "", "\"id\" must be"},
        {R"({"cmd":"getRTC","id":7})", "", "\"id\" must be"},
        {R"({"cmd":"getRTC","id":")" + std::string(65, 'x') + "\"}", "", "\"id\" must be"},
        {R"({"id":"9"})", "9", "\"cmd\" is missing"},
        {R"({"cmd":5,"id":"9"})", "9", "\"cmd\" is not a string"},
        {R"({"cmd":"getrtc","id":"9"})", "9", "unknown command \"getrtc\""},
        {R"({"cmd":"","id":"9"})", "9", "unknown command"},
        {R"({"cmd":"quit","id":"9"})", "9", "\"quit\" is not accepted"},
        {R"({"cmd":"getRTC","id":"9","ch":1})", "9", "\"ch\" is not accepted"},
        {R"({"cmd":"getRTC","id":"9","extra":true})", "9", "\"extra\" is not accepted"},
        {std::string(bridge::kMaxCommandBytes + 1, ' '), "", "larger than"},
        {" \n", "", "empty"},
        {std::string("{\"cmd\":\"getRTC\",\"id\":\"9\",\"data\":\"a\x02{}\"}"), "", "control byte 0x02"},
        {std::string("{\"cmd\":\"getRTC\",\"id\":\"9\"}") + '\0' + "{\"cmd\":\"quit\"}", "", "control byte 0x00"},
        {std::string("{\"cmd\":\"getRTC\",\"id\":\"9\x1b\"}"), "", "control byte 0x1b"},
        {R"({"cmd":"getRTC","id":"a"} {"cmd":"quit"})", "", "Text after the value"},
        {"{\"cmd\":\"setCS\",\"id\":\"9\",\"data\":\"a\xff\"}", "9", "data: not valid UTF-8"},
        {"{\"cmd\":\"setCS\",\"id\":\"9\",\"data\":\"a\x7f" "b\"}", "9", "data: control character 0x7f"},
        {"{\"cmd\":\"setFixed\",\"id\":\"9\",\"data\":{\"grNo\":1,\"br\":\"5\x7f\"}}", "9",
         "data.br: control character 0x7f"},
        {"{\"cmd\":\"SceneryUpload\",\"id\":\"9\",\"data\":[{\"h\xc3our\":6}]}", "9", "not valid UTF-8"},
        {R"({"cmd":"getRTC","id":"a"}x)", "", "Text after the value"},
        // Escaped, a control character is one all the same.
        {R"({"cmd":"setMaxBr","id":"9","data":"5\r6"})", "9", "data: control character 0x0d"},
        {R"({"cmd":"setCS","id":"9","data":"a\u0002"})", "9", "data: control character 0x02"},
        {R"({"cmd":"setCS","id":"9","data":"a\u007f"})", "9", "data: control character 0x7f"},
        {R"({"cmd":"setFixed","id":"9","data":{"g\u0001":1}})", "9", "data: member name control character 0x01"},
        {R"({"cmd":"getRTC","id":"9","\n":1})", "9", "a member name: control character 0x0a"},
        {R"({"cmd":"getRTC","id":"9\n"})", "", "\"id\" must be"},
        {R"({"cmd":"setCS","id":"9","data":"\ud800"})", "", "lone surrogate"},
        {R"({"cmd":"setCS","id":"9","data":"\q"})", "", "no such escape"},
    };
    for (const Case& c : cases) {
        const auto r = bridge::checkCommand(c.payload);
        // An accepted payload ends the whole test here, since std::get below needs a Refusal. The
        // message is cut to 80 characters because one row is kMaxCommandBytes + 1 blanks long.
        ASSERT_TRUE(std::holds_alternative<bridge::Refusal>(r)) << c.payload.substr(0, 80);
        const auto& refusal = std::get<bridge::Refusal>(r);
        EXPECT_EQ(refusal.id, c.id) << c.payload.substr(0, 80);
        // The id is compared whole but the reason by a fragment, so the wording around the
        // fragment may change without breaking a row.
        EXPECT_NE(refusal.reason.find(c.reason), std::string::npos) << c.payload.substr(0, 80) << " -> " << refusal.reason;
    }
}

// Each of these goes out without data, also setBR or SceneryUpload, so the check must not demand
// data for a command that normally takes some. A driver command added to the known ones belongs in
// this list too; quit is covered by the refusal table.
TEST(CommandCheck, EveryDriverCommandButQuitPasses) {
    for (const char* cmd : {"debugOn", "debugOff", "getCS", "getFixed", "getIP", "getMAC", "getMaxBr", "getMode",
                            "getRTC", "init", "PCclear", "PCdownload", "reboot", "restart", "SceneryDownload",
                            "SceneryUpload", "setBR", "setCS", "setFixed", "setMaxBr", "setPC", "setRTC"}) {
        const auto r = bridge::checkCommand(std::string(R"({"cmd":")") + cmd + R"(","id":"x"})");
        EXPECT_TRUE(std::holds_alternative<bridge::CheckedCommand>(r)) << cmd;
    }
}

}  // namespace
