// The TCU state the bridge keeps from the driver's events.
#include <gtest/gtest.h>

#include "bridge/StateModel.h"
#include "json/jsonx.h"

namespace {

using jsonx::json;

// Drives a StateModel with the driver's events as JSON text and checks two results: the channel
// numbers a handler reports as changed, and the state kept for a channel. A channels event creates
// entries that start as initialising; connect, disconnect, failure, init-done and driver-end
// events then move them between states. Lookup by id follows the radio address once it is known.
// An event that changes nothing has to report nothing, so several tests repeat a call and expect
// an empty list or false.
json channelsData(const char* text) { return json::parse(text); }

// gtest builds a new fixture for each test, so what one test does to the model is not seen by the
// next.
class StateModelTest : public ::testing::Test {
protected:
    // Channel 0 has a serial and channel 1 an empty one, so the JSON tests cover both a given
    // serial and an absent one.
    void SetUp() override {
        changed = model.onChannels(channelsData(
            R"([{"channel":0,"port":{"name":"/dev/ttyUSB0","desc":"CP2102","serial":"A1B2C3"}},{"channel":1,"port":{"name":"/dev/ttyUSB1","desc":"CP2102","serial":""}}])"));
    }
    bridge::StateModel model;
    // Result of the first channels event, kept because it happens in SetUp, before a test body can
    // look at it.
    std::vector<int> changed;
};

TEST_F(StateModelTest, NewChannelsInitialiseUnderTheirChannelIdUntilTheirAddressIsKnown) {
    EXPECT_EQ(changed, (std::vector<int>{0, 1}));
    const bridge::TcuState* tcu = model.channel(1);
    ASSERT_NE(tcu, nullptr);
    EXPECT_EQ(tcu->id(), "ch1");
    // The whole text is compared, so key order counts too. What is not known yet appears as null,
    // and the empty serial from SetUp becomes null as well.
    EXPECT_EQ(tcu->toJson().dump(),
              R"({"ch":1,"clock_offset_s":null,"ip":null,"mac":null,"mode":null,"port":"/dev/ttyUSB1","serial":null,"state":"initialising"})");
    EXPECT_EQ(model.channelOf("ch1"), 1);
}

TEST_F(StateModelTest, ConnectGivesIdentityAndTheIdBecomesTheRadioAddress) {
    EXPECT_EQ(model.onConnect(json::parse(R"({"ch":0,"rm":true,"ip":[12,34],"mac":[1,2,3,4]})")), std::vector<int>{0});
    // Fetched before the clock offset is set and read after it, so the pointer has to show the
    // model's live entry, not a snapshot.
    const bridge::TcuState* tcu = model.channel(0);
    EXPECT_EQ(tcu->id(), "01-02-03-04");
    EXPECT_TRUE(model.setClockOffset(0, -3));
    // The same offset again is no change, hence false.
    EXPECT_FALSE(model.setClockOffset(0, -3));
    // The state holds nothing that changes with time alone (no time of the last frame).
    EXPECT_EQ(tcu->toJson().dump(),
              R"({"ch":0,"clock_offset_s":-3,"ip":"12.34","mac":"01-02-03-04","mode":"R","port":"/dev/ttyUSB0","serial":"A1B2C3","state":"connected"})");
    EXPECT_EQ(model.channelOf("01-02-03-04"), 0);
    // The placeholder id stops resolving once the address has replaced it.
    EXPECT_FALSE(model.channelOf("ch0").has_value());
}

TEST_F(StateModelTest, LostWithReasonThenConnectedAgain) {
    model.onConnect(json::parse(R"({"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4]})"));
    EXPECT_EQ(model.onDisconnect(json::parse(R"({"ch":0,"port":"/dev/ttyUSB0","reason":"no such device"})")),
              std::vector<int>{0});
    json lost = model.channel(0)->toJson();
    EXPECT_EQ(lost.find("state").text(), "lost");
    EXPECT_EQ(lost.find("reason").text(), "no such device");
    EXPECT_EQ(lost.find("mac").text(), "01-02-03-04");  // still known under its id

    model.onConnect(json::parse(R"({"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4]})"));
    json back = model.channel(0)->toJson();
    EXPECT_EQ(back.find("state").text(), "connected");
    // After reconnecting the key is absent altogether, unlike an unknown ip or mac, which stays in
    // the JSON as null.
    EXPECT_EQ(back.find("reason").kind(), json::Undefined);
}

TEST_F(StateModelTest, PluggedBackOnAnotherPortTheStateNamesTheNewPort) {
    model.onConnect(json::parse(R"({"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4],"port":"/dev/ttyUSB0"})"));
    model.onDisconnect(json::parse(R"({"ch":0,"port":"/dev/ttyUSB0","reason":"device removed"})"));
    EXPECT_EQ(model.channel(0)->port, "/dev/ttyUSB0");
    EXPECT_EQ(model.onConnect(json::parse(R"({"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4],"port":"/dev/ttyUSB7"})")),
              std::vector<int>{0});
    EXPECT_EQ(model.channel(0)->toJson().find("port").text(), "/dev/ttyUSB7");
    // Without a port the one known stays.
    model.onConnect(json::parse(R"({"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4]})"));
    EXPECT_EQ(model.channel(0)->port, "/dev/ttyUSB7");
}

