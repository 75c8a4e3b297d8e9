// The way of a command through the bridge, driven stage by stage with a
// stand-in driver: waiting for the start-up, answers kept and given again,
// redeliveries, the queue bound, and exactly one final answer each.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bridge/CommandPath.h"

namespace {

using bridge::Clock;
using bridge::CommandPath;
using bridge::IncomingMessage;
using bridge::Route;
using jsonx::json;
using namespace std::chrono_literals;

// Keeps the payload parsed, so tests can look up members; json::parse in the hooks also means that
// what the path publishes has to be valid JSON.
struct Answer {
    Route route;
    json payload;
};

// The fixture stands in for both the driver and the broker: the hooks write what the path sends
// into plain vectors, and tests feed messages and driver answers in by hand. Nothing here runs on
// its own, so each expectation sees the state right after the call before it.
class CommandPathTest : public ::testing::Test {
protected:
    // The hooks capture this and use the vectors and the channel map, which is why path is the
    // last member: it is built after them and destroyed before them. Moving it up would let a hook
    // reach members that do not exist yet.
    CommandPathTest()
        : path("lab", "varno/lab/+/state",
               bridge::CommandPathHooks{
                   [this](const std::string& tcu) -> std::optional<int> {
                       auto it = channels.find(tcu);
                       // No channel for an address is how the path learns that a TCU is unknown;
                       // it turns into the "Unknown TCU" answers below.
                       if (it == channels.end()) return std::nullopt;
                       return it->second;
                   },
                   [this] { return backlog; },
                   [this](const json& command) { toDriver.push_back(command); },
                   [this](const Route& route, const std::string& text) { answers.push_back({route, json::parse(text)}); },
                   [this](const Route& route, const std::string& text) { progress.push_back({route, json::parse(text)}); },
                   [this](int ch, const std::string& cmd, const json& data, const json& answer) {
                       // One line per finished command, as in 1:setMaxBr:80:{...}: channel,
                       // command, data, answer. Data that dumps to nothing leaves two colons side
                       // by side, which the test on small data relies on.
                       ran.push_back(std::to_string(ch) + ":" + cmd + ":" + data.dump() + ":" + answer.dump());
                   }}) {}

    // The default time is taken anew at each call, as C++ evaluates default arguments per call.
    // Tests on deadlines pass their own time instead and so need no sleeping.
    void send(const std::string& tcu, const std::string& payload, Clock::time_point at = Clock::now()) {
        IncomingMessage m;
        m.topic = "varno/lab/" + tcu + "/cmd";
        m.payload = payload;
        // The response topic names the TCU, so an answer that went to the wrong sender's route
        // shows up in the comparison.
        m.responseTopic = "answers/" + tcu;
        m.correlation = "c-" + payload.substr(0, 8);
        path.take(tcu, m, at);
    }
    // The driver answers its command number k (in toDriver) with a result.
    void driverAnswers(std::size_t k, const std::string& result = "0") {
        // The driver knows a command by the id the bridge gave it, so the answer takes id and
        // channel from the recorded command and not from what the sender wrote. With at(), a k
        // that was never sent throws instead of reading past the end.
        json answer = json::parse(R"({"result":)" + result + "}");
        answer.member("id") = toDriver.at(k).find("id").text();
        answer.member("ch") = toDriver.at(k).find("ch").toInt();
        // The second argument marks the answer as final; progress messages pass false. A true
        // result means the path recognised the id as one of its open commands.
        EXPECT_TRUE(path.onDriverAnswer(answer, true));
    }

