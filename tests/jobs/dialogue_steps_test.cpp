// GCC 12 reports a false maybe-uninitialized inside the regex compiler of
// the standard library when sanitizers instrument it; nothing here is affected.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeChannel.h"
#include "jobs/DialogueSteps.h"

namespace {

using jobs::JobRunner;
using jobs::Step;
using jobstest::command;
using jobstest::FakeChannel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs three predicates over the same lines, so a row also shows which of them have to say no.
TEST(DialogueSteps, LineTests) {
    struct Case {
        const char* line;
        bool acknowledge;
        bool error;
        bool frame = false;
    };
    // The two acknowledgements are matched as prefixes at the very start: "#error 3" counts
    // because it begins with "#err", while "x#receive" does not begin with "#receive". A frame
    // needs a slash right after its two characters, so "#receive/12:05/", with a "c" in that
    // place, is an acknowledgement only. "#RX/12:5a/x" fails on the digits and "#RX/12:05" on the
    // missing closing slash.
    const Case cases[] = {
        {"#receive", true, false},  {"#receive 12 bytes", true, false}, {"x#receive", false, false},
        {" #receive", false, false}, {"#receiv", false, false},          {"", false, false},
        {"#err", false, true},       {"#error 3", false, true},          {"ok #err", false, false},
        // Radio frames: "#", any two characters, "/hh:mm/", the rest.
        {"#RX/12:05/01 02 08/012.134.000.001 000 000.000.000.000.000.000.019.000[BR076]/180", false, false, true},
        {"#TX/23:59/00 01 08/012.034.000.001 000 000.000.000.000.000.000.000.000[GI000]", false, false, true},
        {"#XY/00:00/", false, false, true},
        {"#RX/12:05", false, false},       {"#RX/1:05/x", false, false},   {"#RX/12.05/x", false, false},
        {"#RX12:05/x", false, false},      {"RX/12:05/x", false, false},   {" #RX/12:05/x", false, false},
        {"#RX/12:5a/x", false, false},     {"#receive/12:05/", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(jobs::isAcknowledge(c.line), c.acknowledge);
        EXPECT_EQ(jobs::isErrorAcknowledge(c.line), c.error);
        EXPECT_EQ(jobs::isRadioFrame(c.line), c.frame);
    }
}

// A colon is text inside a report the TCU began on its own, and the prompt
// after anything else.
TEST(DialogueSteps, ReportsBeginWithAHash) {
    // The first character alone decides, so an unfinished line can be judged before its end
    // arrives; "x#" holds a hash, but not in front.
    for (const char* partial : {"#", "#RX/12", "#receive", "#err"})
        EXPECT_TRUE(jobs::beginsReport(partial)) << partial;
    for (const char* partial : {"", "RX/12", " #RX", "01-02", "x#"})
        EXPECT_FALSE(jobs::beginsReport(partial)) << partial;
}

// Prompt and menu waits take exactly their line.
TEST(DialogueSteps, PromptAndMenuWaitsAcceptOnlyTheirLine) {
    FakeChannel ch;
    Step done;
    done.action = [](JobRunner& r) { r.finish(); };
    jobs::PromptStepOptions prompt;
    prompt.colonProgress = 10;
    ch.runner().start(jobs::makeJob({jobs::promptStep(prompt), jobs::menuStep("K", 30, "no menu", 700), done}),
                      command("null"));
    for (const char* ignored : {": ", "::", "x:", ">"})
        ch.runner().receive(ignored);
    ch.runner().receive(":");
    // By now the menu step has sent "K" and waits for ">", so a second colon is an ignored line
    // like the others.
    for (const char* ignored : {":", "> ", ">>"})
        ch.runner().receive(ignored);
    ch.runner().receive(">");
    // Ignored lines leave no entry, so this one list checks both waits. Each wait stops its timer
    // before it reports progress and moves on; the third "stop" comes from finish in the last
    // step.
    EXPECT_THAT(ch.transcript(), ElementsAre("send ?", "arm 5000", "stop", "progress 10", "send K", "arm 700",
                                             "stop", "progress 30", "stop", "response {\"ch\":0}"));
}

TEST(DialogueSteps, PromptRetryOnceResendsOncePerJob) {
    jobs::PromptStepOptions once;
    once.retry = jobs::PromptRetry::Once;
    // One job object serves both runs, so a retry used up in the first must not be remembered in
    // its steps.
    const jobs::Job job = jobs::makeJob({jobs::promptStep(once), jobs::acknowledgeStep(true, "late")});
    FakeChannel ch;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ch.clearTranscript();
        ch.runner().start(job, command(R"({"id":"o"})"));
        // The first time-out reports progress and sends "?" again with a fresh 5000; the second
        // finds the retry spent and fails the job.
        ch.runner().timeout();
        ch.runner().timeout();
        EXPECT_THAT(ch.transcript(), ElementsAre("send ?", "arm 5000", "progress 2", "send ?", "arm 5000", "stop",
                                                 "error No answer from TCU #o"));
    }
}

// The pre-count retry resends only when a step has left the counter at -1.
TEST(DialogueSteps, PromptRetryPreCount) {
    struct Case {
        const char* name;
        int counterBefore;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"fresh counter gives up", 0, {"stop", "error No answer from TCU"}},
        {"counter at -1 resends", -1, {"progress 1", "send ?", "arm 5000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChannel ch;
        Step s;
        // enter runs during start, so the counter has its value before the time-out comes; a new
        // job begins at 0.
        s.enter = [counter = c.counterBefore](JobRunner& r) { r.counter() = counter; };
        s.timeout = jobs::promptRetryPreCount(1);
        ch.runner().start(jobs::makeJob({s, Step{}}), command("null"));
        // timeout() reaches the step directly: this step arms no timer, and the transcript is
        // empty up to here.
        ch.runner().timeout();
        EXPECT_THAT(ch.transcript(), ::testing::ElementsAreArray(c.expected));
    }
}

TEST(DialogueSteps, AcknowledgeOrError) {
    struct Case {
        const char* line;
        const char* response;  // nullptr: ignored
    };
    // An error acknowledgement still ends the job with a response, with result -1 in place of 0,
    // and not with an error entry.
    const Case cases[] = {
        {"#receive", "response {\"ch\":0,\"result\":0}"},
        {"#err 4", "response {\"ch\":0,\"result\":-1}"},
        {"receive", nullptr},
        {"ACK", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeChannel ch;
        Step s;
        s.receive = jobs::acknowledgeOrErrorWait();
        ch.runner().start(jobs::makeJob({s}), command("null"));
        ch.runner().receive(c.line);
        if (c.response)
            EXPECT_THAT(ch.transcript(), ElementsAre("stop", "progress 100", "stop", c.response));
        else
            EXPECT_THAT(ch.transcript(), IsEmpty());
    }
}

TEST(DialogueSteps, SendCommandDataSendsItsTextForm) {
    struct Case {
        const char* command;
        const char* sent;
    };
    // Values that are not text are sent in their JSON spelling, such as 42 or true. A command
    // without "data" does not fail: an empty text goes out, which leaves the bare "send " entry,
    // and the timer is armed as usual.
    const Case cases[] = {
        {R"({"data":"S 01 255"})", "send S 01 255"},
        {R"({"data":42})", "send 42"},
        {R"({"data":true})", "send true"},
        {R"({"cmd":"x"})", "send "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        FakeChannel ch;
        Step s;
        s.action = jobs::sendCommandData();
        ch.runner().start(jobs::makeJob({s}), command(c.command));
        EXPECT_THAT(ch.transcript(), ElementsAre(c.sent, "arm 5000"));
    }
}

// The start of a listing takes only its opener, sets the counter the listing
// counts on from, and fails with its own text when the opener does not come.
TEST(DialogueSteps, ListingOpenStep) {
    // Hands the counter back as the result, so the value stored by the opening step becomes
    // visible in the response.
    Step after;
    after.enter = [](JobRunner& r) {
        r.response().member("result") = r.counter();
        r.finish();
    };
    // The 12 is both the progress reported and the counter's new value; 30000 replaces the 5000 of
    // the first wait once the opener has come.
    const jobs::Job job = jobs::makeJob({jobs::listingOpenStep("L", "<", 12, 30000, "no opening"), after});
    {
        FakeChannel ch;
        ch.runner().start(job, command("null"));
        for (const char* ignored : {"<<", " <", ">", "#receive"})
            ch.runner().receive(ignored);
        ch.runner().receive("<");
        EXPECT_THAT(ch.transcript(), ElementsAre("send L", "arm 5000", "stop", "progress 12", "arm 30000", "stop",
                                                 "response {\"ch\":0,\"result\":12}"));
    }
    {
        FakeChannel ch;
        ch.runner().start(job, command(R"({"id":"l"})"));
        ch.runner().timeout();
        EXPECT_THAT(ch.transcript(), ElementsAre("send L", "arm 5000", "stop", "error no opening #l"));
    }
}

// A pause: the enter slot arms, the time-out moves on; lines meanwhile are ignored.
TEST(DialogueSteps, DelayStep) {
    FakeChannel ch;
    Step after;
    after.action = [](JobRunner& r) { r.finish(); };
    ch.runner().start(jobs::makeJob({jobs::delayStep(250), after}), command("null"));
    ch.runner().receive("#receive");
    ch.runner().timeout();
    // The only "stop" belongs to finish: the time-out that ends the pause adds no entry, and
    // neither does the acknowledgement received during it.
    EXPECT_THAT(ch.transcript(), ElementsAre("arm 250", "stop", "response {\"ch\":0}"));
}

// A text the link could not deliver ends the job: no timer is armed after it.
TEST(DialogueSteps, NothingIsArmedAfterAFailedSend) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        FakeChannel ch;
        // Fails the job from inside send, which then returns false; the action under test has to
        // leave at once.
        ch.onSend = [&ch](const std::string&) { ch.runner().fail("COM port not attached"); };
        Step s;
        s.action = which == 0 ? jobs::promptRequest(1) : which == 1 ? jobs::sendText("H") : jobs::sendCommandData();
        ch.runner().start(jobs::makeJob({s, Step{}}), command(R"({"data":"x"})"));
        EXPECT_THAT(ch.entries("arm"), IsEmpty());
        EXPECT_THAT(ch.entries("progress"), IsEmpty());
        EXPECT_THAT(ch.entries("error"), ElementsAre("error COM port not attached"));
    }
}

TEST(DialogueSteps, DataLineHandsOverTheGroupsOfAWholeLineMatch) {
    static const std::regex pattern(R"(^V(\d)$)");
    FakeChannel ch;
    Step s;
    // str() copies the group out, because a match result only points into the line it was made
    // from.
    s.receive = jobs::dataLine(pattern, [](JobRunner& r, const std::smatch& m) {
        r.response().member("result") = m[1].str();
        r.finish();
    });
    ch.runner().start(jobs::makeJob({s}), command("null"));
    // "V12" has one digit too many before the end and "xV1" has something before the V; both leave
    // the timer alone. "V7" gives the text "7", after one stop from the wait and one from finish.
    ch.runner().receive("V12");
    ch.runner().receive("xV1");
    ch.runner().receive("V7");
    EXPECT_THAT(ch.transcript(), ElementsAre("stop", "stop", "response {\"ch\":0,\"result\":\"7\"}"));
}

}  // namespace
