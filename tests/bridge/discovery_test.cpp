// Home Assistant discovery as the bridge announces a TCU and itself.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "bridge/Discovery.h"
#include "tests/bridge/DiscoveryKeys.h"

namespace {

using jsonx::json;

// Keys each config by the part of its topic before "/config":
// homeassistant/sensor/varno_lab_bridge/uptime/config is filed under "uptime". Two configs with
// the same name would leave just the later one, so uniqueness has to be tested on the list and not
// on this map.
std::map<std::string, json> byObject(const std::vector<bridge::DiscoveryConfig>& configs) {
    std::map<std::string, json> out;
    for (const auto& d : configs) {
        const std::string rest = d.topic.substr(0, d.topic.size() - std::string("/config").size());
        out[rest.substr(rest.rfind('/') + 1)] = d.config;
    }
    return out;
}

TEST(Discovery, EveryEntityOfATcuCarriesWhatItsKindNeeds) {
    // A site name with a space tells the two kinds of names apart: discovery ids get an underscore
    // in its place, while the MQTT topics inside the config keep "North Hall" as it is.
    const bridge::TopicBuilder topics("varno", "North Hall");
    const bridge::Discovery discovery(topics, "1.2.3");
    const auto configs = discovery.forTcu("01-02-03-04", "A1B2C3");
    std::set<std::string> components;
    std::set<std::string> ids;
    for (const auto& d : configs) {
        SCOPED_TRACE(d.topic);
        components.insert(bridgetest::componentOf(d.topic));
        // The helper returns a list of problems, so comparing with an empty list prints what is
        // wrong when the check fails.
        EXPECT_EQ(bridgetest::discoveryProblems(d.topic, d.config), std::vector<std::string>{});
        // Discovery ids admit [a-zA-Z0-9_-] only: the site's space is replaced.
        EXPECT_EQ(d.topic.find("North Hall"), std::string::npos);
        EXPECT_NE(d.topic.find("/varno_North_Hall_01-02-03-04/"), std::string::npos);
        // insert() reports in second whether the value was new; a unique_id seen before gives
        // false.
        EXPECT_TRUE(ids.insert(d.config.find("unique_id").text()).second) << "unique ids are unique";
        // Two availability topics in a set order: first the bridge, then the TCU. An entity thus
        // depends on both, and the bridge going away covers the TCUs behind it.
        EXPECT_EQ(d.config.find("availability").items()[0].find("topic").text(), "varno/North Hall/bridge/availability");
        EXPECT_EQ(d.config.find("availability").items()[1].find("topic").text(), "varno/North Hall/01-02-03-04/availability");
        const json& device = d.config.find("device");
        EXPECT_EQ(device.find("serial_number").text(), "A1B2C3");
        // via_device has to equal the identifier the bridge announces for itself, or Home
        // Assistant could not link the two devices. The bridge test below checks the other end,
        // varno_lab_bridge for the site lab.
        EXPECT_EQ(device.find("via_device").text(), "varno_North_Hall_bridge");
        EXPECT_EQ(device.find("sw_version").text(), "1.2.3");
    }
    // Compared as a whole, so a kind of entity that disappears or is added shows up here.
    EXPECT_EQ(components, (std::set<std::string>{"sensor", "button", "number", "switch"}));
    // The topics to clear are exactly those announced.
    std::set<std::string> announced;
    for (const auto& d : configs) announced.insert(d.topic);
    const auto cleared = discovery.topicsOf("01-02-03-04");
    // Sets are compared, so order does not matter. A topic announced but not listed for clearing
    // would stay on the broker as a retained entity that nobody removes.
    EXPECT_EQ(std::set<std::string>(cleared.begin(), cleared.end()), announced);
    // Without a known serial the device names none.
    EXPECT_EQ(discovery.forTcu("ch1", "").front().config.find("device").find("serial_number").kind(), json::Undefined);
}

// The table ties each sensor to its metadata and to the topic it reads: state and clock_offset
// come from the state topic, the others from gauges.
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
        // The ASSERT comes first because at() on a missing name would throw and end the test
        // without saying which sensor is gone.
        ASSERT_TRUE(sensors.count(c.object));
        const json& s = sensors.at(c.object);
        // toText() of a member that is not there compares equal to "", so an empty cell demands
        // that the config leaves the member out or empty.
        EXPECT_EQ(s.find("state_class").toText(), c.stateClass);
        EXPECT_EQ(s.find("device_class").toText(), c.deviceClass);
        EXPECT_EQ(s.find("unit_of_measurement").toText(), c.unit);
        EXPECT_EQ(s.find("entity_category").toText(), c.category);
        EXPECT_EQ(s.find("state_topic").text(), std::string("varno/lab/01-02-03-04/") + c.topicLeaf);
    }
    // Sensors of class enum have to list their possible values; a state missing from the options
    // would be one Home Assistant does not accept. The order is part of the comparison.
    EXPECT_EQ(sensors.at("state").find("options").dump(), R"(["initialising","connected","lost","given up"])");
    EXPECT_EQ(sensors.at("sensor_state").find("options").dump(), R"(["too dark","ok","too bright"])");
}