    // 09-09-09-09 is left out on purpose: tests use it as the TCU nobody knows.
    std::map<std::string, int> channels{{"01-02-03-04", 0}, {"01-02-03-05", 1}};
    // What the path is told about input the driver has not taken yet. Zero means a driver that
    // keeps up; one test raises it past the limit.
    std::size_t backlog = 0;
    std::vector<json> toDriver;
    std::vector<Answer> answers, progress;
    std::vector<std::string> ran;
    CommandPath path;
};

TEST_F(CommandPathTest, CommandsBeforeTheStartUpEndedWaitForItThenRunOrAreRefused) {
    send("01-02-03-04", R"({"cmd":"getRTC","id":"a"})");
    send("09-09-09-09", R"({"cmd":"getRTC","id":"b"})");
    send("01-02-03-05", R"({"cmd":"getMAC","id":"c"})");
    EXPECT_TRUE(toDriver.empty());
    EXPECT_TRUE(answers.empty());
    // Commands that wait count as open, including the one for a TCU that will turn out to be
    // unknown: that is not decided before the start-up ends.
    EXPECT_EQ(path.open(), 3u);

    path.startUpEnded();
    // Two of the three go out, in the order they came although they belong to different channels.
    // The ASSERT guards the indexing below.
    ASSERT_EQ(toDriver.size(), 2u);
    EXPECT_EQ(toDriver[0].find("cmd").text(), "getRTC");
    EXPECT_EQ(toDriver[0].find("ch").toInt(), 0);
    EXPECT_EQ(toDriver[1].find("cmd").text(), "getMAC");
    EXPECT_EQ(toDriver[1].find("ch").toInt(), 1);
    EXPECT_NE(toDriver[0].find("id").text(), "a") << "the driver sees the bridge's own ids";
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].route.id, "b");
    EXPECT_EQ(answers[0].payload.find("exception").text(), "Unknown TCU");
    // The reason quotes the topic filter given to the constructor, which tells the sender where
    // the known TCUs can be seen.
    EXPECT_NE(answers[0].payload.find("reason").text().find("varno/lab/+/state"), std::string::npos);

    // After the start-up nothing waits.
    send("01-02-03-04", R"({"cmd":"getIP","id":"d"})");
    EXPECT_EQ(toDriver.size(), 3u);
}

// Each command has its own 60 seconds from its arrival: "a" ends at t0 + 60 s, "b", sent 10 s
// later, at t0 + 70 s. expire() handles what is due and returns the next deadline, or nothing when
// no command waits.
TEST_F(CommandPathTest, AWaitEndsAfterSixtySecondsWithoutTheStartUp) {
    const auto t0 = Clock::now();
    send("01-02-03-04", R"({"cmd":"getRTC","id":"a"})", t0);
    send("09-09-09-09", R"({"cmd":"getRTC","id":"b"})", t0 + 10s);
    EXPECT_EQ(path.expire(t0 + 59s), t0 + 60s);
    EXPECT_TRUE(toDriver.empty());
    // The deadline itself counts as over: at exactly 60 s the first command leaves the wait, and
    // the next deadline is 10 s + 60 s = 70 s.
    EXPECT_EQ(path.expire(t0 + 60s), t0 + 70s);
    ASSERT_EQ(toDriver.size(), 1u);  // its TCU is known by now
    EXPECT_TRUE(answers.empty());
    // The empty optional says that nothing waits any more, so the caller has no further deadline
    // to wake up for.
    EXPECT_FALSE(path.expire(t0 + 71s));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].payload.find("exception").text(), "Unknown TCU");
    // The same exception as after a finished start-up, but with another reason, so a sender can
    // tell a TCU that does not exist from a start-up that took too long.
    EXPECT_NE(answers[0].payload.find("reason").text().find("within 60 s"), std::string::npos);
}

