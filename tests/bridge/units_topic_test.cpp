// Every radio unit a TCU hears on the broker, end to end with a real
// mosquitto: the retained <tcu>/units list of the simulator's units, and with
// --ha-units a Home Assistant device per unit with its two sensors.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/Discovery.h"
#include "json/jsonx.h"
#include "tests/bridge/BridgeRig.h"
#include "tests/bridge/DiscoveryKeys.h"

namespace {

using namespace bridgetest;
using jsonx::json;

// The addresses a units list names, in its order.
std::vector<std::string> addresses(const std::string& payload) {
    std::vector<std::string> out;
    const json list = json::parse(payload);
    for (const json& u : list.items()) out.push_back(u.find("address").text());
    return out;
}

TEST(UnitsTopic, TheSimulatorsUnitsRetainedAndAnnouncedOneDeviceEach) {
    BridgeRig rig(1);
    rig.tcu(0).setUnits(4);
    rig.tcu(0).setFramePeriod(20ms);
    rig.tcu(0).emitFrames(true);
    auto watch = rig.probe();
    watch->subscribe("homeassistant/#");
    rig.startBridge({"--ha-units"});
    rig.waitReady(*watch);

    const std::vector<std::string> all{"12.34.0.1", "12.34.0.2", "12.134.0.1", "12.134.0.2"};
    const std::string topic = BridgeRig::topic(0, "units");
    const auto full = watch->waitFor(
        [&](const Received& m) { return m.topic == topic && !m.payload.empty() && addresses(m.payload) == all; }, 30s);
    ASSERT_TRUE(full) << rig.bridge().output();
    const json first = json::parse(full->payload);
    for (const json& u : first.items()) {
        SCOPED_TRACE(u.dump());
        EXPECT_EQ(u.find("kind").text(), u.find("ip").items()[1].toInt() >= 100 ? "sensor" : "unit");
        EXPECT_EQ(u.find("rssi_dbm").kind(), json::Integer);
        EXPECT_GE(u.find("frames").toInt(), 1);
        EXPECT_FALSE(u.find("quiet").toBool());
    }

    // The units' discovery follows their list: once it is all out, a client
    // that comes later gets the list at once, and the discovery of every
    // unit: what each sensor needs, on the units list.
    const bridge::TopicBuilder topics("varno", "lab");
    const bridge::Discovery discovery(topics, "");
    for (const json& u : first.items()) {
        client::UnitAddress address{};
        for (std::size_t i = 0; i < address.size(); ++i) address[i] = static_cast<int>(u.find("ip").items()[i].toInt());
        for (const std::string& config : discovery.unitTopicsOf(BridgeRig::tcuId(0), address))
            ASSERT_TRUE(watch->waitForTopic(config, 30s)) << config;
    }
    ProbeSettings settings;
    settings.port = rig.broker().port();
    MqttProbe late(settings);
    ASSERT_TRUE(late.connect());
    late.subscribe(topic);
    late.subscribe("homeassistant/sensor/varno_lab_" + BridgeRig::tcuId(0) + "/+/config");
    ASSERT_TRUE(late.settle());
    std::map<std::string, json> configs;
    std::string retainedList;
    for (const Received& m : late.received()) {
        EXPECT_TRUE(m.retained) << m.topic;
        if (m.topic == topic) retainedList = m.payload;
        else if (!m.payload.empty()) configs[m.topic] = json::parse(m.payload);
    }
    ASSERT_FALSE(retainedList.empty());
    const std::vector<std::string> listed = addresses(retainedList);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(all.begin(), all.end()));
    const json retained = json::parse(retainedList);
    for (const json& u : retained.items()) {
        client::UnitAddress address{};
        for (std::size_t i = 0; i < address.size(); ++i) address[i] = static_cast<int>(u.find("ip").items()[i].toInt());
        for (const std::string& config : discovery.unitTopicsOf(BridgeRig::tcuId(0), address)) {
            SCOPED_TRACE(config);
            ASSERT_TRUE(configs.count(config));
            EXPECT_EQ(discoveryProblems(config, configs.at(config)), std::vector<std::string>{});
            EXPECT_EQ(configs.at(config).find("state_topic").text(), topic);
        }
    }
    // The list does not follow every frame: frames come every 20 ms, the
    // list at most every 10 s.
    const std::size_t lists =
        watch->count([&](const Received& m) { return m.topic == topic && !m.payload.empty(); });
    EXPECT_LE(lists, 3u) << "lists so far";
}

TEST(UnitsTopic, WithoutTheOptionNoUnitIsAnnounced) {
    BridgeRig rig(1);
    rig.tcu(0).setUnits(2);
    rig.tcu(0).setFramePeriod(20ms);
    rig.tcu(0).emitFrames(true);
    auto watch = rig.probe();
    watch->subscribe("homeassistant/#");
    rig.startBridge();
    rig.waitReady(*watch);
    const std::string topic = BridgeRig::topic(0, "units");
    ASSERT_TRUE(watch->waitFor([&](const Received& m) { return m.topic == topic && addresses(m.payload).size() == 2; }, 30s))
        << rig.bridge().output();
    EXPECT_EQ(watch->count([](const Received& m) { return m.topic.find("/unit_") != std::string::npos; }), 0u);
}

}  // namespace
