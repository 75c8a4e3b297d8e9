// The brightness commands through the real VarnoTCU against the simulated
// TCU: round trips, the texts on the wire, rejected host data, the TCU's odd
// answers, and time-outs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandRig.h"

namespace {

using rig::CommandRig;
using namespace std::chrono_literals;

// The compact JSON text keeps the type visible: the number 0 compares as 0 without quotes, while a
// string keeps its own, so getCS must give "123" in quotes and a bare 123 would fail.
std::string text(const jsonx::json& v) { return v.dump(); }

// A command that touches nothing else, to show the channel still works.
void expectChannelWorks(CommandRig& r, const std::string& id) {
    // getMaxBr puts exactly "?", "Z" and "R" on the wire. BadHostDataSendsNothing counts on these
    // three lines as the sole traffic, so another command here needs a new list there.
    rig::expectChannelWorks(r, R"({"cmd":"getMaxBr"})", id);
}

// The character goes to CommandRig's constructor unchanged. The instantiation below supplies 'D'
// and 'R', so each TEST_P of this suite runs twice and must meet the same expectations both times.
class Brightness : public ::testing::TestWithParam<char> {};

TEST_P(Brightness, SetFixedThenGetFixed) {
    // br is JSON text pasted into the command, which lets a row send a quoted "50" or 1e30 as
    // written. Percent and TCU value differ in scale: 50 % of 255 is 127.5 and goes out as 128,
    // and 128 reads back as 50. Values above 100 are held at 255, and -1 travels as AAA.
    struct Case { std::string br; int tcu; std::string wire; std::int64_t percent; };
    const Case cases[] = {
        {"0", 0, "03.000", 0},     {"50", 128, "03.128", 50}, {"100", 255, "03.255", 100},
        {"150", 255, "03.255", 100}, {"-1", -1, "03.AAA", -1}, {"\"50\"", 128, "03.128", 50},
        {"1e30", 255, "03.255", 100},
    };
    CommandRig r({GetParam()});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("br " + c.br);
        // The counter gives each row ids of its own, "f0" and "f0g" for the first, so progress
        // looked up by id cannot mix two rows.
        const std::string id = "f" + std::to_string(n++);
        r.tcu().clearReceived();
        EXPECT_EQ(text(r.result(R"({"cmd":"setFixed","data":{"grNo":3,"br":)" + c.br + "}}", id)), "0");
        // The whole list is compared, so an extra, missing or reordered line fails. The value line
        // has two digits for the group and three for the value, as in 03.128.
        EXPECT_EQ(r.tcu().received(), (std::vector<std::string>{"?", "U", "C", c.wire}));
        EXPECT_EQ(r.progress(id), (std::vector<std::int64_t>{1, 50, 75, 100}));
        // The simulator's state is read directly as well as through getFixed, so an error in
        // writing cannot be hidden by a matching error in reading.
        EXPECT_EQ(r.tcu().fixedValue(3), c.tcu);
        const jsonx::json values = r.result(R"({"cmd":"getFixed"})", id + "g");
        // Fatal on purpose: the next check indexes into the array, which must hold all sixteen
        // groups.
        ASSERT_EQ(values.size(), 16u) << values.dump();
        // Groups count from 1 and the array from 0, so group 3 is item 2.
        EXPECT_EQ(values.items()[2].toInt(), c.percent);
        EXPECT_EQ(r.progress(id + "g"), (std::vector<std::int64_t>{1, 50, 100}));
    }
}

