// Ports that come and go while the main loop runs, driven by test jobs: a
// lost channel takes no turn of the initialisation, a device that comes back
// waits for the start-up to end and is announced again, a new port becomes
// the next channel with a reboot budget of its own, and one that cannot be
// initialised is lost again and not retried while it stays.
#include <gtest/gtest.h>

#include <algorithm>

#include "LoopFixture.h"

namespace {

class PortChanges : public drivertest::LoopFixture {
protected:
    // Waits for the channel's n-th connection indication.
    void waitIndications(int ch, std::size_t n) {
        const bool came = captured_.waitForMatches(
            [ch](const jsonx::json& m) { return isEvent(m, "connect_indication") && m.find("ch").toInt() == ch; }, n);
        ASSERT_TRUE(came) << "channel " << ch << " announced " << n << " times:\n" << dump();
    }
    std::size_t callsOf(const std::string& call) {
        const std::vector<std::string> made = calls();
        return static_cast<std::size_t>(std::count(made.begin(), made.end(), call));
    }
    // Position of the first message that satisfies pred (past the end: none).
    std::size_t position(const std::function<bool(const jsonx::json&)>& pred) {
        const std::vector<jsonx::json> all = messages();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (pred(all[i])) return i;
        return all.size();
    }
    std::size_t positionOf(const std::string& event, int ch, std::size_t nth = 0) {
        const std::vector<jsonx::json> all = messages();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (isEvent(all[i], event) && (ch < 0 || all[i].find("ch").toInt() == ch) && nth-- == 0) return i;
        return all.size();
    }
};

}  // namespace

TEST_F(PortChanges, ALostChannelTakesNoTurnOfTheStartUp) {
    initWaits = {0};
    start(2);
    ASSERT_TRUE(waitCall("init 0"));
    lost(1, "Input/output error");
    const jsonx::json gone = waitForEvent("disconnect_indication");
    EXPECT_EQ(gone.find("ch").toInt(), 1);
    EXPECT_EQ(gone.find("info").find("data").dump(), R"j({"ch":1,"port":"/dev/ttyTEST1","reason":"unplugged (input/output error)"})j");
    line(0, "go");
    waitForEvent("init_done");
    sync();
    EXPECT_EQ(callsOf("init 1 null"), 0u) << "nothing is tried on it";
    // Commands to it fail at once, each once.
    command(1, R"({"cmd":"echo","id":"e1","ch":1,"x":1})");
    EXPECT_EQ(waitForId("e1").find("exception").text(), "Not connected to TCU");
    EXPECT_EQ(count([](const jsonx::json& m) { return isEvent(m, "disconnect_indication"); }), 1u);
}

TEST_F(PortChanges, ADeviceBackDuringTheStartUpWaitsForItsEnd) {
    initWaits = {1};
    start(2);
    waitForEvent("connect_indication");  // channel 0
    ASSERT_TRUE(waitCall("init 1"));
    lost(0, "Input/output error");
    waitForEvent("disconnect_indication");
    listPorts(2);  // channel 0's port (no serial number: the same name) is listed again
    sync();
    EXPECT_EQ(callsOf("init 0 null"), 1u) << "not before channel 1's turn has ended";
    line(1, "go");
    waitIndications(0, 2);
    EXPECT_LT(positionOf("init_done", -1), positionOf("connect_indication", 0, 1)) << dump();
    EXPECT_EQ(callsOf("init 0 null"), 2u);
    command(0, R"({"cmd":"echo","id":"e0","ch":0,"x":5})");
    EXPECT_EQ(waitForId("e0").dump(), R"({"ch":0,"id":"e0","result":5})");
}

TEST_F(PortChanges, ANewPortIsTheNextChannelWithABudgetOfItsOwn) {
    initFailures = {{0, 2}, {1, 2}};  // channel 0 spends the start-up's budget
    start(1);
    waitForEvent("init_done");
    listPorts(2);
    const jsonx::json channels = waitFor(
        [](const jsonx::json& m) { return isEvent(m, "channels") && m.find("info").find("data").size() == 2; },
        "the grown channel list");
    EXPECT_EQ(channels.find("info").find("data").dump(),
              R"j([{"channel":0,"port":{"desc":"Test bridge (cp210x)","name":"/dev/ttyTEST0","serial":""}},)j"
              R"j({"channel":1,"port":{"desc":"Test bridge (cp210x)","name":"/dev/ttyTEST1","serial":""}}])j");
    waitIndications(1, 1);
    EXPECT_EQ(callsOf("init 1 null"), 3u) << "two reboots of its own";
    EXPECT_LT(position([](const jsonx::json& m) { return isEvent(m, "channels") && m.find("info").find("data").size() == 2; }),
              positionOf("connect_indication", 1));
    command(1, R"({"cmd":"echo","id":"e1","ch":1,"x":3})");
    EXPECT_EQ(waitForId("e1").dump(), R"({"ch":1,"id":"e1","result":3})");
    EXPECT_EQ(count([](const jsonx::json& m) { return isEvent(m, "init_done"); }), 1u);
}

TEST_F(PortChanges, ADeviceThatCannotBeInitialisedIsLostAndNotRetriedWhileItStays) {
    initFailures = {{1, 3}};
    start(1);
    waitForEvent("init_done");
    listPorts(2);
    const jsonx::json failure = waitFor(
        [](const jsonx::json& m) { return isException(m) && m.find("ch").toInt() == 1; }, "channel 1 given up");
    EXPECT_EQ(failure.find("exception").text(), "Timeout waiting for mac");
    command(1, R"({"cmd":"echo","id":"e1","ch":1,"x":3})");
    EXPECT_EQ(waitForId("e1").find("exception").text(), "Not connected to TCU");
    listPorts(2);  // it is still there: not tried again
    sync();
    EXPECT_EQ(callsOf("init 1 null"), 3u);
    listPorts(1);  // gone ...
    sync();
    listPorts(2);  // ... and plugged in anew: tried again
    waitIndications(1, 1);
    sync();
    const std::vector<jsonx::json> all = messages();
    const auto channelsEvents = std::count_if(all.begin(), all.end(), [](const jsonx::json& m) { return isEvent(m, "channels"); });
    EXPECT_EQ(channelsEvents, 2) << "no new channel for a device that came back";
}
