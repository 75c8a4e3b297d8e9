// The program table jobs against a scripted TCU.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedChannel.h"

namespace jobstest {
namespace {

TEST(ProgramJobs, SetPCReportsBeforeEachAnswer) {
    ScriptedChannel channel(answers({{"K", {">"}}, {"S", {">"}}, {"2;00FA", {"#receive"}}}));
    channel.run(R"({"cmd":"setPC","data":{"grNo":3,"watt":250}})");
    EXPECT_EQ(channel.transcript(),
              (Lines{"send ?", "arm 5000", "progress 0", "stop", "send K", "arm 5000", "progress 25", "stop",
                     "send S", "arm 5000", "progress 50", "stop", "send 2;00FA", "arm 5000", "progress 75", "stop",
                     "progress 100", "stop", "response {\"ch\":0,\"result\":0}"}));
}

TEST(ProgramJobs, EntryTexts) {
    struct Case { std::string data, text; };
    const Case cases[] = {
        {R"({"grNo":1,"watt":0})", "0;0000"},
        {R"({"grNo":16,"watt":65535})", "F;FFFF"},
        {R"({"grNo":17,"watt":65535})", "10;FFFF"},
        {R"({"grNo":"3","watt":250.4})", "2;00FA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        ScriptedChannel channel(answers({{"K", {">"}}, {"S", {">"}}, {c.text, {"#receive"}}}));
        channel.run(R"({"cmd":"setPC","data":)" + c.data + "}");
        EXPECT_EQ(channel.sent(), (Lines{"?", "K", "S", c.text}));
        EXPECT_EQ(channel.responses(), Lines{R"({"ch":0,"result":0})"});
    }
}

TEST(ProgramJobs, ClearAndDownload) {
    struct Case { const char* name; std::string command; Lines answerToR; Lines sent, progress, responses; };
    const Case cases[] = {
        {"clear", R"({"cmd":"PCclear"})", {}, {"?", "K", "C"}, {"1", "50", "100"}, {R"({"ch":0,"result":0})"}},
        {"download", R"({"cmd":"PCdownload"})", {"STX", "1 250", "2 0", "ETX", "#receive"}, {"?", "K", "R"},
         {"1", "12", "20", "25", "30", "100"}, {R"({"ch":0,"result":["1 250","2 0"]})"}},
        // Lines before "STX" are not part of the listing; a "#receive" inside it is.
        {"download framing", R"({"cmd":"PCdownload"})", {"junk", "STX", "#receive", "ETX", "#receive x"},
         {"?", "K", "R"}, {"1", "12", "20", "25", "100"}, {R"({"ch":0,"result":["#receive"]})"}},
        {"empty table", R"({"cmd":"PCdownload"})", {"STX", "ETX", "#receive"}, {"?", "K", "R"},
         {"1", "12", "20", "100"}, {R"({"ch":0})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel channel(answers({{"K", {">"}}, {"C", {"#receive"}}, {"R", c.answerToR}}));
        channel.run(c.command);
        EXPECT_EQ(channel.sent(), c.sent);
        EXPECT_EQ(channel.progress(), c.progress);
        EXPECT_EQ(channel.responses(), c.responses);
        EXPECT_TRUE(channel.errors().empty());
    }
}

TEST(ProgramJobs, LongListingProgressPassesOneHundred) {
    Lines listing{"STX"};
    for (int g = 1; g <= 20; ++g)
        listing.push_back(std::to_string(g) + " 100");
    listing.push_back("ETX");
    listing.push_back("#receive");
    ScriptedChannel channel(answers({{"K", {">"}}, {"R", listing}}));
    channel.run(R"({"cmd":"PCdownload"})");
    const Lines progress = channel.progress();
    ASSERT_EQ(progress.size(), 24u);
    EXPECT_EQ(progress[22], "120");  // 20 + 5 per line, not limited
    EXPECT_EQ(progress.back(), "100");
}

TEST(ProgramJobs, Faults) {
    struct Case { const char* name; std::string command; ScriptedChannel::Script tcu; int expiries; std::string error; };
    const Case cases[] = {
        {"setPC no menu", R"({"cmd":"setPC","id":"4","data":{"grNo":1,"watt":1}})", answers({}), 1,
         "Timeout waiting for OK #4"},
        {"setPC no S menu", R"({"cmd":"setPC","id":"4","data":{"grNo":1,"watt":1}})", answers({{"K", {">"}}}), 1,
         "Timeout waiting for OK #4"},
        {"setPC no ACK", R"({"cmd":"setPC","id":"4","data":{"grNo":1,"watt":1}})",
         answers({{"K", {">"}}, {"S", {">"}}}), 1, "Timeout waiting for final #4"},
        {"PCclear no ACK", R"({"cmd":"PCclear","id":"4"})", answers({{"K", {">"}}}), 1, "Timeout waiting for ACK #4"},
        {"PCdownload no STX", R"({"cmd":"PCdownload","id":"4"})", answers({{"K", {">"}}}), 1,
         "Timeout waiting for STX #4"},
        {"PCdownload silent in listing", R"({"cmd":"PCdownload","id":"4"})",
         answers({{"K", {">"}}, {"R", {"STX", "1 10"}}}), 1, "Timeout in receive #4"},
        {"PCdownload no final", R"({"cmd":"PCdownload","id":"4"})",
         answers({{"K", {">"}}, {"R", {"STX", "ETX"}}}), 1, "Timeout in final #4"},
        {"setPC silent", R"({"cmd":"setPC","id":"4","data":{"grNo":1,"watt":1}})",
         [](const std::string&) { return Lines{}; }, 2, "No answer from TCU #4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure(c.tcu, c.command, c.expiries, c.error);
    }
}

TEST(ProgramJobs, RejectedParameters) {
    struct Case { std::string command, what; };
    const Case cases[] = {
        {R"({"cmd":"setPC"})", "Mandatory parameter \"data\" not found"},
        {R"({"cmd":"setPC","data":{"watt":1}})", "Mandatory parameter \"data.grNo\" not found"},
        {R"({"cmd":"setPC","data":{"grNo":1}})", "Mandatory parameter \"data.watt\" not found"},
        {R"({"cmd":"setPC","data":{"grNo":0,"watt":1}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setPC","data":{"grNo":-3,"watt":1}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setPC","data":{"grNo":1,"watt":-1}})", "Invalid parameter \"data.watt\""},
        {R"({"cmd":"setPC","data":{"grNo":1,"watt":[1]}})", "Invalid parameter \"data.watt\""},
        {R"({"cmd":"setPC","data":{"grNo":"g","watt":1}})", "invalid stoi argument"},
        {R"({"cmd":"setPC","data":5})", "Invalid parameter \"data\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        expectRejected(c.command, c.what);
    }
}

TEST(ProgramJobs, NotConnected) {
    for (const char* name : {"setPC", "PCclear", "PCdownload"}) {
        SCOPED_TRACE(name);
        expectNotConnected(name);
    }
}

}  // namespace
}  // namespace jobstest
