// Home Assistant's view, end to end: the discovery configs on the broker
// carry what each entity kind needs, those of a TCU's channel placeholder go
// once its address is known, and the controls drive the simulated TCU.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bridge/Discovery.h"
#include "json/jsonx.h"
#include "tests/bridge/BridgeRig.h"
#include "tests/bridge/DiscoveryKeys.h"

namespace {

using namespace bridgetest;
using jsonx::json;

TEST(HomeAssistant, TheConfigsOnTheBrokerCarryWhatEachEntityKindNeeds) {
    BridgeRig rig(2);
    auto watch = rig.probe();
    watch->subscribe("homeassistant/#");
    rig.startBridge();
    rig.waitReady(*watch);

    ProbeSettings settings;
    settings.port = rig.broker().port();
    MqttProbe ha(settings);
    ASSERT_TRUE(ha.connect());
    ha.subscribe("homeassistant/#");
    ASSERT_TRUE(ha.settle());
    std::map<std::string, json> configs;
    for (const Received& m : ha.received()) {
        EXPECT_TRUE(m.retained) << m.topic;
        if (!m.payload.empty()) configs[m.topic] = json::parse(m.payload);
    }
    const bridge::TopicBuilder topics("varno", "lab");
    const bridge::Discovery discovery(topics, "");
    for (int i = 0; i < 2; ++i) {
        for (const std::string& topic : discovery.topicsOf(BridgeRig::tcuId(i))) {
            SCOPED_TRACE(topic);
            ASSERT_TRUE(configs.count(topic));
            EXPECT_EQ(discoveryProblems(topic, configs.at(topic)), std::vector<std::string>{});
            EXPECT_EQ(configs.at(topic).find("device").find("serial_number").text(), rig.site().serial(i));
        }
    }
    for (const auto& d : discovery.forBridge()) EXPECT_TRUE(configs.count(d.topic)) << d.topic;
    // TCUs whose address came during the start-up never showed under their channel number.
    EXPECT_EQ(watch->count([](const Received& m) { return m.topic.find("/varno_lab_ch") != std::string::npos; }), 0u);
}

TEST(HomeAssistant, APlaceholdersConfigsGoOnceItsAddressIsKnown) {
    BridgeRig rig(2);
    rig.tcu(1).setSilent(true);
    auto watch = rig.probe();
    watch->subscribe("homeassistant/#");
    rig.startBridge();
    // Given up under its channel number: shown so, with its own entities.
    std::string placeholder;
    ASSERT_TRUE(watch->waitFor(
        [&](const Received& m) {
            if (m.topic.rfind("varno/lab/ch", 0) != 0 || m.topic.find("/state") == std::string::npos || m.payload.empty())
                return false;
            if (json::parse(m.payload).find("state").toText() != "given up") return false;
            placeholder = m.topic.substr(std::string("varno/lab/").size(), m.topic.find("/state") - 10);
            return true;
        },
        60s))
        << rig.bridge().output();
    const std::string node = "varno_lab_" + placeholder;
    const std::string stateConfig = "homeassistant/sensor/" + node + "/state/config";
    ASSERT_TRUE(watch->waitFor([&](const Received& m) { return m.topic == stateConfig && !m.payload.empty(); }, 20s));

    // Plugged in again, and answering now: its address is known, the placeholder's entities go.
    const std::size_t from = watch->mark();
    rig.site().unplug(1);
    rig.tcu(1).setSilent(false);
    rig.site().plug(1);
    rig.waitState(*watch, 1, "connected", from);
    const auto gone = watch->waitFor(
        [&](const Received& m) { return m.topic == "homeassistant/switch/" + node + "/debug/config" && m.payload.empty(); },
        20s, from);
    ASSERT_TRUE(gone) << rig.bridge().output();
    // Its entities under its address went out after the placeholder's were cleared.
    const std::string addressNode = "varno_lab_" + BridgeRig::tcuId(1);
    ASSERT_TRUE(watch->waitFor(
        [&](const Received& m) { return m.topic == "homeassistant/switch/" + addressNode + "/debug/config" && !m.payload.empty(); },
        20s, from));
    ProbeSettings settings;
    settings.port = rig.broker().port();
    MqttProbe ha(settings);
    ASSERT_TRUE(ha.connect());
    ha.subscribe("homeassistant/+/" + node + "/+/config");
    ha.subscribe("varno/lab/" + placeholder + "/#");
    ASSERT_TRUE(ha.settle());
    EXPECT_EQ(ha.count([](const Received& m) { return m.retained; }), 0u);
    // And it shows under its address now.
    ha.subscribe("homeassistant/sensor/" + addressNode + "/state/config");
    EXPECT_TRUE(ha.waitFor([](const Received& m) { return m.retained && !m.payload.empty(); }, 10s));
}

TEST(HomeAssistant, AButtonANumberAndTheSwitchDriveTheTcu) {
    BridgeRig rig(1);
    rig.tcu(0).setMaxBrightness(255);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    const auto settingsWith = [&](const std::function<bool(const json&)>& pred, std::size_t from) {
        return watch->waitFor(
            [&](const Received& m) { return m.topic == BridgeRig::topic(0, "settings") && pred(json::parse(m.payload)); },
            20s, from);
    };
    // What was read after the connection.
    ASSERT_TRUE(settingsWith([](const json& s) { return s.find("max_brightness_pct").toInt() == 100; }, 0));

    // The number: 40 % is 102 of the TCU's 255, and the settings follow.
    std::size_t from = watch->mark();
    watch->publish(BridgeRig::topic(0, "set/max_brightness"), "40");
    const auto answer = watch->waitFor(
        [](const Received& m) { return m.topic.rfind(BridgeRig::topic(0, "reply/set-max_brightness-"), 0) == 0; }, 20s, from);
    ASSERT_TRUE(answer) << rig.bridge().output();
    EXPECT_EQ(json::parse(answer->payload).find("result").dump(), "0") << answer->payload;
    EXPECT_EQ(rig.tcu(0).maxBrightness(), 102);
    EXPECT_TRUE(settingsWith([](const json& s) { return s.find("max_brightness_pct").toInt() == 40; }, from));

    // A payload the number cannot take is refused on the reply topic, and nothing reaches the TCU.
    from = watch->mark();
    watch->publish(BridgeRig::topic(0, "set/max_brightness"), "140");
    const auto refused = watch->waitFor(
        [](const Received& m) { return m.topic.rfind(BridgeRig::topic(0, "reply/set-max_brightness-"), 0) == 0; }, 20s, from);
    ASSERT_TRUE(refused);
    EXPECT_EQ(json::parse(refused->payload).find("exception").text(), "Command refused");
    EXPECT_EQ(rig.tcu(0).maxBrightness(), 102);

    // The switch.
    from = watch->mark();
    watch->publish(BridgeRig::topic(0, "set/debug"), "ON");
    ASSERT_TRUE(settingsWith([](const json& s) { return s.find("debug").kind() == json::Boolean && s.find("debug").toBool(); },
                             from));
    EXPECT_TRUE(rig.tcu(0).debug());

    // The button: the TCU restarts, pressed twice, twice.
    const int boots = rig.tcu(0).bootCount();
    for (int press = 0; press < 2; ++press) {
        from = watch->mark();
        watch->publish(BridgeRig::topic(0, "set/restart"), "PRESS");
        const auto done = watch->waitFor(
            [](const Received& m) { return m.topic.rfind(BridgeRig::topic(0, "reply/set-restart-"), 0) == 0; }, 30s, from);
        ASSERT_TRUE(done) << rig.bridge().output();
        EXPECT_EQ(json::parse(done->payload).find("result").dump(), "0") << done->payload;
    }
    EXPECT_EQ(rig.tcu(0).bootCount(), boots + 2);
}

}  // namespace