TEST_F(StateModelTest, ChannelsEventMarksLostChannelsAndAddsNewOnes) {
    model.onConnect(json::parse(R"({"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4]})"));
    // One event with three outcomes: channel 0 is flagged lost, channel 1 comes as before, channel
    // 2 is new. Channel 1 now has no serial key where SetUp gave an empty one, and that must not
    // count as a change.
    const auto changedNow = model.onChannels(channelsData(
        R"([{"channel":0,"port":{"name":"/dev/ttyUSB0","desc":"CP2102"},"lost":true},{"channel":1,"port":{"name":"/dev/ttyUSB1","desc":"CP2102"}},{"channel":2,"port":{"name":"/dev/ttyUSB2","desc":"CP2102"}}])"));
    EXPECT_EQ(changedNow, (std::vector<int>{0, 2}));  // channel 1 is unchanged
    EXPECT_EQ(model.channel(0)->state, bridge::LinkState::Lost);
    EXPECT_EQ(model.channel(2)->state, bridge::LinkState::Initialising);
}

TEST_F(StateModelTest, TcuBackOnANewChannelSupersedesTheOldOne) {
    model.onConnect(json::parse(R"({"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4]})"));
    model.onDisconnect(json::parse(R"({"ch":0,"port":"/dev/ttyUSB0","reason":"gone"})"));
    // This list leaves out channel 0, yet its entry must survive, since it is read again below.
    model.onChannels(channelsData(R"([{"channel":2,"port":{"name":"/dev/ttyUSB5","desc":"CP2102"}}])"));
    // Channel 2 reports the address channel 0 had, so both change: 0 is superseded and 2 is
    // connected.
    EXPECT_EQ(model.onConnect(json::parse(R"({"ch":2,"rm":false,"ip":[12,34],"mac":[1,2,3,4]})")),
              (std::vector<int>{0, 2}));
    EXPECT_TRUE(model.channel(0)->superseded);
    EXPECT_EQ(model.channelOf("01-02-03-04"), 2);
}

TEST_F(StateModelTest, GivenUpByInitDoneOrByAForwardedFailure) {
    model.onConnect(json::parse(R"({"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4]})"));
    // A failure of a connected channel is no reason to give it up.
    EXPECT_TRUE(model.onChannelFailure(0, "Write failed").empty());
    // Channel 1 is still initialising, so here the failure does end it, and its text becomes the
    // reason.
    EXPECT_EQ(model.onChannelFailure(1, "Timeout waiting for mac"), std::vector<int>{1});
    EXPECT_EQ(model.channel(1)->toJson().find("state").text(), "given up");
    EXPECT_EQ(model.channel(1)->toJson().find("reason").text(), "Timeout waiting for mac");
    EXPECT_TRUE(model.onInitDone().empty());  // nothing left initialising

    // The fixture's channels are now connected and given up, so a second model supplies one that
    // is still initialising.
    bridge::StateModel fresh;
    fresh.onChannels(channelsData(R"([{"channel":0,"port":{"name":"/dev/ttyUSB0","desc":"x"}}])"));
    EXPECT_EQ(fresh.onInitDone(), std::vector<int>{0});
    EXPECT_EQ(fresh.channel(0)->state, bridge::LinkState::GivenUp);
}

TEST_F(StateModelTest, DriverEndLosesEveryChannelOnce) {
    // Both channels are still initialising here; the driver's end loses them all the same.
    EXPECT_EQ(model.onDriverEnded("driver ended (exit status 1)"), (std::vector<int>{0, 1}));
    EXPECT_TRUE(model.onDriverEnded("driver ended (exit status 1)").empty());
    EXPECT_EQ(model.channel(1)->toJson().find("reason").text(), "driver ended (exit status 1)");
}

TEST_F(StateModelTest, SettingsAreKnownOnceReadAndFollowTheCommandsThatChangeThem) {
    EXPECT_EQ(model.channel(0)->settings.toJson().dump(), R"({"debug":null,"fixed_pct":null,"max_brightness_pct":null})");
    // A group set before the table was read changes nothing: the others stay unknown.
    EXPECT_FALSE(model.setFixedGroup(0, 3, 40));
    // Sixteen entries, where index 0 is group 1. With -1 everywhere but the first, group 1 is
    // fixed at 100 and the rest are released.
    std::array<int, 16> groups{};
    groups.fill(-1);
    groups[0] = 100;
    EXPECT_TRUE(model.setFixed(0, groups));
    EXPECT_FALSE(model.setFixed(0, groups));
    EXPECT_TRUE(model.setFixedGroup(0, 3, 40));
    EXPECT_FALSE(model.setFixedGroup(0, 3, 40));
    // Any negative value is stored as -1: group 1 goes from 100 to -1, not -5, as the JSON below
    // shows.
    EXPECT_TRUE(model.setFixedGroup(0, 1, -5));  // released
    // Groups run from 1 to 16, so 17 is refused and the table stays as it was.
    EXPECT_FALSE(model.setFixedGroup(0, 17, 10));
    EXPECT_TRUE(model.setMaxBrightness(0, 80));
    EXPECT_FALSE(model.setMaxBrightness(0, 80));
    EXPECT_TRUE(model.setDebug(0, true));
    // Group 3 is the third entry, which holds the 40 set above.
    EXPECT_EQ(model.channel(0)->settings.toJson().dump(),
              R"({"debug":true,"fixed_pct":[-1,-1,40,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1],"max_brightness_pct":80})");
    EXPECT_FALSE(model.setDebug(9, true));  // no such channel
}

}  // namespace
