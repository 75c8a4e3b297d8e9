// A site's broker bridged to a central one with mosquitto's own bridge
// configuration, as the README lays out many sites: a command published on
// the central broker reaches the TCU, and its one answer comes back there.
#include <gtest/gtest.h>

#include <string>

#include "json/jsonx.h"
#include "tests/bridge/BridgeRig.h"

namespace {

using namespace bridgetest;
using jsonx::json;

TEST(SiteBridge, ACommandOnTheCentralBrokerReachesTheTcuAndItsOneAnswerComesBack) {
    BrokerSettings centralSettings;
    centralSettings.persistence = false;
    Broker central(centralSettings);
    central.start();

    // The site's broker, with the lines the README gives for it.
    BrokerSettings site;
    site.persistence = false;
    site.extraConfig = "connection central\n"
                       "address 127.0.0.1:" + std::to_string(central.port()) + "\n"
                       "topic varno/lab/# both 1\n"
                       "topic homeassistant/# out 1\n";
    BridgeRig rig(1, site);

    ProbeSettings settings;
    settings.port = central.port();
    MqttProbe plant(settings);
    ASSERT_TRUE(plant.connect());
    plant.subscribe("varno/#");
    plant.subscribe("$SYS/broker/connection/#");
    // The site broker says its bridge is up on the central one.
    ASSERT_TRUE(plant.waitFor([](const Received& m) { return m.topic.rfind("$SYS/broker/connection/", 0) == 0 && m.payload == "1"; },
                              30s))
        << rig.broker().log();

    rig.startBridge();
    rig.waitReady(plant);  // the TCU's state, seen from the plant

    const std::size_t from = plant.mark();
    plant.publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getMAC","id":"central-1"})");
    const auto answer = plant.waitForTopic(BridgeRig::topic(0, "reply/central-1"), 20s, from);
    ASSERT_TRUE(answer) << rig.bridge().output() << rig.broker().log();
    EXPECT_EQ(json::parse(answer->payload).find("result").dump(), "[1,2,3,4]");
    // Nothing more comes on that topic: a later command's answer is here first.
    plant.publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getIP","id":"central-2"})");
    ASSERT_TRUE(plant.waitForTopic(BridgeRig::topic(0, "reply/central-2"), 20s, from));
    ASSERT_TRUE(plant.settle());
    EXPECT_EQ(plant.count([](const Received& m) { return m.topic == BridgeRig::topic(0, "reply/central-1"); }), 1u);
    const auto got = rig.tcu(0).received();
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("M")), 1) << "run once";
    // The retained state is there for a client of the central broker that comes later.
    MqttProbe later(settings);
    ASSERT_TRUE(later.connect());
    later.subscribe(BridgeRig::topic(0, "state"));
    const auto state = later.waitForTopic(BridgeRig::topic(0, "state"), 10s);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->retained);
    EXPECT_EQ(json::parse(state->payload).find("state").text(), "connected");
}

}  // namespace