TEST_P(Brightness, SetMaxBrThenGetMaxBr) {
    struct Case { std::int64_t percent; std::string wire; int tcu; std::int64_t back; };
    // The last row shows the upper limit: 150 goes out as 255 and comes back as 100, not as the
    // number the host sent.
    const Case cases[] = {{0, "000", 0, 0}, {50, "128", 128, 50}, {100, "255", 255, 100}, {150, "255", 255, 100}};
    CommandRig r({GetParam()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // The id is made from the percentage, so each row needs a different one.
        const std::string id = "m" + std::to_string(c.percent);
        r.tcu().clearReceived();
        EXPECT_EQ(text(r.result(R"({"cmd":"setMaxBr","data":)" + std::to_string(c.percent) + "}", id)), "0");
        EXPECT_EQ(r.tcu().received(), (std::vector<std::string>{"?", "Z", "S", c.wire}));
        EXPECT_EQ(r.progress(id), (std::vector<std::int64_t>{25, 50, 75, 100}));
        EXPECT_EQ(r.tcu().maxBrightness(), c.tcu);
        EXPECT_EQ(r.result(R"({"cmd":"getMaxBr"})", id + "g").toInt(), c.back);
        EXPECT_EQ(r.progress(id + "g"), (std::vector<std::int64_t>{33, 66, 100}));
    }
}

TEST_P(Brightness, ControlSettingDebugAndAddressedBrightness) {
    CommandRig r({GetParam()});
    // The setting is sent as a string, held by the simulator as the number 123, and returned to
    // the host as a string again.
    EXPECT_EQ(text(r.result(R"({"cmd":"setCS","data":"123"})", "cs")), "0");
    EXPECT_EQ(r.tcu().controlSetting(), 123);
    EXPECT_EQ(text(r.result(R"({"cmd":"getCS"})", "gcs")), "\"123\"");
    EXPECT_EQ(r.progress("gcs"), (std::vector<std::int64_t>{1, 50, 100}));

    EXPECT_EQ(text(r.result(R"({"cmd":"debugOn"})", "don")), "0");
    EXPECT_TRUE(r.tcu().debug());
    // Switching off is tried only after debug was seen on, so the false below is a real change and
    // not the starting state.
    EXPECT_EQ(text(r.result(R"({"cmd":"debugOff"})", "doff")), "0");
    EXPECT_FALSE(r.tcu().debug());

    r.tcu().clearReceived();
    // The address parts and the brightness are given as strings here; they must be accepted like
    // numbers. On the wire each part is padded to three digits, so 1 becomes 001 and 10 becomes
    // 010.
    EXPECT_EQ(text(r.result(R"({"cmd":"setBR","data":{"ip":["192","168","1","10"],"br":"200"}})", "br")), "0");
    EXPECT_EQ(r.tcu().lastBrightnessCommand(), "192.168.001.010 0 GI200");
    EXPECT_EQ(r.tcu().received(), (std::vector<std::string>{"?", "S", "192.168.001.010 0 GI200"}));
}

// The generator names each instance after its letter, which gives test names ending in /D and /R
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Modes, Brightness, ::testing::Values('D', 'R'),
                         [](const auto& info) { return std::string(1, info.param); });

TEST(BrightnessRejected, BadHostDataSendsNothing) {
    // The expected text names the exact place of the fault. Groups 0 and 17 lie just outside 1 to
    // 16; an address of three parts is refused as a whole, "data.ip", while a single part of 256
    // is named by its index from 0, "data.ip[3]". Text that is no number, or too large for an int,
    // brings the message of stoi itself.
    struct Case { std::string command, what; };
    const Case cases[] = {
        {R"({"cmd":"setFixed","data":{"grNo":0,"br":50}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setFixed","data":{"grNo":17,"br":50}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setFixed","data":{"grNo":3}})", "Mandatory parameter \"data.br\" not found"},
        {R"({"cmd":"setFixed","data":{"grNo":3,"br":[50]}})", "Invalid parameter \"data.br\""},
        {R"({"cmd":"setFixed","data":{"grNo":"x","br":5}})", "invalid stoi argument"},
        {R"({"cmd":"setMaxBr"})", "Mandatory parameter \"data\" not found"},
        {R"({"cmd":"setMaxBr","data":-5})", "Invalid parameter \"data\""},
        {R"({"cmd":"setMaxBr","data":"99999999999"})", "stoi argument out of range"},
        {R"({"cmd":"setBR","data":{"ip":[192,168,1],"br":200}})", "Invalid parameter \"data.ip\""},
        {R"({"cmd":"setBR","data":{"ip":[192,168,1,256],"br":200}})", "Invalid parameter \"data.ip[3]\""},
        {R"({"cmd":"setBR","data":{"ip":[192,168,1,10],"br":256}})", "Invalid parameter \"data.br\""},
        {R"({"cmd":"setBR","data":{"br":1}})", "Mandatory parameter \"data.ip\" not found"},
        {R"({"cmd":"setCS","data":""})", "Invalid parameter \"data\""},
        {R"({"cmd":"setCS","data":[1]})", "Invalid parameter \"data\""},
        {R"({"cmd":"setCS","data":{"a":1}})", "Invalid parameter \"data\""},
        {R"({"cmd":"setCS"})", "Mandatory parameter \"data\" not found"},
    };
    // One rig serves all rows, so anything a refused command left behind would disturb the rows
    // after it.
    CommandRig r;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string id = "bad" + std::to_string(n++);
        // Cleared before the refused command, not after it, so that a line sent on its behalf
        // would still be in the list compared below.
        r.tcu().clearReceived();
        const jsonx::json answer = r.call(c.command, id);
        EXPECT_EQ(answer.find("exception").text(), c.what) << answer.dump();
        EXPECT_EQ(answer.find("ch").toInt(), 0);
        // The next command runs at once and alone: nothing was started.
        expectChannelWorks(r, id + "next");
        EXPECT_EQ(r.tcu().received(), (std::vector<std::string>{"?", "Z", "R"}));
        // Checked after the follow-up command was answered, which gives a late response or a
        // second exception for the refused id time to show up.
        EXPECT_FALSE(r.responded(id));
        EXPECT_EQ(r.exceptionsWith(id), 1u);
    }
}