TEST_F(CommandPathTest, OneFinalAnswerOnItsRoutesAndProgressBesideIt) {
    path.startUpEnded();
    send("01-02-03-04", R"({"cmd":"SceneryUpload","id":"up","data":[]})");
    ASSERT_EQ(toDriver.size(), 1u);
    // Copied now because the test uses the driver's id again after the command has ended.
    const std::string driverId = toDriver[0].find("id").text();
    for (int p : {50, 100}) {
        json m = json::parse(R"({"ch":0})");
        m.member("id") = driverId;
        m.member("progress") = p;
        EXPECT_TRUE(path.onDriverAnswer(m, false));
    }
    // Progress leaves the command open, even at 100: the final answer is a separate message and
    // still has to come.
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(progress.size(), 2u);
    // On the way out the bridge's id is replaced by the sender's, in progress messages as in the
    // final answer.
    EXPECT_EQ(progress[1].payload.find("id").text(), "up");
    driverAnswers(0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].payload.dump(), R"({"ch":0,"id":"up","result":0})");
    EXPECT_EQ(answers[0].route.responseTopic, std::optional<std::string>("answers/01-02-03-04"));
    EXPECT_TRUE(answers[0].route.correlation.has_value());
    // Anything later under that id is no longer ours.
    json late = json::parse(R"({"result":1})");
    // The id was valid a moment ago; the final answer closed it. False tells the caller that the
    // message belongs to no open command, and neither the answers nor the counter move.
    late.member("id") = driverId;
    EXPECT_FALSE(path.onDriverAnswer(late, true));
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(path.counts().answered, 1u);
}

TEST_F(CommandPathTest, ARepeatIsAnsweredAgainARedeliveryOnceAndAReusedIdRefused) {
    path.startUpEnded();
    const std::string command = R"({"cmd":"getMAC","id":"btn"})";
    send("01-02-03-04", command);
    send("01-02-03-04", command);  // the broker's redelivery while it runs
    EXPECT_EQ(toDriver.size(), 1u);
    EXPECT_TRUE(answers.empty());
    // Two sends, one run, one answer: the redelivery found the command still open and was dropped,
    // as its answer was yet to come.
    driverAnswers(0, "[1,2,3,4]");
    ASSERT_EQ(answers.size(), 1u);

    send("01-02-03-04", command);  // a dashboard's fixed button, pressed again
    EXPECT_EQ(toDriver.size(), 1u) << "not run again";
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].payload, answers[0].payload);
    // The counter goes up for a repeated answer as well, so it counts answers given and not
    // commands run.
    EXPECT_EQ(path.counts().answered, 2u);

    // The same id under another TCU is another command.
    send("01-02-03-05", command);
    // Ids are kept per TCU, so two dashboards that use "btn" for different TCUs do not get each
    // other's answers.
    EXPECT_EQ(toDriver.size(), 2u);
    // The same id with another payload, answered or open: refused, nothing run.
    send("01-02-03-04", R"({"cmd":"getIP","id":"btn"})");
    // At this point "btn" is answered under the first TCU and still open under the second, so the
    // two sends cover both states. With the two answers so far that makes four.
    send("01-02-03-05", R"({"cmd":"getIP","id":"btn"})");
    EXPECT_EQ(toDriver.size(), 2u);
    ASSERT_EQ(answers.size(), 4u);
    for (std::size_t k : {2u, 3u}) {
        EXPECT_EQ(answers[k].payload.find("exception").text(), "Command refused");
        EXPECT_NE(answers[k].payload.find("reason").text().find("was used for another command"), std::string::npos);
        // reply/btn carries the first command's answer alone: the refusal goes to <tcu>/reply.
        EXPECT_EQ(answers[k].route.id, "");
        EXPECT_EQ(answers[k].payload.find("id").text(), "btn");
        EXPECT_EQ(answers[k].route.responseTopic, std::optional<std::string>("answers/" + answers[k].route.tcu));
    }
    EXPECT_EQ(path.counts().refused, 2u);
}

TEST_F(CommandPathTest, ARepeatIsTheSameCommandAndDataHoweverItIsSpelt) {
    path.startUpEnded();
    send("01-02-03-04", R"({"cmd":"setFixed","id":"f","data":{"grNo":3,"br":40}})");
    driverAnswers(0);
    send("01-02-03-04", "{ \"data\" : { \"br\" : 40, \"grNo\" : 3 },\n \"id\":\"f\", \"cmd\":\"set\\u0046ixed\" }");
    EXPECT_EQ(toDriver.size(), 1u) << "not run again";
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].payload, answers[0].payload);
    // Other data is another command.
    send("01-02-03-04", R"({"cmd":"setFixed","id":"f","data":{"grNo":3,"br":41}})");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].payload.find("exception").text(), "Command refused");
    EXPECT_EQ(toDriver.size(), 1u);
}

