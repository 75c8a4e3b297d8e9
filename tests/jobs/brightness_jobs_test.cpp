// The brightness jobs against a scripted TCU: what each sends, the progress
// it reports, its result, and how it ends when the TCU misbehaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedChannel.h"

namespace jobstest {
namespace {

// Sixteen comma-separated fields, the number getFixed waits for. The values pin rounding to
// nearest of value * 100 / 255: 127 gives 49.8 and so 50, 254 gives 99.6 and so 100, 070 gives
// 27.45 and so 27. AAA is the text for a group that is not fixed and comes back as -1.
const std::string kFixedLine = "255,128,000,AAA,001,003,127,254,010,020,030,040,050,060,070,080";

// One complete, successful conversation. The lists hold transcript entries without their prefix,
// so numbers are compared as text, and both order and count must match.
struct Dialogue {
    const char* name;
    std::string command;
    ScriptedChannel::Script tcu;
    int expiries;  // time-outs that fire once the answers are in
    // Begins with "?", which asks for the ":" prompt before the job picks its menu.
    Lines sent;
    Lines progress;
    Lines responses;
};

// Brightness goes out scaled from percent to 0..255: 50 gives 127.5 and is sent as 128, with the
// group padded to two digits, "03.128". Values above 100 percent, such as 150 or 1e30, end at 255.
// setBR does not scale: 200 stays 200, and only the address parts are padded to three digits. A
// refusal such as "#err 3" still counts as a finished job, with a response of -1 instead of an
// error.
TEST(BrightnessJobs, Dialogues) {
    // Two cases need a time-out to go on. After an unanswered "C", setFixed sends the value anyway
    // and leaves out progress 75. setMaxBr gets no answer to "S", so the end of that pause is what
    // releases "255". In "getCS ignores other lines" the prompt and the texts of four and two
    // characters are passed over until "007" comes, which keeps its zeros because the result is
    // text.
    const Dialogue cases[] = {
        {"getCS", R"({"cmd":"getCS","id":"1"})", answers({{"B", {">"}}, {"R", {"A1_", "#receive"}}}), 0,
         {"?", "B", "R"}, {"1", "50", "100"}, {R"({"ch":0,"result":"A1_"})"}},
        {"getCS ignores other lines", R"({"cmd":"getCS"})",
         answers({{"B", {">"}}, {"R", {">", "ABCD", "A1", "007", "#receive"}}}), 0,
         {"?", "B", "R"}, {"1", "50", "100"}, {R"({"ch":0,"result":"007"})"}},
        {"getFixed", R"({"cmd":"getFixed"})", answers({{"U", {">"}}, {"R", {kFixedLine, "#receive"}}}), 0,
         {"?", "U", "R"}, {"1", "50", "100"},
         {R"({"ch":0,"result":[100,50,0,-1,0,1,50,100,4,8,12,16,20,24,27,31]})"}},
        {"getMaxBr 128", R"({"cmd":"getMaxBr"})", answers({{"Z", {">"}}, {"R", {"128", "#receive"}}}), 0,
         {"?", "Z", "R"}, {"33", "66", "100"}, {R"({"ch":0,"result":50})"}},
        {"getMaxBr 255", R"({"cmd":"getMaxBr"})", answers({{"Z", {">"}}, {"R", {"255", "#receive"}}}), 0,
         {"?", "Z", "R"}, {"33", "66", "100"}, {R"({"ch":0,"result":100})"}},
        {"setCS acknowledged", R"({"cmd":"setCS","data":"A1B"})", answers({{"B", {">"}}, {"A1B", {"#receive"}}}), 0,
         {"?", "B", "A1B"}, {"1", "50", "100"}, {R"({"ch":0,"result":0})"}},
        {"setCS refused", R"({"cmd":"setCS","data":12})", answers({{"B", {">"}}, {"12", {"#err 3"}}}), 0,
         {"?", "B", "12"}, {"1", "50", "100"}, {R"({"ch":0,"result":-1})"}},
        {"setFixed", R"({"cmd":"setFixed","data":{"grNo":3,"br":50}})",
         answers({{"U", {">"}}, {"C", {">"}}, {"03.128", {"#receive"}}}), 0,
         {"?", "U", "C", "03.128"}, {"1", "50", "75", "100"}, {R"({"ch":0,"result":0})"}},
        {"setFixed not fixed", R"({"cmd":"setFixed","data":{"grNo":16,"br":-1}})",
         answers({{"U", {">"}}, {"C", {">"}}, {"16.AAA", {"#receive"}}}), 0,
         {"?", "U", "C", "16.AAA"}, {"1", "50", "75", "100"}, {R"({"ch":0,"result":0})"}},
        {"setFixed without prompt after C", R"({"cmd":"setFixed","data":{"grNo":3,"br":"50"}})",
         answers({{"U", {">"}}, {"03.128", {"#receive"}}}), 1,
         {"?", "U", "C", "03.128"}, {"1", "50", "100"}, {R"({"ch":0,"result":0})"}},
        {"setFixed saturates", R"({"cmd":"setFixed","data":{"grNo":1,"br":1e30}})",
         answers({{"U", {">"}}, {"C", {">"}}, {"01.255", {"#receive"}}}), 0,
         {"?", "U", "C", "01.255"}, {"1", "50", "75", "100"}, {R"({"ch":0,"result":0})"}},
        {"setMaxBr", R"({"cmd":"setMaxBr","data":150})", answers({{"Z", {">"}}, {"255", {"#receive"}}}), 1,
         {"?", "Z", "S", "255"}, {"25", "50", "75", "100"}, {R"({"ch":0,"result":0})"}},
        {"setBR", R"({"cmd":"setBR","data":{"ip":["192","168","1","10"],"br":"200"}})",
         answers({{"S", {">"}}, {"192.168.001.010 0 GI200", {"#receive"}}}), 0,
         {"?", "S", "192.168.001.010 0 GI200"}, {"1", "50", "100"}, {R"({"ch":0,"result":0})"}},
        {"debugOn", R"({"cmd":"debugOn"})", answers({{"D", {"#receive"}}}), 0, {"?", "D"}, {},
         {R"({"ch":0,"result":0})"}},
        {"debugOff", R"({"cmd":"debugOff"})", answers({{"O", {"#receive"}}}), 0, {"?", "O"}, {},
         {R"({"ch":0,"result":0})"}},
    };
    for (const Dialogue& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh channel for each case, because the transcript accumulates and a job left running
        // would spill into the next case.
        ScriptedChannel channel(c.tcu);
        channel.run(c.command);
        // Answers already queued were delivered by run, so a time-out here hits a job that is
        // really waiting. expire also delivers whatever the time-out's step caused the script to
        // answer.
        for (int i = 0; i < c.expiries; ++i)
            channel.expire();
        EXPECT_EQ(channel.sent(), c.sent);
        EXPECT_EQ(channel.progress(), c.progress);
        EXPECT_EQ(channel.responses(), c.responses);
        // front() is evaluated only when the expectation fails, that is when there is at least one
        // error, so it never touches an empty list.
        EXPECT_TRUE(channel.errors().empty()) << channel.errors().front();
        EXPECT_FALSE(channel.runner().isRunning());
    }
}

// Pins the milliseconds of each timer a job arms, in order. For setFixed these are "?", "U", "C"
// and then the value. getCS arms four timers for three sent texts: the last one starts when the
// data is in and the acknowledgement is still to come.
TEST(BrightnessJobs, Intervals) {
    struct Case { const char* name; std::string command; ScriptedChannel::Script tcu; int expiries; Lines armed; };
    const Case cases[] = {
        // "C" gets the usual 5000, the group text 10000.
        {"setFixed", R"({"cmd":"setFixed","data":{"grNo":3,"br":50}})",
         answers({{"U", {">"}}, {"C", {">"}}, {"03.128", {"#receive"}}}), 0, {"5000", "5000", "5000", "10000"}},
        // "S" is only a pause of 500 before the value.
        {"setMaxBr", R"({"cmd":"setMaxBr","data":0})", answers({{"Z", {">"}}, {"000", {"#receive"}}}), 1,
         {"5000", "5000", "500", "5000"}},
        {"debugOn", R"({"cmd":"debugOn"})", answers({{"D", {"#receive"}}}), 0, {"5000", "16000"}},
        {"getCS", R"({"cmd":"getCS"})", answers({{"B", {">"}}, {"R", {"ABC", "#receive"}}}), 0,
         {"5000", "5000", "5000", "5000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel channel(c.tcu);
        channel.run(c.command);
        for (int i = 0; i < c.expiries; ++i)
            channel.expire();
        EXPECT_EQ(channel.armed(), c.armed);
        // Shows that the script carried the job to its end, so the list of intervals is complete;
        // the response's content is checked in Dialogues.
        EXPECT_EQ(channel.responses().size(), 1u);
    }
}

// A conversation that must end in an error. The commands carry the id 7, and the error hook adds
// it, so the expected text ends in " #7".
struct Fault {
    const char* name;
    std::string command;
    ScriptedChannel::Script tcu;
    // Time-outs needed to reach the error; 0 means that a received line ends the job by itself.
    int expiries;
    std::string error;
};

// Malformed data takes two ways: a line that does not have the expected form is passed over and
// the job runs into its time-out, while one of the right form with a value out of range fails at
// once and is quoted in the error. setMaxBr needs two time-outs, since the first only ends the
// pause after "S".
TEST(BrightnessJobs, Faults) {
    // Fifteen fields, one too few. With ",999" added the count is right and only the last value is
    // wrong, which separates the two getFixed faults.
    const std::string head = "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000";
    const Fault cases[] = {
        {"getFixed with 15 fields", R"({"cmd":"getFixed","id":"7"})",
         answers({{"U", {">"}}, {"R", {head, "#receive"}}}), 1, "Timeout waiting for fixed value mode #7"},
        {"getFixed out of range", R"({"cmd":"getFixed","id":"7"})",
         answers({{"U", {">"}}, {"R", {head + ",999", "#receive"}}}), 0,
         "Invalid data string: " + head + ",999 #7"},
        {"getMaxBr out of range", R"({"cmd":"getMaxBr","id":"7"})", answers({{"Z", {">"}}, {"R", {"999"}}}), 0,
         "Invalid data string: 999 #7"},
        {"getMaxBr negative", R"({"cmd":"getMaxBr","id":"7"})", answers({{"Z", {">"}}, {"R", {"-12"}}}), 0,
         "Invalid data string: -12 #7"},
        {"getMaxBr not a number", R"({"cmd":"getMaxBr","id":"7"})", answers({{"Z", {">"}}, {"R", {"abc"}}}), 0,
         "invalid stoi argument #7"},
        {"getCS no menu", R"({"cmd":"getCS","id":"7"})", answers({}), 1, "Timeout waiting for > #7"},
        {"getCS no data", R"({"cmd":"getCS","id":"7"})", answers({{"B", {">"}}}), 1, "Timeout waiting for data #7"},
        {"getCS no ACK", R"({"cmd":"getCS","id":"7"})", answers({{"B", {">"}}, {"R", {"ABC"}}}), 1,
         "Timeout in waiting for ACK #7"},
        {"setCS no menu", R"({"cmd":"setCS","id":"7","data":"ABC"})", answers({}), 1, "Timeout waiting for OK #7"},
        {"setCS no ACK", R"({"cmd":"setCS","id":"7","data":"ABC"})", answers({{"B", {">"}}}), 1,
         "Timeout waiting for ACK #7"},
        {"setFixed no ACK", R"({"cmd":"setFixed","id":"7","data":{"grNo":3,"br":1}})",
         answers({{"U", {">"}}, {"C", {">"}}}), 1, "Timeout waiting for ACK #7"},
        {"getMaxBr no menu", R"({"cmd":"getMaxBr","id":"7"})", answers({}), 1, "Timeout waiting for prompt #7"},
        {"setMaxBr no ACK", R"({"cmd":"setMaxBr","id":"7","data":5})", answers({{"Z", {">"}}}), 2,
         "Timeout waiting for acknowledge #7"},
        {"setBR no menu", R"({"cmd":"setBR","id":"7","data":{"ip":[1,2,3,4],"br":5}})", answers({}), 1,
         "Timeout waiting for OK #7"},
        {"debugOn no ACK", R"({"cmd":"debugOn","id":"7"})", answers({}), 1, "Timeout in waiting for ACK #7"},
        // A silent console: reading jobs give up at once, setting jobs resend "?" once.
        {"getCS silent", R"({"cmd":"getCS","id":"7"})", [](const std::string&) { return Lines{}; }, 1,
         "No answer from TCU #7"},
        {"setCS silent", R"({"cmd":"setCS","id":"7","data":"ABC"})", [](const std::string&) { return Lines{}; }, 2,
         "No answer from TCU #7"},
    };
    for (const Fault& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure(c.tcu, c.command, c.expiries, c.error);
    }
}

// The first time-out repeats "?" and reports progress 2 instead of failing. A ":" that comes after
// the repeat must still let the job run to its normal end.
TEST(BrightnessJobs, SettingJobsResendThePromptOnce) {
    ScriptedChannel channel([](const std::string&) { return Lines{}; });
    channel.run(R"({"cmd":"setBR","data":{"ip":[1,2,3,4],"br":5}})");
    channel.expire();
    // The transcript is not cleared between the two halves, so the later list of sent texts begins
    // with these same two entries.
    EXPECT_EQ(channel.sent(), (Lines{"?", "?"}));
    EXPECT_EQ(channel.progress(), (Lines{"1", "2"}));
    // Must come before the ":" is delivered: the job sends "S" while it handles that line, and the
    // script is asked at the moment of sending.
    channel.setScript(answers({{"S", {">"}}, {"001.002.003.004 0 GI005", {"#receive"}}}));
    channel.line(":");
    EXPECT_EQ(channel.sent(), (Lines{"?", "?", "S", "001.002.003.004 0 GI005"}));
    EXPECT_EQ(channel.responses(), Lines{R"({"ch":0,"result":0})"});
}

// A command and the exact text of the exception its handler throws. It is thrown before a job
// exists, so it does not pass through the error hook and gets no " #ID".
struct Rejected {
    std::string command;
    std::string what;
};

// Bad host data fails in the handler with its parameter text: no job, nothing sent.
TEST(BrightnessJobs, RejectedParameters) {
    // The cases mark the limits: groups run from 1 to 16, an address has exactly four parts of 0
    // to 255, and the index in the message counts from 0, so 256 in third place is reported as
    // data.ip[2]. A number too large for an int is refused, and text that is no number gives the
    // conversion's own message, without the parameter's name.
    const Rejected cases[] = {
        {R"({"cmd":"setFixed"})", "Mandatory parameter \"data\" not found"},
        {R"({"cmd":"setFixed","data":null})", "Mandatory parameter \"data\" not found"},
        {R"({"cmd":"setFixed","data":[3,50]})", "Invalid parameter \"data\""},
        {R"({"cmd":"setFixed","data":{"br":50}})", "Mandatory parameter \"data.grNo\" not found"},
        {R"({"cmd":"setFixed","data":{"grNo":3}})", "Mandatory parameter \"data.br\" not found"},
        {R"({"cmd":"setFixed","data":{"grNo":0,"br":50}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setFixed","data":{"grNo":17,"br":50}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setFixed","data":{"grNo":[3],"br":50}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setFixed","data":{"grNo":3,"br":{"v":1}}})", "Invalid parameter \"data.br\""},
        {R"({"cmd":"setFixed","data":{"grNo":"x","br":50}})", "invalid stoi argument"},
        {R"({"cmd":"setFixed","data":{"grNo":3,"br":"99999999999"}})", "stoi argument out of range"},
        {R"({"cmd":"setMaxBr"})", "Mandatory parameter \"data\" not found"},
        {R"({"cmd":"setMaxBr","data":-5})", "Invalid parameter \"data\""},
        {R"({"cmd":"setMaxBr","data":[50]})", "Invalid parameter \"data\""},
        {R"({"cmd":"setMaxBr","data":"abc"})", "invalid stoi argument"},
        {R"({"cmd":"setBR","data":{"br":5}})", "Mandatory parameter \"data.ip\" not found"},
        {R"({"cmd":"setBR","data":{"ip":[1,2,3],"br":5}})", "Invalid parameter \"data.ip\""},
        {R"({"cmd":"setBR","data":{"ip":[1,2,3,4,5],"br":5}})", "Invalid parameter \"data.ip\""},
        {R"({"cmd":"setBR","data":{"ip":"1.2.3.4","br":5}})", "Invalid parameter \"data.ip\""},
        {R"({"cmd":"setBR","data":{"ip":[1,2,256,4],"br":5}})", "Invalid parameter \"data.ip[2]\""},
        {R"({"cmd":"setBR","data":{"ip":[-1,2,3,4],"br":5}})", "Invalid parameter \"data.ip[0]\""},
        {R"({"cmd":"setBR","data":{"ip":[1,2,3,[4]],"br":5}})", "Invalid parameter \"data.ip[3]\""},
        {R"({"cmd":"setBR","data":{"ip":[1,2,3,"x"],"br":5}})", "invalid stoi argument"},
        {R"({"cmd":"setBR","data":{"ip":[1,2,3,4]}})", "Mandatory parameter \"data.br\" not found"},
        {R"({"cmd":"setBR","data":{"ip":[1,2,3,4],"br":256}})", "Invalid parameter \"data.br\""},
        {R"({"cmd":"setCS"})", "Mandatory parameter \"data\" not found"},
        {R"({"cmd":"setCS","data":""})", "Invalid parameter \"data\""},
        {R"({"cmd":"setCS","data":[]})", "Invalid parameter \"data\""},
        {R"({"cmd":"setCS","data":{}})", "Invalid parameter \"data\""},
        // The host's reader drops control bytes; a command built otherwise
        // must still not slip a line end to the TCU.
        {"{\"cmd\":\"setCS\",\"data\":\"A\rB\"}", "Invalid parameter \"data\""},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.command);
        expectRejected(c.command, c.what);
    }
}

// A refusal here is a posted exception event, not a thrown exception or a job error, so it is read
// through exceptions().
TEST(BrightnessJobs, NotConnected) {
    const char* commands[] = {"getCS", "setCS", "getFixed", "setFixed", "getMaxBr",
                              "setMaxBr", "setBR", "debugOn", "debugOff"};
    for (const char* name : commands) {
        SCOPED_TRACE(name);
        ScriptedChannel channel(answers({}));
        // Must be set before run, as the guard looks at it when the command is handled.
        channel.attached = false;
        // The guard comes first: even bad data gives "Not connected to TCU".
        channel.run(std::string(R"({"id":"9","cmd":")") + name + "\"}");
        // The same command with a numeric id: the event then carries no id, so the text lacks the
        // " #9" that the string id gives.
        channel.run(std::string(R"({"id":9,"cmd":")") + name + "\"}");
        EXPECT_EQ(channel.exceptions(), (Lines{"Not connected to TCU #9", "Not connected to TCU"}));
        EXPECT_TRUE(channel.sent().empty());
    }
}

// A write that fails ends the job through the send hook; the step must not
// go on arming timers or sending after it.
TEST(BrightnessJobs, FailedWriteEndsTheJobOnce) {
    ScriptedChannel channel(answers({{"Z", {">"}}}));
    // Wraps the hook that the constructor installed. The old one is copied into the capture before
    // the assignment replaces it, and it must still be called, or "?" would get no ":" and the job
    // would never reach "Z". fail runs inside the send, while the step that sent "Z" has not yet
    // returned.
    channel.onSend = [&channel, scripted = channel.onSend](const std::string& text) {
        scripted(text);
        if (text == "Z")
            channel.runner().fail("Write failed");
    };
    // The script has queued ">" for "Z" by the time the job fails, so run still delivers that line
    // to a runner whose job is over; it must cause no further entry.
    channel.run(R"({"cmd":"getMaxBr","id":"3"})");
    EXPECT_EQ(channel.errors(), Lines{"Write failed #3"});
    // "Z" is listed although its write fails, because the channel records a text before it calls
    // onSend.
    EXPECT_EQ(channel.sent(), (Lines{"?", "Z"}));
    // The one timer belongs to "?"; a second entry would mean that the step went on after its send
    // had ended the job.
    EXPECT_EQ(channel.armed(), Lines{"5000"});
}

}  // namespace
}  // namespace jobstest
