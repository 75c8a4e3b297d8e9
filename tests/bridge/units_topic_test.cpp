// Every radio unit a TCU hears on the broker, end to end with a real
// mosquitto: the retained <tcu>/units list of the simulator's units, and with
// --ha-units a Home Assistant device per unit with its two sensors.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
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

// The programs beside the bridge.
std::string besideBridge(const std::string& name) {
    const std::string bridge = bridgeProgram();
    return bridge.substr(0, bridge.rfind('/') + 1) + name;
}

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

// varnod's driver dies while TCU 01-02-03-04 is unplugged: the new one puts
// 01-02-03-05 on channel 0. Each TCU's list names its own units only, and
// the TCU plugged back later (on a new channel) has its own again, as
// heard since before.
TEST(UnitsTopic, EachListKeepsItsOwnUnitsWhenVarnodsDriverNumbersTheTcusAfresh) {
    BridgeRig rig(2);
    for (int i = 0; i < 2; ++i) {
        rig.tcu(i).setUnits(2);
        rig.tcu(i).setFramePeriod(20ms);
        rig.tcu(i).emitFrames(true);
    }
    TempDir dir;
    const std::string socket = dir.path() + "/varnod.sock";
    WatchedProgram hub(besideBridge("varnod"), {"--socket", socket, "--driver", besideBridge("VarnoTCU")},
                       {{"VARNO_SYSFS_ROOT", rig.site().root()}, {"VARNO_TIMEOUT_DIVISOR", "10"}});
    ASSERT_TRUE(hub.waitOutput("varnod: serving", 10s)) << hub.output();
    auto watch = rig.probe();
    rig.startBridge({"--hub", socket});
    rig.waitReady(*watch);
    const std::vector<std::vector<std::string>> own{{"12.34.0.1", "12.134.0.1"}, {"12.35.0.1", "12.135.0.1"}};
    // The list of TCU i that names units from position from on.
    const auto listOf = [&](int i, std::size_t from) {
        const auto m = watch->waitFor(
            [&](const Received& r) { return r.topic == BridgeRig::topic(i, "units") && !r.payload.empty(); }, 30s, from);
        return m ? json::parse(m->payload) : json();
    };
    const json before = listOf(0, 0);
    ASSERT_EQ(addresses(before.dump()), own[0]) << rig.bridge().output();
    ASSERT_EQ(addresses(listOf(1, 0).dump()), own[1]);

    rig.site().unplug(0);
    rig.waitState(*watch, 0, "lost");
    const std::size_t restart = watch->mark();
    const int driver = harness::firstChildOf(hub.pid());
    ASSERT_GT(driver, 0);
    ASSERT_EQ(::kill(driver, SIGKILL), 0);
    const std::size_t renumbered = watch->mark();
    const json second = rig.waitState(*watch, 1, "connected", renumbered);
    ASSERT_EQ(second.find("ch").toInt(), 0) << second.dump();
    EXPECT_EQ(addresses(listOf(1, renumbered).dump()), own[1]) << rig.bridge().output();

    rig.site().plug(0);
    const std::size_t replugged = watch->mark();
    EXPECT_EQ(rig.waitState(*watch, 0, "connected", replugged).find("ch").toInt(), 1);
    const json back = listOf(0, replugged);
    ASSERT_EQ(addresses(back.dump()), own[0]) << rig.bridge().output();
    EXPECT_EQ(back.items()[0].find("first_seen").text(), before.items()[0].find("first_seen").text());
    // No list in between named another TCU's unit.
    for (std::size_t k = restart; k < watch->received().size(); ++k) {
        const Received& m = watch->received()[k];
        for (int i = 0; i < 2; ++i) {
            if (m.topic != BridgeRig::topic(i, "units") || m.payload.empty()) continue;
            for (const std::string& address : addresses(m.payload))
                EXPECT_NE(std::find(own[i].begin(), own[i].end(), address), own[i].end()) << m.payload;
        }
    }
    rig.stopBridge();
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.waitExit(20s), std::optional<int>(0)) << hub.output();
}

}  // namespace