TEST_F(CommandPathTest, WhatWaitsForTheStartUpIsBoundedAsTheQueueIs) {
    const std::size_t max = bridge::PendingCommands::kMaxPerChannel;
    // Ids run from w0 to w(max + 2). The first max wait, so the first one refused is w(max), which
    // the check on answers[0] relies on.
    for (std::size_t i = 0; i < max + 3; ++i)
        send("01-02-03-04", R"({"cmd":"getRTC","id":"w)" + std::to_string(i) + "\"}");
    ASSERT_EQ(answers.size(), 3u) << "past the bound, answered at once";
    for (const Answer& a : answers) {
        EXPECT_EQ(a.payload.find("exception").text(), "Command queue full");
        EXPECT_NE(a.payload.find("reason").text().find("wait for the driver's start-up"), std::string::npos);
    }
    EXPECT_EQ(answers[0].route.id, "w" + std::to_string(max));
    // Another TCU's commands wait beside them, up to the bytes of data the driver's input holds.
    const std::string data(200000, '7');
    // Dumped, the string gains two quotes: 200,000 + 2 bytes each. The division gives how many fit
    // whole, and the loop below sends one more, so exactly big(fit) is refused. This needs fit to
    // stay within kMaxPerChannel and the payload within kMaxCommandBytes; otherwise another limit
    // would strike first.
    const std::size_t fit = bridge::kMaxDriverInput / (data.size() + 2);
    for (std::size_t i = 0; i <= fit; ++i)
        send("01-02-03-05", R"({"cmd":"setCS","id":"big)" + std::to_string(i) + R"(","data":")" + data + "\"}");
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[3].route.id, "big" + std::to_string(fit));
    EXPECT_EQ(answers[3].payload.find("exception").text(), "Command queue full");
    EXPECT_EQ(path.open(), max + fit);
    path.startUpEnded();
    // What was let in to wait goes to the driver without being refused at the second stage. If the
    // waiting bound were looser than the queue's, commands would be accepted here and turned away
    // later.
    EXPECT_EQ(toDriver.size(), max + fit);
    EXPECT_EQ(answers.size(), 4u);
}

