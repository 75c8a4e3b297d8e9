// What a Home Assistant discovery config of each entity kind must carry, as
// the unit test of the configs and the end-to-end test on the broker both
// check it: the keys, and what some of them must hold.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "json/jsonx.h"

namespace bridgetest {

// The component of a config topic: homeassistant/<component>/<node>/<object>/config.
inline std::string componentOf(const std::string& topic) {
    const std::size_t a = topic.find('/');
    const std::size_t b = topic.find('/', a + 1);
    return topic.substr(a + 1, b - a - 1);
}

// The problems of config c of a TCU's entity (empty: none).
inline std::vector<std::string> discoveryProblems(const std::string& topic, const jsonx::json& c) {
    static const std::map<std::string, std::vector<std::string>> required{
        {"sensor", {"name", "unique_id", "state_topic", "value_template", "availability", "availability_mode", "device",
                    "origin"}},
        {"button", {"name", "unique_id", "command_topic", "payload_press", "availability", "availability_mode", "device",
                    "origin", "entity_category"}},
        {"number", {"name", "unique_id", "command_topic", "state_topic", "value_template", "min", "max", "step",
                    "unit_of_measurement", "availability", "availability_mode", "device", "origin", "entity_category"}},
        {"switch", {"name", "unique_id", "command_topic", "state_topic", "value_template", "payload_on", "payload_off",
                    "state_on", "state_off", "availability", "availability_mode", "device", "origin",
                    "entity_category"}},
    };
    static const std::vector<std::string> deviceKeys{"identifiers", "name", "manufacturer", "model", "sw_version",
                                                     "via_device"};
    std::vector<std::string> problems;
    const std::string component = componentOf(topic);
    auto keys = required.find(component);
    if (keys == required.end()) return {"unknown component " + component};
    for (const std::string& key : keys->second)
        if (c.find(key).kind() == jsonx::json::Undefined) problems.push_back("no \"" + key + "\"");
    if (c.find("availability_mode").toText() != "all") problems.push_back("availability_mode is not all");
    if (c.find("availability").items().size() != 2) problems.push_back("not two availability topics");
    for (const std::string& key : deviceKeys)
        if (c.find("device").find(key).kind() == jsonx::json::Undefined) problems.push_back("no device." + key);
    for (const char* key : {"name", "sw_version"})
        if (c.find("origin").find(key).kind() == jsonx::json::Undefined) problems.push_back(std::string("no origin.") + key);
    if (c.find("device_class").toText() == "enum" && c.find("options").items().empty())
        problems.push_back("an enum without options");
    return problems;
}

}  // namespace bridgetest