TEST(Discovery, ControlsWriteToTheirSetTopicsAndReadTheSettings) {
    const bridge::TopicBuilder topics("varno", "lab");
    const auto all = byObject(bridge::Discovery(topics, "1").forTcu("01-02-03-04", ""));
    // The object name is also the last part of the set topic, so the name Home Assistant shows and
    // the control the bridge looks up have to stay the same word.
    for (const char* button : {"restart", "reboot", "set_clock"})
        EXPECT_EQ(all.at(button).find("command_topic").text(), std::string("varno/lab/01-02-03-04/set/") + button);
    EXPECT_EQ(all.at("restart").find("device_class").text(), "restart");
    for (int g = 1; g <= 16; ++g) {
        const json& n = all.at("fixed_" + std::to_string(g));
        EXPECT_EQ(n.find("command_topic").text(), "varno/lab/01-02-03-04/set/fixed_" + std::to_string(g));
        // Names count from 1 and the list in the settings from 0: fixed_1 reads g[0], fixed_16
        // reads g[15]. A slip by one would show each group the value of its neighbour.
        EXPECT_NE(n.find("value_template").text().find("g[" + std::to_string(g - 1) + "]"), std::string::npos);
        EXPECT_EQ(n.find("max").toInt(), 100);
    }
    EXPECT_EQ(all.at("max_brightness").find("state_topic").text(), "varno/lab/01-02-03-04/settings");
    EXPECT_EQ(all.at("debug").find("state_topic").text(), "varno/lab/01-02-03-04/settings");
}

// The bridge's device uses a single availability_topic, its own, where TCU entities name a list of
// two.
TEST(Discovery, TheBridgesOwnDeviceShowsItsCounters) {
    const bridge::TopicBuilder topics("varno", "lab");
    const auto configs = bridge::Discovery(topics, "9.9").forBridge();
    std::set<std::string> objects;
    for (const auto& d : configs) {
        // byObject is called with one config at a time, just to get the object name out of the
        // topic.
        objects.insert(byObject({d}).begin()->first);
        EXPECT_EQ(d.topic.rfind("homeassistant/sensor/varno_lab_bridge/", 0), 0u) << d.topic;
        EXPECT_EQ(d.config.find("state_topic").text(), "varno/lab/bridge/stats");
        EXPECT_EQ(d.config.find("availability_topic").text(), "varno/lab/bridge/availability");
        EXPECT_EQ(d.config.find("device").find("identifiers").items()[0].text(), "varno_lab_bridge");
        EXPECT_EQ(d.config.find("device").find("sw_version").text(), "9.9");
        // The counters begin at zero again with a new process; total_increasing lets Home
        // Assistant take a drop as a restart and not as a negative amount.
        EXPECT_EQ(d.config.find("state_class").text(), "total_increasing");
    }
    EXPECT_EQ(objects, (std::set<std::string>{"uptime", "commands_answered", "commands_refused", "reconnects"}));
}

// With --ha-units every radio unit is a device behind its TCU with two
// diagnostic sensors read from the TCU's units list.
TEST(Discovery, EachRadioUnitItsSignalAndLastSeen) {
    const bridge::TopicBuilder topics("varno", "lab");
    const bridge::Discovery discovery(topics, "1.2.3");
    client::Unit sensor;
    sensor.address = {12, 134, 0, 7};
    sensor.kind = client::UnitKind::Sensor;
    const auto configs = discovery.forUnit("01-02-03-04", sensor);
    // An ASSERT because configs[0] and configs[1] are indexed further down.
    ASSERT_EQ(configs.size(), 2u);
    const auto byName = byObject(configs);
    ASSERT_EQ(byName.count("unit_12_134_0_7_signal"), 1u);
    ASSERT_EQ(byName.count("unit_12_134_0_7_last_seen"), 1u);
    for (const auto& d : configs) {
        SCOPED_TRACE(d.topic);
        EXPECT_EQ(d.topic.rfind("homeassistant/sensor/varno_lab_01-02-03-04/unit_12_134_0_7_", 0), 0u);
        EXPECT_EQ(bridgetest::discoveryProblems(d.topic, d.config), std::vector<std::string>{});
        // Units have no topic of their own: both sensors read the TCU's units list, and the
        // template picks the entry by its address.
        EXPECT_EQ(d.config.find("state_topic").text(), "varno/lab/01-02-03-04/units");
        EXPECT_EQ(d.config.find("entity_category").text(), "diagnostic");
        EXPECT_NE(d.config.find("value_template").text().find("'12.134.0.7'"), std::string::npos);
        const json& device = d.config.find("device");
        EXPECT_EQ(device.find("identifiers").items()[0].text(), "varno_lab_01-02-03-04_unit_12_134_0_7");
        // The chain of devices runs from the unit through its TCU to the bridge, each naming the
        // next by its identifier.
        EXPECT_EQ(device.find("via_device").text(), "varno_lab_01-02-03-04");
        // The model text comes from the unit's kind, here Sensor.
        EXPECT_EQ(device.find("model").text(), "Brightness sensor");
    }
    const json& signal = byName.at("unit_12_134_0_7_signal");
    EXPECT_EQ(signal.find("device_class").text(), "signal_strength");
    EXPECT_EQ(signal.find("unit_of_measurement").text(), "dBm");
    EXPECT_EQ(signal.find("state_class").text(), "measurement");
    EXPECT_NE(signal.find("value_template").text().find("rssi_dbm"), std::string::npos);
    const json& seen = byName.at("unit_12_134_0_7_last_seen");
    EXPECT_EQ(seen.find("device_class").text(), "timestamp");
    EXPECT_NE(seen.find("value_template").text().find("last_seen"), std::string::npos);
    // What is cleared for the unit is what was announced for it.
    std::set<std::string> announced{configs[0].topic, configs[1].topic};
    // Clearing takes just the address, not the whole unit, so it also works for a unit of which
    // nothing else is known any more.
    const auto cleared = discovery.unitTopicsOf("01-02-03-04", sensor.address);
    EXPECT_EQ(std::set<std::string>(cleared.begin(), cleared.end()), announced);
    // Units and TCU entities never share a unique id.
    for (const auto& d : discovery.forTcu("01-02-03-04", ""))
        for (const auto& u : configs) EXPECT_NE(d.config.find("unique_id").text(), u.config.find("unique_id").text());
}

}  // namespace