// A control message carries no id, so the bridge makes one for each use. Without a fresh one, the
// second press would look like a repeat and be answered from memory instead of run.
TEST_F(CommandPathTest, AControlGoesTheSameWayUnderAFreshIdEachUse) {
    path.startUpEnded();
    IncomingMessage m;
    m.payload = "55";
    m.responseTopic = "answers/ha";
    path.takeControl("01-02-03-05", "max_brightness", m, Clock::now());
    path.takeControl("01-02-03-05", "max_brightness", m, Clock::now());
    ASSERT_EQ(toDriver.size(), 2u) << "pressed twice, run twice";
    EXPECT_EQ(toDriver[0].find("cmd").text(), "setMaxBr");
    // The text "55" reaches the driver as a number, on the channel of the second TCU.
    EXPECT_EQ(toDriver[0].find("data").toInt(), 55);
    EXPECT_EQ(toDriver[0].find("ch").toInt(), 1);
    driverAnswers(0);
    ASSERT_EQ(answers.size(), 1u);
    // rfind with position 0 finds a match at the very start or none, which makes it a prefix test.
    // The rest of the id differs from use to use and is not checked.
    EXPECT_EQ(answers[0].route.id.rfind("set-max_brightness-", 0), 0u) << answers[0].route.id;
    EXPECT_EQ(answers[0].payload.find("id").text(), answers[0].route.id);
    EXPECT_EQ(answers[0].route.responseTopic, std::optional<std::string>("answers/ha"));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].rfind("1:setMaxBr:55:", 0), 0u) << ran[0];

    // One row per way a control can fail: a name that does not exist, a value out of range, an
    // unknown TCU. Each is answered at once and, as the last check of the test shows, sends
    // nothing to the driver.
    struct Case {
        const char* tcu;
        const char* control;
        const char* payload;
        const char* exception;
        const char* reason;
    } cases[] = {
        {"01-02-03-05", "dance", "PRESS", "Command refused", "the controls are restart, reboot, set_clock, max_brightness, fixed_1 to fixed_16, debug"},
        {"01-02-03-05", "max_brightness", "101", "Command refused", "control max_brightness: expected a whole number"},
        {"09-09-09-09", "restart", "PRESS", "Unknown TCU", "no TCU 09-09-09-09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        m.payload = c.payload;
        const std::size_t before = answers.size();
        path.takeControl(c.tcu, c.control, m, Clock::now());
        ASSERT_EQ(answers.size(), before + 1);
        EXPECT_EQ(answers.back().payload.find("exception").text(), c.exception);
        EXPECT_NE(answers.back().payload.find("reason").text().find(c.reason), std::string::npos)
            << answers.back().payload.dump();
        // Refused controls get an id of their own as well, built from the name as sent, even for a
        // control that does not exist.
        EXPECT_EQ(answers.back().route.id.rfind(std::string("set-") + c.control + "-", 0), 0u);
    }
    path.stop();
    path.takeControl("01-02-03-05", "reboot", m, Clock::now());
    // After stop() a valid control on a known TCU is refused too; the command count stays at the
    // two presses from the beginning.
    EXPECT_EQ(answers.back().payload.find("exception").text(), "Bridge stopping");
    EXPECT_EQ(toDriver.size(), 2u);
}

TEST_F(CommandPathTest, AnAnswerOfNothingRunIsNotKeptSoTheCommandRunsWhenSentAgain) {
    path.startUpEnded();
    const std::string command = R"({"cmd":"getRTC","id":"r"})";
    send("01-02-03-04", command);
    // The driver's own refusal arrives as a final answer like any other, yet nothing was run.
    // Keeping it would answer each later try with "Command queue full", even when the queue has
    // long been empty.
    json full = json::parse(R"({"exception":"Command queue full","ch":0})");
    full.member("id") = toDriver[0].find("id").text();
    EXPECT_TRUE(path.onDriverAnswer(full, true));
    ASSERT_EQ(answers.size(), 1u);
    send("01-02-03-04", command);
    // The same id and payload go out a second time, in contrast to the repeat of a command that
    // ran.
    EXPECT_EQ(toDriver.size(), 2u) << "run again";
}

TEST_F(CommandPathTest, PastTheQueueBoundOrTheDriverBacklogCommandsAreAnsweredQueueFull) {
    path.startUpEnded();
    // The driver never answers here, so commands pile up: kMaxPerChannel are passed on and the
    // five after them are refused.
    for (std::size_t i = 0; i < bridge::PendingCommands::kMaxPerChannel + 5; ++i)
        send("01-02-03-04", R"({"cmd":"getRTC","id":"q)" + std::to_string(i) + "\"}");
    EXPECT_EQ(toDriver.size(), bridge::PendingCommands::kMaxPerChannel);
    ASSERT_EQ(answers.size(), 5u);
    for (const Answer& a : answers) EXPECT_EQ(a.payload.find("exception").text(), "Command queue full");
    // The other TCU's queue is its own.
    send("01-02-03-05", R"({"cmd":"getRTC","id":"other"})");
    EXPECT_EQ(toDriver.size(), bridge::PendingCommands::kMaxPerChannel + 1);
    // A driver that takes nothing: its backlog refuses the next command.
    backlog = bridge::kMaxDriverInput + 1;
    send("01-02-03-05", R"({"cmd":"getRTC","id":"more"})");
    // The channel itself has room, holding just "other", so it is the backlog that refuses. Sum
    // for the check below: kMaxPerChannel + 5 commands on the first TCU and two on the second, 6
    // of them answered and kMaxPerChannel + 1 open.
    EXPECT_EQ(answers.back().route.id, "more");
    EXPECT_EQ(answers.back().payload.find("exception").text(), "Command queue full");
    // Every command got exactly one answer or is still open.
    EXPECT_EQ(answers.size() + path.open(), bridge::PendingCommands::kMaxPerChannel + 7);
}

