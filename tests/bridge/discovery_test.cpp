// Home Assistant discovery as the bridge announces a TCU and itself.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "bridge/Discovery.h"
#include "tests/bridge/DiscoveryKeys.h"

namespace {

using jsonx::json;

std::map<std::string, json> byObject(const std::vector<bridge::DiscoveryConfig>& configs) {
    std::map<std::string, json> out;
    for (const auto& d : configs) {
        const std::string rest = d.topic.substr(0, d.topic.size() - std::string("/config").size());
        out[rest.substr(rest.rfind('/') + 1)] = d.config;
    }
    return out;
}

TEST(Discovery, EveryEntityOfATcuCarriesWhatItsKindNeeds) {
    const bridge::TopicBuilder topics("varno", "North Hall");
    const bridge::Discovery discovery(topics, "1.2.3");
    const auto configs = discovery.forTcu("01-02-03-04", "A1B2C3");
    std::set<std::string> components;
    std::set<std::string> ids;
    for (const auto& d : configs) {
        SCOPED_TRACE(d.topic);
        components.insert(bridgetest::componentOf(d.topic));
        EXPECT_EQ(bridgetest::discoveryProblems(d.topic, d.config), std::vector<std::string>{});
        // Discovery ids admit [a-zA-Z0-9_-] only: the site's space is replaced.
        EXPECT_EQ(d.topic.find("North Hall"), std::string::npos);
        EXPECT_NE(d.topic.find("/varno_North_Hall_01-02-03-04/"), std::string::npos);
        EXPECT_TRUE(ids.insert(d.config.find("unique_id").text()).second) << "unique ids are unique";
        EXPECT_EQ(d.config.find("availability").items()[0].find("topic").text(), "varno/North Hall/bridge/availability");
        EXPECT_EQ(d.config.find("availability").items()[1].find("topic").text(), "varno/North Hall/01-02-03-04/availability");
        const json& device = d.config.find("device");
        EXPECT_EQ(device.find("serial_number").text(), "A1B2C3");
        EXPECT_EQ(device.find("via_device").text(), "varno_North_Hall_bridge");
        EXPECT_EQ(device.find("sw_version").text(), "1.2.3");
    }
    EXPECT_EQ(components, (std::set<std::string>{"sensor", "button", "number", "switch"}));
    // The topics to clear are exactly those announced.
    std::set<std::string> announced;
    for (const auto& d : configs) announced.insert(d.topic);
    const auto cleared = discovery.topicsOf("01-02-03-04");
    EXPECT_EQ(std::set<std::string>(cleared.begin(), cleared.end()), announced);
    // Without a known serial the device names none.
    EXPECT_EQ(discovery.forTcu("ch1", "").front().config.find("device").find("serial_number").kind(), json::Undefined);
}

TEST(Discovery, SensorsHaveTheClassesAndCategoriesOfTheirValues) {
    const bridge::TopicBuilder topics("varno", "lab");
    const auto sensors = byObject(bridge::Discovery(topics, "1").forTcu("01-02-03-04", ""));
    struct Case {
        const char* object;
        const char* stateClass;    // "" none
        const char* deviceClass;   // "" none
        const char* unit;          // "" none
        const char* category;      // "" none
        const char* topicLeaf;
    } cases[] = {
        {"state", "", "enum", "", "", "state"},
        {"clock_offset", "measurement", "duration", "s", "diagnostic", "state"},
        {"brightness", "measurement", "", "%", "", "gauges"},
        {"signal", "measurement", "signal_strength", "dBm", "diagnostic", "gauges"},
        {"sensor_reading", "measurement", "", "", "", "gauges"},
        {"sensor_state", "", "enum", "", "", "gauges"},
        {"sensor_signal", "measurement", "signal_strength", "dBm", "diagnostic", "gauges"},
        {"last_frame", "", "timestamp", "", "diagnostic", "gauges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        ASSERT_TRUE(sensors.count(c.object));
        const json& s = sensors.at(c.object);
        EXPECT_EQ(s.find("state_class").toText(), c.stateClass);
        EXPECT_EQ(s.find("device_class").toText(), c.deviceClass);
        EXPECT_EQ(s.find("unit_of_measurement").toText(), c.unit);
        EXPECT_EQ(s.find("entity_category").toText(), c.category);
        EXPECT_EQ(s.find("state_topic").text(), std::string("varno/lab/01-02-03-04/") + c.topicLeaf);
    }
    EXPECT_EQ(sensors.at("state").find("options").dump(), R"(["initialising","connected","lost","given up"])");
    EXPECT_EQ(sensors.at("sensor_state").find("options").dump(), R"(["too dark","ok","too bright"])");
}

TEST(Discovery, ControlsWriteToTheirSetTopicsAndReadTheSettings) {
    const bridge::TopicBuilder topics("varno", "lab");
    const auto all = byObject(bridge::Discovery(topics, "1").forTcu("01-02-03-04", ""));
    for (const char* button : {"restart", "reboot", "set_clock"})
        EXPECT_EQ(all.at(button).find("command_topic").text(), std::string("varno/lab/01-02-03-04/set/") + button);
    EXPECT_EQ(all.at("restart").find("device_class").text(), "restart");
    for (int g = 1; g <= 16; ++g) {
        const json& n = all.at("fixed_" + std::to_string(g));
        EXPECT_EQ(n.find("command_topic").text(), "varno/lab/01-02-03-04/set/fixed_" + std::to_string(g));
        EXPECT_NE(n.find("value_template").text().find("g[" + std::to_string(g - 1) + "]"), std::string::npos);
        EXPECT_EQ(n.find("max").toInt(), 100);
    }
    EXPECT_EQ(all.at("max_brightness").find("state_topic").text(), "varno/lab/01-02-03-04/settings");
    EXPECT_EQ(all.at("debug").find("state_topic").text(), "varno/lab/01-02-03-04/settings");
}

TEST(Discovery, TheBridgesOwnDeviceShowsItsCounters) {
    const bridge::TopicBuilder topics("varno", "lab");
    const auto configs = bridge::Discovery(topics, "9.9").forBridge();
    std::set<std::string> objects;
    for (const auto& d : configs) {
        objects.insert(byObject({d}).begin()->first);
        EXPECT_EQ(d.topic.rfind("homeassistant/sensor/varno_lab_bridge/", 0), 0u) << d.topic;
        EXPECT_EQ(d.config.find("state_topic").text(), "varno/lab/bridge/stats");
        EXPECT_EQ(d.config.find("availability_topic").text(), "varno/lab/bridge/availability");
        EXPECT_EQ(d.config.find("device").find("identifiers").items()[0].text(), "varno_lab_bridge");
        EXPECT_EQ(d.config.find("device").find("sw_version").text(), "9.9");
        EXPECT_EQ(d.config.find("state_class").text(), "total_increasing");
    }
    EXPECT_EQ(objects, (std::set<std::string>{"uptime", "commands_answered", "commands_refused", "reconnects"}));
}

}  // namespace
