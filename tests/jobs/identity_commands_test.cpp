/*
 * Plays conversations through the entries of the command table and compares what each input causes
 * with a fixed list. A command is started on a FakeChannel, the lines of the TCU and the time-outs
 * are fed by hand, and the channel's transcript shows sends, timers, progress and the final report
 * in order. The tests follow the identity dialogues to their end, cut them off at their waits, and
 * try commands without a link or with bad data. The order of the inputs matters, since a step
 * accepts only the line it waits for.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "DialogueScript.h"
#include "FakeChannel.h"

namespace {

using jobstest::command;
using jobstest::Exchange;
using jobstest::FakeChannel;
using jobstest::kStart;
using jobstest::kTimeout;
using jobstest::play;
using ::testing::ElementsAre;

// One reading in its two forms: the line holds day 05, month 03, year 24, dow 02 and then the
// time, and the JSON has the same numbers without leading zeros and with the year still in two
// digits.
const char* kClockLine = "05.03.24-02 14:07:09";
const char* kClockJson = R"({"day":5,"dow":2,"hour":14,"min":7,"month":3,"sec":9,"year":24})";

// One conversation: a command and the inputs that follow, each with the transcript entries it must
// cause by itself.
struct Dialogue {
    const char* name;
    // The text "null" selects init, run with a null command.
    const char* command;
    std::vector<Exchange> script;
};

TEST(IdentityCommands, Dialogues) {
    // Several rows also feed lines that come close to the awaited one. "12.34." lacks its leading
    // zeros and is ignored, while "012.034." gives [12,34]. getMode keeps the last mode letter, so
    // D followed by R yields true, and without a letter the response has no result. setRTC turns
    // the year 2024 into 24 and pads the numbers to two digits; an acknowledgement during its
    // pause of 500 does not count. init wants 01-02-03-04 first, so a "012.034." that comes before
    // it is dropped.
    const Dialogue dialogues[] = {
        {"getIP",
         R"({"cmd":"getIP","id":"1"})",
         {
             {kStart, {"send ?", "arm 5000"}},
             {":", {"stop", "send H", "arm 5000"}},
             {"12.34.", {}},
             {"012.034.", {"stop", "progress 100", "arm 5000"}},
             {"x#receive", {}},
             {"#receive more", {"stop", "stop", "response {\"ch\":0,\"result\":[12,34]}"}},
         }},
        {"getMAC ends on the radio address",
         R"({"cmd":"getMAC","id":"2"})",
         {
             {kStart, {"send ?", "arm 5000"}},
             {":", {"stop", "send M", "arm 5000"}},
             {">", {}},
             {"01-02-03-04", {"stop", "progress 100", "stop", "response {\"ch\":0,\"result\":[1,2,3,4]}"}},
             {"#receive", {}},
         }},
        {"getMode reports the last mode line",
         R"({"cmd":"getMode","id":"3"})",
         {
             {kStart, {"send ?", "arm 5000", "progress 1"}},
             {":", {"stop", "send G", "arm 10000"}},
             {">", {"stop", "progress 50", "send X", "arm 10000"}},
             {"D", {"progress 75"}},
             {"R", {"progress 75"}},
             {"DR", {}},
             {"#receive", {"stop", "progress 100", "stop", "response {\"ch\":0,\"result\":true}"}},
         }},
        {"getMode without a mode line",
         R"({"cmd":"getMode"})",
         {
             {kStart, {"send ?", "arm 5000", "progress 1"}},
             {":", {"stop", "send G", "arm 10000"}},
             {">", {"stop", "progress 50", "send X", "arm 10000"}},
             {"#receive", {"stop", "progress 100", "stop", "response {\"ch\":0}"}},
         }},
        {"getRTC",
         R"({"cmd":"getRTC","id":"4"})",
         {
             {kStart, {"send ?", "arm 5000", "progress 1"}},
             {":", {"stop", "send T", "arm 5000"}},
             {"5.03.24-02 14:07:09", {}},
             {"05.03.24-02 14:07:09 ", {}},
             {kClockLine, {"stop", "progress 100", "arm 5000"}},
             {"#receive", {"stop", "stop", std::string("response {\"ch\":0,\"result\":") + kClockJson + "}"}},
         }},
        {"setRTC pauses after the menu, then sends the clock text",
         R"({"cmd":"setRTC","id":"5","data":{"day":5,"month":3,"year":2024,"dow":2,"hour":14,"min":7,"sec":9}})",
         {
             {kStart, {"send ?", "arm 5000", "progress 1"}},
             {":", {"stop", "send R", "arm 5000"}},
             {">", {"stop", "progress 50", "arm 500"}},
             {"#receive", {}},
             {kTimeout, {"send 05-03-24-02-14-07-09", "arm 5000"}},
             {"#err", {}},
             {"#receive", {"stop", "progress 100", "stop", "response {\"ch\":0,\"result\":0}"}},
         }},
        {"init takes its five lines in order and ignores the rest",
         "null",
         {
             {kStart, {"send ?", "arm 5000"}},
             {":", {"stop", "send E", "arm 10000"}},
             {"012.034.", {}},
             {"01-02-03-04", {"stop", "progress 20", "arm 10000"}},
             {kClockLine, {}},
             {"012.034.", {"stop", "progress 40", "arm 10000"}},
             {"X", {}},
             {"R", {"stop", "progress 60", "arm 10000"}},
             {"#receive", {}},
             {kClockLine, {"stop", "progress 80", "arm 10000"}},
             {"#receive", {"stop", "progress 100", "stop",
                           std::string("response {\"ch\":0,\"result\":{\"ip\":[12,34],\"mac\":[1,2,3,4],"
                                       "\"rm\":true,\"time\":") + kClockJson + "}}"}},
         }},
    };
    for (const Dialogue& d : dialogues) {
        SCOPED_TRACE(d.name);
        FakeChannel ch;
        jsonx::json cmd = command(d.command);
        if (cmd.kind() == jsonx::json::Null)
            cmd = command(R"({"cmd":"init"})");  // looked up by name, then run as the main loop does
        // Only the handler sees the null; cmd keeps a real name because the table lookup needs
        // one.
        const jsonx::json run = std::string(d.command) == "null" ? jsonx::nullValue() : cmd;
        for (const Exchange& e : d.script) {
            SCOPED_TRACE("input " + e.input);
            // Cleared before each input, so the expected entries belong to that input alone and an
            // empty list means it was ignored.
            ch.clearTranscript();
            if (e.input == kStart)
                jobs::commandTable().at(cmd.find("cmd").text())(ch.runner(), run);
            else if (e.input == kTimeout)
                ch.runner().timeout();
            else
                ch.runner().receive(e.input);
            EXPECT_THAT(ch.transcript(), ::testing::ElementsAreArray(e.expected));
        }
        // Whatever the last input was, the dialogue must leave the runner free, as a busy one
        // refuses the next start.
        EXPECT_FALSE(ch.runner().isRunning());
    }
}

TEST(IdentityCommands, InitWithANullCommandReportsWithoutId) {
    FakeChannel ch;
    jobs::commandTable().at("init")(ch.runner(), jsonx::nullValue());
    // With an id the error text would end in " #" and that id; a null command has none to add.
    ch.runner().timeout();
    EXPECT_THAT(ch.entries("error"), ElementsAre("error No answer from TCU"));
}

struct TimeoutCase {
    const char* name;
    const char* command;
    std::vector<std::string> lines;  // fed before the time-out; "" = a time-out
    const char* error;
};

// Brings a dialogue to a chosen wait and lets it time out there; the error text tells the host
// what was missing.
TEST(IdentityCommands, TimeOuts) {
    // Hour, minute and second are left out, yet the dialogue gets as far as its prompt and beyond,
    // so they are not mandatory.
    const char* setRTC = R"({"cmd":"setRTC","id":"t","data":{"day":1,"month":1,"year":2030,"dow":2}})";
    // The lines of a row satisfy the waits before the one named. For "setRTC ack" these are ":"
    // and ">", then "" for the time-out that ends the pause, so the next time-out hits the wait
    // for the acknowledgement.
    const TimeoutCase cases[] = {
        {"getIP prompt", R"({"cmd":"getIP","id":"t"})", {}, "error No answer from TCU #t"},
        {"getIP address", R"({"cmd":"getIP","id":"t"})", {":"}, "error Timeout waiting for IP #t"},
        {"getIP ack", R"({"cmd":"getIP","id":"t"})", {":", "012.034."}, "error Timeout in waiting for ACK #t"},
        {"getMAC prompt", R"({"cmd":"getMAC","id":"t"})", {}, "error No answer from TCU #t"},
        {"getMAC address", R"({"cmd":"getMAC","id":"t"})", {":"}, "error Timeout waiting for MAC #t"},
        {"getMode prompt", R"({"cmd":"getMode","id":"t"})", {}, "error No answer from TCU #t"},
        {"getMode menu", R"({"cmd":"getMode","id":"t"})", {":"}, "error Timeout waiting for > #t"},
        {"getMode mode", R"({"cmd":"getMode","id":"t"})", {":", ">", "D"}, "error Timeout waiting for radio mode #t"},
        {"getRTC clock", R"({"cmd":"getRTC","id":"t"})", {":"}, "error Timeout waiting for Realtime Clock #t"},
        {"getRTC ack", R"({"cmd":"getRTC","id":"t"})", {":", kClockLine}, "error Timeout in waiting for ACK #t"},
        {"setRTC prompt", setRTC, {}, "error No answer from TCU #t"},
        {"setRTC menu", setRTC, {":"}, "error Timeout waiting for OK #t"},
        {"setRTC ack", setRTC, {":", ">", ""}, "error Timeout waiting for ACK #t"},
        {"init prompt", R"({"cmd":"init","id":"t"})", {}, "error No answer from TCU #t"},
        {"init mac", R"({"cmd":"init","id":"t"})", {":"}, "error Timeout waiting for mac #t"},
        {"init ip", R"({"cmd":"init","id":"t"})", {":", "01-02-03-04"}, "error Timeout waiting for ip #t"},
        {"init mode", R"({"cmd":"init","id":"t"})", {":", "01-02-03-04", "012.034."},
         "error Timeout waiting for radio mode #t"},
        {"init time", R"({"cmd":"init","id":"t"})", {":", "01-02-03-04", "012.034.", "D"},
         "error Timeout waiting for time #t"},
        {"init ack", R"({"cmd":"init","id":"t"})", {":", "01-02-03-04", "012.034.", "D", kClockLine},
         "error Timeout waiting for acknowledge #t"},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChannel ch;
        jobstest::runCommand(ch, command(c.command));
        for (const std::string& line : c.lines) {
            if (line.empty())
                ch.runner().timeout();
            else
                ch.runner().receive(line);
        }
        // This is the time-out under test; one fed in the loop above only moves the dialogue on.
        ch.runner().timeout();
        EXPECT_THAT(ch.entries("error"), ElementsAre(c.error));
        // The opening prompt is sent once: its retry needs a counter that no
        // step sets, so the first time-out already gives up.
        EXPECT_THAT(ch.entries("send ?"), ElementsAre("send ?"));
        EXPECT_FALSE(ch.runner().isRunning());
        // The error has to be the last entry: once the job has failed, nothing more is sent or
        // armed.
        EXPECT_THAT(ch.transcript().back(), c.error);
    }
}

TEST(IdentityCommands, ConnectedGuard) {
    struct IdCase {
        const char* name;
        // Carries its own trailing comma, since "cmd" follows it directly; an empty text still
        // leaves a valid object.
        const char* idMember;  // inserted into the command
        const char* expected;
    };
    // Only a text id is appended here. The runner would turn a numeric id into text, but this
    // refusal comes without a job being started.
    const IdCase ids[] = {
        {"text id", R"("id":"7",)", "Not connected to TCU #7"},
        {"numeric id is left out", R"("id":7,)", "Not connected to TCU"},
        {"no id", "", "Not connected to TCU"},
    };
    // These commands check the link before they start a job, so the refusal is an event and no "?"
    // goes out. The same "data" goes with each of them; it is valid for setRTC, so bad data cannot
    // be the reason for its refusal.
    const char* guarded[] = {"getIP", "getMAC", "getRTC", "setRTC", "restart"};
    for (const char* name : guarded) {
        for (const IdCase& id : ids) {
            SCOPED_TRACE(std::string(name) + ", " + id.name);
            // Uses channel 3 because the default reports 0, so the "ch" of the payload shows that
            // the real channel number was put in.
            FakeChannel ch(3);
            ch.attached = false;
            jobstest::runCommand(
                ch, command(std::string("{") + id.idMember + R"("cmd":")" + name +
                            R"(","data":{"day":1,"month":1,"year":2030,"dow":2}})"));
            EXPECT_THAT(ch.transcript(), ElementsAre(std::string("event 2 ") + id.expected));
            // ASSERT, because the next line indexes the list and must not run when it is empty.
            ASSERT_EQ(ch.events().size(), 1u);
            EXPECT_EQ(ch.events()[0].payload.find("ch").toInt(), 3);
            EXPECT_FALSE(ch.runner().isRunning());
        }
    }
    // Without the guard the job starts; the link then refuses the texts.
    for (const char* name : {"getMode", "init"}) {
        SCOPED_TRACE(name);
        FakeChannel ch;
        ch.attached = false;
        jobstest::runCommand(ch, command(std::string(R"({"cmd":")") + name + "\"}"));
        // The prompt is attempted although the link is down, which shows that the job was started.
        EXPECT_THAT(ch.entries("send"), ElementsAre("send ?"));
    }
}

TEST(IdentityCommands, SetRTCChecksItsDataBeforeSendingAnything) {
    struct Case {
        const char* name;
        // Begins with its own comma, as it is placed right behind the id in the command text.
        const char* data;  // the "data" member, "" for none
        const char* message;
    };
    // The messages differ by the kind of mistake: a number out of range, such as the year 1999 or
    // the second -3, is reported with its path, a text in place of a number with the message of
    // the failed conversion, and an array is refused as a whole although it holds numbers.
    const Case cases[] = {
        {"no data", "", "Mandatory parameter \"data\" not found"},
        {"year 1999", R"(,"data":{"day":5,"month":3,"year":1999,"dow":2,"hour":1,"min":2,"sec":3})",
         "Invalid parameter \"data.year\""},
        {"day a text", R"(,"data":{"day":"x","month":3,"year":2024,"dow":2,"hour":1,"min":2,"sec":3})",
         "invalid stoi argument"},
        {"negative second", R"(,"data":{"day":5,"month":3,"year":2024,"dow":2,"hour":1,"min":2,"sec":-3})",
         "Invalid parameter \"data.sec\""},
        {"data an array", R"(,"data":[5,3,2024])", "Invalid parameter \"data\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jobstest::expectRejected(std::string(R"({"cmd":"setRTC","id":"v")") + c.data + "}", c.message);
    }
}

// The TCU acknowledges "M" after the job has finished; the next job's prompt
// step does not mistake that line for anything.
TEST(IdentityCommands, StrayAcknowledgementAfterGetMACIsIgnored) {
    // One channel serves both commands, so the second starts on a runner that has just finished
    // the first.
    FakeChannel ch;
    play(ch, command(R"({"cmd":"getMAC","id":"a"})"),
         {{kStart, {"send ?", "arm 5000"}},
          {":", {"stop", "send M", "arm 5000"}},
          {"01-02-03-04", {"stop", "progress 100", "stop", "response {\"ch\":0,\"result\":[1,2,3,4]}"}}});
    // The late "#receive" arrives while getIP waits for ":", so it causes nothing. The same line
    // two inputs later completes the job: what a line means depends on the current step.
    play(ch, command(R"({"cmd":"getIP","id":"b"})"),
         {{kStart, {"send ?", "arm 5000"}},
          {"#receive", {}},
          {":", {"stop", "send H", "arm 5000"}},
          {"012.034.", {"stop", "progress 100", "arm 5000"}},
          {"#receive", {"stop", "stop", "response {\"ch\":0,\"result\":[12,34]}"}}});
}

// A second command while one runs ends the first; the second is dropped.
TEST(IdentityCommands, CommandWhileAJobRuns) {
    FakeChannel ch;
    jobstest::runCommand(ch, command(R"({"cmd":"getRTC","id":"first"})"));
    // Drops the entries of the first start, so the check below sees just what the refused command
    // causes, which is nothing.
    ch.clearTranscript();
    // Refused, and the running job goes on (the channel's queue keeps a
    // second command from reaching a busy runner at all).
    EXPECT_THROW(jobstest::runCommand(ch, command(R"({"cmd":"getIP","id":"second"})")), std::logic_error);
    EXPECT_THAT(ch.transcript(), ElementsAre());
    EXPECT_TRUE(ch.runner().isRunning());
    // Had the second start got as far as taking over its command, the id would now be "second".
    EXPECT_EQ(ch.runner().id(), "first");
}

TEST(CommandTable, HoldsTheIdentityRestartAndQuitCommands) {
    const auto& table = jobs::commandTable();
    for (const char* name : {"getIP", "getMAC", "getMode", "getRTC", "setRTC", "init", "restart", "reboot", "quit"}) {
        SCOPED_TRACE(name);
        // Checked first, as at() below throws when the name is missing.
        ASSERT_EQ(table.count(name), 1u);
        // Only tests that the entry holds a callable; nothing is run, so quit and restart have no
        // effect here.
        EXPECT_TRUE(static_cast<bool>(table.at(name)));
    }
    // Names are compared with their case, so a host has to write getRTC exactly.
    EXPECT_EQ(table.count("getrtc"), 0u);
}

}  // namespace
