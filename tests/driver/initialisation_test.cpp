// The start-up initialisation driven by test jobs: clock correction, the
// connection indication, the retry rule and its budget, and that only the
// channel being initialised drives it.

#include <gtest/gtest.h>

#include <regex>

#include "LoopFixture.h"

namespace {

using drivertest::LoopFixture;

// The test job reads the PC's clock a moment before the driver does, so the
// reported offset of a TCU whose clock is right may be a second short.
std::string offsetRoundedToZero(const std::string& raw) {
    return std::regex_replace(raw, std::regex(R"("clock_offset_s":-1,)"), R"("clock_offset_s":0,)");
}

class Initialisation : public LoopFixture {
protected:
    bool exceptionOn(const jsonx::json& m, int ch) { return isException(m) && m.find("ch").toInt() == ch; }
    std::size_t exceptionsOn(int ch) {
        return count([&](const jsonx::json& m) { return exceptionOn(m, ch); });
    }
    std::size_t indications(int ch) {
        return count([&](const jsonx::json& m) {
            return isEvent(m, "connect_indication") && m.find("ch").toInt() == ch;
        });
    }
    std::size_t callsStartingWith(const std::string& prefix) {
        std::size_t n = 0;
        for (const std::string& call : calls())
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::string rebootOf(int ch) {
        return "reboot {\"ch\":" + std::to_string(ch) + ",\"cmd\":\"reboot\",\"id\":\"" + E + "\"}";
    }
};

TEST_F(Initialisation, ATcuWithTheRightClockIsAnnouncedWithoutSettingIt) {
    start(1);
    waitForEvent("init_done");
    const std::vector<std::string> raw = captured_.rawMessages();
    ASSERT_EQ(raw.size(), 4u) << dump();
    EXPECT_EQ(raw[1], "{\"id\":\"" + E +
                          "\",\"info\":{\"data\":[{\"channel\":0,\"port\":{\"desc\":\"Test bridge (cp210x)\","
                          "\"name\":\"/dev/ttyTEST0\",\"serial\":\"\"}}],\"event\":\"channels\"}}");
    EXPECT_EQ(offsetRoundedToZero(raw[2]), "\n{\"ch\":0,\"id\":\"" + E +
                          "\",\"info\":{\"data\":{\"ch\":0,\"clock_offset_s\":0,\"ip\":[12,34],"
                          "\"mac\":[1,2,3,4],\"rm\":false},"
                          "\"event\":\"connect_indication\"}}");
    EXPECT_EQ(calls(), std::vector<std::string>{"init 0 null"});
}

TEST_F(Initialisation, AClockThatIsOffIsSetBeforeTheIndication) {
    clockOff = {0};
    rm = true;
    start(1);
    const jsonx::json indication = waitForEvent("connect_indication");
    EXPECT_TRUE(indication.find("info").find("data").find("rm").toBool());
    const std::vector<std::string> made = calls();
    ASSERT_EQ(made.size(), 2u);
    const jsonx::json setRtc = jsonx::json::parse(made[1].substr(std::string("setRTC ").size()));
    EXPECT_EQ(setRtc.find("cmd").text(), "setRTC");
    EXPECT_EQ(setRtc.find("ch").toInt(), 0);
    EXPECT_EQ(setRtc.find("id").text(), E);
    const jobs::ClockFields now = jobs::localClockNow();
    const jsonx::json& data = setRtc.find("data");
    EXPECT_EQ(data.find("year").toInt(), now.year);
    EXPECT_EQ(data.find("month").toInt(), now.month);
    // The setRTC response itself is not written: only the indication follows.
    waitForEvent("init_done");
    EXPECT_EQ(count([](const jsonx::json& m) { return m.find("result").kind() != jsonx::json::Undefined; }), 0u)
        << dump();
}

// Without -k the clock a year behind is set; with it, never. Either way the
// indication reports the offset read before any correction.
class ClockKept : public Initialisation, public ::testing::WithParamInterface<bool> {};

TEST_P(ClockKept, TheOffsetIsReportedAndTheClockSetOnlyWithoutKeeping) {
    clockOff = {0};
    keepClock = GetParam();
    start(1);
    const jsonx::json indication = waitForEvent("connect_indication");
    // A year behind: 365 or 366 days, and perhaps a second more.
    const std::int64_t offset = indication.find("info").find("data").find("clock_offset_s").toInt();
    EXPECT_LE(offset, -365 * 86400) << dump();
    EXPECT_GE(offset, -366 * 86400 - 1) << dump();
    waitForEvent("init_done");
    EXPECT_EQ(callsStartingWith("setRTC"), GetParam() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(KeepClock, ClockKept, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Kept" : "Corrected"); });

TEST_F(Initialisation, RetryRuleGivesTheOnlyChannelTwoReboots) {
    initFailures = {{0, 3}};
    start(1);
    waitForEvent("init_done");
    sync();
    EXPECT_EQ(calls(), (std::vector<std::string>{"init 0 null", rebootOf(0), "init 0 null", rebootOf(0),
                                                 "init 0 null"}));
    ASSERT_EQ(exceptionsOn(0), 1u) << dump();
    const jsonx::json failure = waitFor([&](const jsonx::json& m) { return exceptionOn(m, 0); }, "exception");
    EXPECT_EQ(failure.find("exception").text(), "Timeout waiting for mac");
    EXPECT_EQ(failure.find("id").text(), E);
    EXPECT_EQ(indications(0), 0u);
    EXPECT_EQ(count([](const jsonx::json& m) { return isEvent(m, "init_done"); }), 1u);
}

struct BudgetCase {
    const char* name;
    std::map<int, int> failures;
    std::size_t rebootsOf0, rebootsOf1;
    bool ready0, ready1;
};

void PrintTo(const BudgetCase& c, std::ostream* os) {
    *os << c.name;
}


class SharedBudget : public Initialisation, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(SharedBudget, DecidesWhichChannelsBecomeReady) {
    const BudgetCase& c = GetParam();
    initFailures = c.failures;
    start(2);
    waitForEvent("init_done");
    sync();
    std::size_t reboots0 = 0, reboots1 = 0;
    for (const std::string& call : calls()) {
        reboots0 += call == rebootOf(0) ? 1 : 0;
        reboots1 += call == rebootOf(1) ? 1 : 0;
    }
    EXPECT_EQ(reboots0, c.rebootsOf0);
    EXPECT_EQ(reboots1, c.rebootsOf1);
    EXPECT_EQ(indications(0), c.ready0 ? 1u : 0u) << dump();
    EXPECT_EQ(indications(1), c.ready1 ? 1u : 0u) << dump();
    EXPECT_EQ(exceptionsOn(0), c.ready0 ? 0u : 1u) << dump();
    EXPECT_EQ(exceptionsOn(1), c.ready1 ? 0u : 1u) << dump();
    EXPECT_EQ(count([](const jsonx::json& m) { return isEvent(m, "init_done"); }), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedBudget,
    ::testing::Values(
        // The second channel's first failure is already the third.
        BudgetCase{"FirstNeedsTwoReboots", {{0, 2}, {1, 1}}, 2, 0, true, false},
        // A given-up channel refills the budget for the next one.
        BudgetCase{"FirstGivenUp", {{0, 3}, {1, 2}}, 2, 2, false, true},
        BudgetCase{"OneRebootEach", {{0, 1}, {1, 1}}, 1, 1, true, true},
        BudgetCase{"BothFine", {}, 0, 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Initialisation, OtherChannelsDoNotDriveTheInitialisation) {
    initWaits = {0};
    start(2);
    ASSERT_TRUE(captured_.waitForCount(2));  // greeter and channels
    // Channel 1 is not reached yet: its failure (even one that the link marks
    // as accompanying another, as for a read error while no job runs) goes
    // to the host at once and neither reboots nor initialises anything.
    event(1, jobs::kException, R"({"exception":"Input/output error","ch":1,"tm":0})", true);
    // A secondary report on the channel being initialised is dropped.
    event(0, jobs::kException, R"({"exception":"Write failed","ch":0,"tm":0})", true);
    sync();
    EXPECT_EQ(exceptionsOn(1), 1u) << dump();
    EXPECT_EQ(count([](const jsonx::json& m) { return m.find("exception").text() == "Write failed"; }), 0u);
    ASSERT_TRUE(waitCall("init 0"));
    EXPECT_EQ(calls(), std::vector<std::string>{"init 0 null"});
    line(0, "go");
    waitForEvent("init_done");
    EXPECT_EQ(indications(0), 1u);
    EXPECT_EQ(indications(1), 1u);
    EXPECT_EQ(callsStartingWith("reboot"), 0u);
    EXPECT_EQ(callsStartingWith("init 1"), 1u);
}

// Host commands for a channel that is still initialising, or not reached
// yet, wait for its initialisation and then run in arrival order, after the
// connection indication; none of them touches the initialisation.
TEST_F(Initialisation, CommandsWaitUntilTheirChannelIsReady) {
    initWaits = {0};
    start(2);
    ASSERT_TRUE(captured_.waitForCount(2));  // greeter and channels
    command(1, R"({"cmd":"echo","id":"e1","ch":1,"x":7})");
    command(0, R"({"cmd":"throwStd","id":"h0","ch":0})");
    command(0, R"({"cmd":"echo","id":"e0","ch":0,"x":0})");
    sync();
    for (const char* id : {"e1", "h0", "e0"})
        EXPECT_EQ(count([&](const jsonx::json& m) { return m.find("id").text() == id; }), 0u) << id << dump();
    ASSERT_TRUE(waitCall("init 0"));
    line(0, "go");
    waitForEvent("init_done");
    EXPECT_EQ(waitForId("h0").find("exception").text(), "boom");
    EXPECT_EQ(waitForId("e0").dump(), R"({"ch":0,"id":"e0","result":0})");
    EXPECT_EQ(waitForId("e1").dump(), R"({"ch":1,"id":"e1","result":7})");
    const std::vector<jsonx::json> all = messages();
    auto position = [&](const std::function<bool(const jsonx::json&)>& pred) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (pred(all[i]))
                return i;
        return all.size();
    };
    auto indicationOf = [&](int ch) {
        return position([&](const jsonx::json& m) { return isEvent(m, "connect_indication") && m.find("ch").toInt() == ch; });
    };
    auto answerOf = [&](const std::string& id) { return position([&](const jsonx::json& m) { return m.find("id").text() == id; }); };
    EXPECT_LT(indicationOf(0), answerOf("h0")) << dump();
    EXPECT_LT(answerOf("h0"), answerOf("e0")) << dump();
    EXPECT_LT(indicationOf(1), answerOf("e1")) << dump();
    EXPECT_EQ(callsStartingWith("reboot"), 0u);
}

// A channel given up answers the commands that waited for it with "Not
// connected to TCU", each once; later ones run as on any channel (their
// handlers decide) and no second "init_done" follows.
TEST_F(Initialisation, AGivenUpChannelRefusesTheCommandsThatWaited) {
    // Channel 0 spends the whole budget, so channel 1's first failure gives
    // it up.
    initFailures = {{0, 2}};
    initWaits = {1};
    start(2);
    ASSERT_TRUE(captured_.waitForCount(2));
    command(1, R"({"cmd":"echo","id":"w1","ch":1,"x":1})");
    command(1, R"({"cmd":"echo","id":"w2","ch":1,"x":2})");
    ASSERT_TRUE(waitCall("init 1"));
    line(1, "nogo");
    waitForEvent("init_done");
    command(1, R"({"cmd":"reboot","id":"rb","ch":1})");
    EXPECT_EQ(waitForId("rb").dump(), R"({"ch":1,"id":"rb","result":0})");
    command(1, R"({"cmd":"fail","id":"late","ch":1})");
    EXPECT_EQ(waitForId("late").find("exception").text(), "Timeout waiting for mac");
    sync(1);
    for (const char* id : {"w1", "w2"}) {
        EXPECT_EQ(count([&](const jsonx::json& m) { return m.find("id").text() == id; }), 1u) << id << dump();
        EXPECT_EQ(waitForId(id).find("exception").text(), "Not connected to TCU") << id;
        EXPECT_EQ(waitForId(id).find("ch").toInt(), 1) << id;
    }
    EXPECT_EQ(indications(0), 1u);
    EXPECT_EQ(indications(1), 0u);
    EXPECT_EQ(count([](const jsonx::json& m) { return isEvent(m, "init_done"); }), 1u) << dump();
    EXPECT_EQ(callsStartingWith("init 1"), 1u);
}

TEST_F(Initialisation, ASecondaryReportOfAReadyChannelReachesTheHost) {
    start(1);
    waitForEvent("init_done");
    event(0, jobs::kException, R"({"exception":"Write failed","ch":0,"tm":0})", true);
    waitFor([](const jsonx::json& m) { return m.find("exception").text() == "Write failed"; }, "Write failed");
}

TEST_F(Initialisation, AMalformedInitResultCountsAsAFailure) {
    initResultOverride = jsonx::json::parse(R"({"rm":false,"ip":["x",1],"mac":[1,2,3,4],"time":{}})");
    start(1);
    waitForEvent("init_done");
    sync();
    EXPECT_EQ(callsStartingWith("reboot"), 2u);
    ASSERT_EQ(exceptionsOn(0), 1u) << dump();
    EXPECT_EQ(waitFor([&](const jsonx::json& m) { return exceptionOn(m, 0); }, "failure").find("exception").text(),
              "invalid stoi argument");
}

}  // namespace
