// What the bridge leaves retained on the broker, end to end: per-TCU
// availability that tells the truth across a clean stop, the topics of a TCU
// that vanished cleared at the next start, state written only when it
// changes, and the site's list of TCUs with their USB serial numbers.
#include <gtest/gtest.h>

#include <signal.h>

#include <map>
#include <set>
#include <string>

#include "json/jsonx.h"
#include "tests/bridge/BridgeRig.h"

namespace {

using namespace bridgetest;
using jsonx::json;

// What a client that comes now gets retained, topic by topic (settled, so all of it).
std::map<std::string, std::string> retainedNow(BridgeRig& rig, const std::string& pattern) {
    ProbeSettings settings;
    settings.port = rig.broker().port();
    MqttProbe late(settings);
    EXPECT_TRUE(late.connect());
    late.subscribe(pattern);
    EXPECT_TRUE(late.settle());
    std::map<std::string, std::string> out;
    for (const Received& m : late.received())
        if (m.retained) out[m.topic] = m.payload;
    return out;
}

TEST(BridgeRetained, ACleanStopLeavesEveryTcuOfflineBeforeTheBridge) {
    BridgeRig rig(2);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    for (int i = 0; i < 2; ++i) {
        const auto online = watch->waitFor(
            [&](const Received& m) { return m.topic == BridgeRig::topic(i, "availability") && m.payload == "online"; }, 10s);
        EXPECT_TRUE(online) << i;
    }
    const std::size_t from = watch->mark();
    rig.bridge().signal(SIGTERM);
    ASSERT_EQ(rig.bridge().waitExit(30s), 0) << rig.bridge().output();
    const auto bridgeOffline = watch->waitFor(
        [](const Received& m) { return m.topic == "varno/lab/bridge/availability" && m.payload == "offline"; }, 10s, from);
    ASSERT_TRUE(bridgeOffline);
    // Each TCU's offline came first.
    for (int i = 0; i < 2; ++i) {
        std::size_t at = 0;
        bool found = false;
        for (std::size_t k = from; k < watch->received().size(); ++k) {
            const Received& m = watch->received()[k];
            if (m.topic == BridgeRig::topic(i, "availability") && m.payload == "offline") {
                at = k;
                found = true;
            }
            if (m.topic == "varno/lab/bridge/availability" && m.payload == "offline") {
                EXPECT_TRUE(found && at < k) << BridgeRig::tcuId(i) << " offline after the bridge";
                break;
            }
        }
    }
    const auto retained = retainedNow(rig, "varno/lab/+/availability");
    EXPECT_EQ(retained.at("varno/lab/bridge/availability"), "offline");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(retained.at(BridgeRig::topic(i, "availability")), "offline") << i;
}

TEST(BridgeRetained, ATcuGoneAcrossARestartHasItsRetainedTopicsCleared) {
    BridgeRig rig(2);
    {
        auto watch = rig.probe();
        rig.startBridge();
        rig.waitReady(*watch);
    }
    const std::string gone = BridgeRig::tcuId(1);
    const std::string node = "varno_lab_" + gone;
    const auto before = retainedNow(rig, "#");
    ASSERT_TRUE(before.count(BridgeRig::topic(1, "state")));
    ASSERT_TRUE(before.count("homeassistant/sensor/" + node + "/state/config"));
    rig.stopBridge();
    rig.site().unplug(1);

    auto watch = rig.probe();
    watch->subscribe("homeassistant/#");
    rig.startBridge();
    // Cleared once the driver's start-up has ended: an empty retained message
    // each, the state first and the last control's discovery last.
    const auto stateCleared = watch->waitFor(
        [](const Received& m) { return m.topic == BridgeRig::topic(1, "state") && m.payload.empty(); }, 60s);
    ASSERT_TRUE(stateCleared) << rig.bridge().output();
    const auto lastCleared = watch->waitFor(
        [&](const Received& m) { return m.topic == "homeassistant/switch/" + node + "/debug/config" && m.payload.empty(); },
        20s);
    ASSERT_TRUE(lastCleared) << rig.bridge().output();
    rig.waitReady(*watch);
    ASSERT_TRUE(watch->settle());
    const auto after = retainedNow(rig, "#");
    for (const auto& [topic, payload] : after) {
        EXPECT_EQ(topic.find(gone), std::string::npos) << topic << " is still retained: " << payload;
        EXPECT_EQ(topic.find("varno_lab_ch"), std::string::npos) << topic;
    }
    // The TCU that is still there keeps everything.
    EXPECT_EQ(json::parse(after.at(BridgeRig::topic(0, "state"))).find("state").text(), "connected");
    EXPECT_EQ(after.at(BridgeRig::topic(0, "availability")), "online");
    EXPECT_TRUE(after.count("homeassistant/sensor/varno_lab_" + BridgeRig::tcuId(0) + "/state/config"));
    const json list = json::parse(after.at("varno/lab/bridge/tcus"));
    ASSERT_EQ(list.items().size(), 1u) << list.dump();
    EXPECT_EQ(list.items()[0].find("tcu").text(), BridgeRig::tcuId(0));
    EXPECT_NE(rig.bridge().output().find("TCU " + gone + " is no longer here"), std::string::npos);
}

TEST(BridgeRetained, StateIsWrittenOnlyWhenItChangesNotWithEachFrame) {
    BridgeRig rig(2);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    ASSERT_TRUE(watch->settle());
    const std::size_t from = watch->mark();
    for (int i = 0; i < 2; ++i) {
        rig.tcu(i).setFramePeriod(100ms);
        rig.tcu(i).emitFrames(true);
    }
    // Gauges of both, a second apart at least: a few seconds of frames.
    for (int i = 0; i < 2; ++i) {
        int gauges = 0;
        ASSERT_TRUE(watch->waitFor(
            [&](const Received& m) { return m.topic == BridgeRig::topic(i, "gauges") && ++gauges == 3; }, 20s, from))
            << rig.bridge().output();
    }
    ASSERT_TRUE(watch->settle());
    std::map<std::string, int> unitLists;
    for (std::size_t k = from; k < watch->received().size(); ++k) {
        const Received& m = watch->received()[k];
        // The units a TCU hears are a list of their own: its first one comes
        // with the first frames, a next one not within 10 s.
        if (m.topic.size() > 6 && m.topic.compare(m.topic.size() - 6, 6, "/units") == 0) {
            EXPECT_LE(++unitLists[m.topic], 1) << "a units list more than once: " << m.topic << " " << m.payload;
            continue;
        }
        const bool retainedTopic = m.topic.find("/gauges") == std::string::npos && m.topic.find("/monitor") == std::string::npos;
        EXPECT_FALSE(retainedTopic) << "written with frames only: " << m.topic << " " << m.payload;
    }
}

TEST(BridgeRetained, TheSitesTcusWithTheirUsbSerialNumbersAndTheStats) {
    BridgeRig rig(2);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    ASSERT_TRUE(watch->settle());
    const auto retained = retainedNow(rig, "varno/lab/bridge/+");
    const json list = json::parse(retained.at("varno/lab/bridge/tcus"));
    ASSERT_EQ(list.items().size(), 2u) << list.dump();
    for (const json& entry : list.items()) {
        EXPECT_EQ(entry.find("state").text(), "connected") << entry.dump();
        EXPECT_GE(entry.find("ch").toInt(), 0) << entry.dump();
    }
    std::set<std::string> serials, ids;
    for (const json& entry : list.items()) {
        serials.insert(entry.find("serial").text());
        ids.insert(entry.find("tcu").text());
    }
    EXPECT_EQ(serials, (std::set<std::string>{rig.site().serial(0), rig.site().serial(1)}));
    EXPECT_EQ(ids, (std::set<std::string>{BridgeRig::tcuId(0), BridgeRig::tcuId(1)}));
    const json stats = json::parse(retained.at("varno/lab/bridge/stats"));
    for (const char* key : {"uptime_s", "commands_answered", "commands_refused", "reconnects", "time"})
        EXPECT_NE(stats.find(key).kind(), json::Undefined) << key << " in " << stats.dump();
    EXPECT_EQ(stats.find("reconnects").toInt(), 0);
    // The serial number is in each TCU's state too.
    const json state = json::parse(retainedNow(rig, BridgeRig::topic(0, "state")).at(BridgeRig::topic(0, "state")));
    EXPECT_TRUE(serials.count(state.find("serial").text())) << state.dump();
}

}  // namespace