TEST(BrightnessRejected, NotConnectedChannel) {
    CommandRig r;
    // Without "ch" a command runs on the default channel, which has no TCU.
    for (const char* cmd : {"getCS", "setCS", "getFixed", "setFixed", "getMaxBr", "setMaxBr", "setBR", "debugOn",
                            "debugOff"}) {
        SCOPED_TRACE(cmd);
        // The commands carry no data either. That setCS, setMaxBr and the others still answer "Not
        // connected to TCU" shows that the connection is checked before the parameters.
        const jsonx::json answer = r.call(std::string(R"({"cmd":")") + cmd + "\"}", std::string("nc") + cmd, std::nullopt);
        EXPECT_EQ(answer.find("exception").text(), "Not connected to TCU");
    }
    // The rig does have a TCU on its own channel, and none of these commands may reach it. The
    // list is never cleared here, so the test also needs a new rig to start with an empty one.
    EXPECT_TRUE(r.tcu().received().empty());
}

TEST(BrightnessAnswers, OddAnswersOfTheTcu) {
    // Fifteen fields are one short of a full line. With ",999" added the count is right but the
    // last value is above 255, which is reported at once as invalid data; the short line alone
    // ends in a time-out instead.
    const std::string fifteen = "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000";
    struct Case {
        const char* name;
        std::string command;
        std::string replacement;  // in place of the TCU's data line
        std::string result;       // or
        std::string exception;
    };
    // Each row fills either result or exception. An empty exception selects the comparison with
    // result in the loop.
    const Case cases[] = {
        {"getFixed AAA", R"({"cmd":"getFixed"})", "AAA,255,128,000,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA",
         "[-1,100,50,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1]", ""},
        {"getFixed 999", R"({"cmd":"getFixed"})", fifteen + ",999", "", "Invalid data string: " + fifteen + ",999"},
        {"getFixed 15 fields", R"({"cmd":"getFixed"})", fifteen, "", "Timeout waiting for fixed value mode"},
        {"getMaxBr 128", R"({"cmd":"getMaxBr"})", "128", "50", ""},
        {"getMaxBr 999", R"({"cmd":"getMaxBr"})", "999", "", "Invalid data string: 999"},
        {"getMaxBr abc", R"({"cmd":"getMaxBr"})", "abc", "", "invalid stoi argument"},
    };
    CommandRig r;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "odd" + std::to_string(n++);
        // Must be set before the command goes out, because the TCU sends the line while the call
        // is waiting for its answer.
        r.tcu().replaceNextDataLine(c.replacement);
        const jsonx::json answer = r.call(c.command, id);
        if (c.exception.empty()) {
            EXPECT_EQ(text(answer.find("result")), c.result) << answer.dump();
        } else {
            EXPECT_EQ(answer.find("exception").text(), c.exception) << answer.dump();
            // After a failed dialogue the channel must take the next command, and by then no
            // response may have followed the exception.
            expectChannelWorks(r, id + "next");
            EXPECT_FALSE(r.responded(id));
        }
    }
}