TEST_F(CommandPathTest, RefusedPayloadsAndAStoppingBridgeAnswerAtOnce) {
    // The payload check comes before the wait, as a malformed command would not improve with time.
    // No id is kept because the text after the first object makes the whole payload unreadable.
    send("01-02-03-04", R"({"cmd":"getRTC","id":"a"} {"cmd":"quit"})");  // before the start-up, still at once
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].payload.find("exception").text(), "Command refused");
    EXPECT_EQ(answers[0].route.id, "");
    send("01-02-03-04", R"({"cmd":"getRTC","id":"w"})");  // waits
    path.startUpEnded();
    ASSERT_EQ(toDriver.size(), 1u);
    path.stop();
    send("01-02-03-04", R"({"cmd":"getRTC","id":"late"})");
    // stop() turns new commands away but leaves "w" open, so the driver can still answer it.
    // Ending what is left is a second step, endAll().
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].payload.find("exception").text(), "Bridge stopping");
    EXPECT_EQ(answers[1].route.id, "late");
    path.endAll("Bridge stopping", "stopped");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].route.id, "w");
    // The answer made by the bridge names the channel, as one from the driver would.
    EXPECT_EQ(answers[2].payload.find("ch").toInt(), 0);
    EXPECT_EQ(path.open(), 0u);
}

// own() is for the bridge's questions to the driver. It passes by the start-up wait, publishes
// nothing, does not report the command as run and leaves the counters alone; the callback alone
// gets the answer.
TEST_F(CommandPathTest, OwnCommandsGoAtOnceAndTheirAnswerReachesOnlyTheBridge) {
    json got;
    path.own(1, "getRTC", {}, [&](const json& answer) { got = answer; });
    ASSERT_EQ(toDriver.size(), 1u) << "no wait for the start-up";
    json p = json::parse(R"({"progress":100})");
    p.member("id") = toDriver[0].find("id").text();
    // True although nothing is published: the id is known, the progress is just taken and dropped.
    EXPECT_TRUE(path.onDriverAnswer(p, false));
    driverAnswers(0, R"({"year":26})");
    EXPECT_EQ(got.find("result").dump(), R"({"year":26})");
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(path.counts().answered, 0u);
}

TEST_F(CommandPathTest, WhatASenderRanIsToldWithItsSmallDataOnly) {
    path.startUpEnded();
    send("01-02-03-05", R"({"cmd":"setMaxBr","id":"m","data":80})");
    std::string big = R"({"cmd":"SceneryUpload","id":"s","data":[)";
    // 200 entries of 70 characters with their commas come to about 14 KB, enough to count as large
    // for the report. The comma goes before each entry except the first, as JSON allows none at
    // the end.
    for (int i = 0; i < 200; ++i) big += std::string(i ? "," : "") + R"({"hour":6,"minute":30,"days":127,"dom":1,"month":12,"grNo":5,"br":200})";
    send("01-02-03-05", big + "]}");
    driverAnswers(0);
    driverAnswers(1);
    ASSERT_EQ(ran.size(), 2u);
    // The report holds the answer as the driver gave it, with the bridge's id in place of the
    // sender's "m".
    EXPECT_EQ(ran[0], R"(1:setMaxBr:80:{"ch":1,"id":")" + toDriver[0].find("id").text() + R"(","result":0})");
    // The large data is left out and shows as two colons in a row; the next check makes sure that
    // it was dropped from the report and not from the command.
    EXPECT_EQ(ran[1].rfind("1:SceneryUpload::", 0), 0u) << ran[1];
    EXPECT_NE(toDriver[1].find("data").kind(), json::Undefined) << "the driver got the data whole";
}

}  // namespace