TEST(BrightnessAnswers, RefusalAndMissingPrompt) {
    CommandRig r;
    // The TCU refuses a control setting it cannot take.
    EXPECT_EQ(text(r.result(R"({"cmd":"setCS","data":"ABCD"})", "refused")), "-1");
    // A refusal is a result of -1 and not an exception, so progress runs to 100 as it does for a
    // job that succeeds.
    EXPECT_EQ(r.progress("refused"), (std::vector<std::int64_t>{1, 50, 100}));
    r.tcu().errForReceive(true);
    EXPECT_EQ(text(r.result(R"({"cmd":"setCS","data":"12"})", "err")), "-1");
    r.tcu().errForReceive(false);
    // Without ">" after "C" the job goes on after the step's time-out.
    r.tcu().noPromptAfterC(true);
    r.tcu().clearReceived();
    EXPECT_EQ(text(r.result(R"({"cmd":"setFixed","data":{"grNo":3,"br":-1}})", "noc")), "0");
    EXPECT_EQ(r.tcu().received(), (std::vector<std::string>{"?", "U", "C", "03.AAA"}));
    // The 75 of a normal setFixed is absent: that step ended by time-out, yet the value was still
    // sent and the result is 0.
    EXPECT_EQ(r.progress("noc"), (std::vector<std::int64_t>{1, 50, 100}));
    EXPECT_EQ(r.tcu().fixedValue(3), -1);
}

TEST(BrightnessTimeouts, EachWaitEndsWithItsText) {
    // ignored is the first character of the line the TCU leaves unanswered. It is mostly a command
    // letter, but '5' is the data line of setCS, which moves the time-out to a later step with
    // another text.
    struct Case { std::string command; char ignored; std::string what; int times = 1; };
    const Case cases[] = {
        {R"({"cmd":"getCS"})", 'B', "Timeout waiting for >"},
        {R"({"cmd":"getCS"})", 'R', "Timeout waiting for data"},
        {R"({"cmd":"setCS","data":"5"})", 'B', "Timeout waiting for OK"},
        {R"({"cmd":"setCS","data":"5"})", '5', "Timeout waiting for ACK"},
        {R"({"cmd":"getFixed"})", 'U', "Timeout waiting for >"},
        {R"({"cmd":"setFixed","data":{"grNo":1,"br":1}})", 'U', "Timeout waiting for OK"},
        {R"({"cmd":"getMaxBr"})", 'Z', "Timeout waiting for prompt"},
        {R"({"cmd":"setMaxBr","data":1})", 'Z', "Timeout waiting for prompt"},
        {R"({"cmd":"setBR","data":{"ip":[1,2,3,4],"br":5}})", 'S', "Timeout waiting for OK"},
        {R"({"cmd":"debugOn"})", 'D', "Timeout in waiting for ACK"},
        {R"({"cmd":"debugOff"})", 'O', "Timeout in waiting for ACK"},
        {R"({"cmd":"getCS"})", '?', "No answer from TCU"},
        // Setting jobs resend "?" once, so both must go unanswered.
        {R"({"cmd":"setCS","data":"5"})", '?', "No answer from TCU", 2},
    };
    CommandRig r;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " ignoring " + c.ignored);
        const std::string id = "to" + std::to_string(n++);
        // Set before sending, so the TCU cannot answer the line first.
        r.tcu().ignoreLetter(c.ignored, c.times);
        r.send(c.command, id);
        r.waitException(id, c.what);
        // This also shows that the ignoring is used up. In the '?' rows, a count left over would
        // swallow the wake-up of this follow-up command.
        expectChannelWorks(r, id + "next");
        EXPECT_FALSE(r.responded(id));
    }
}

}  // namespace
