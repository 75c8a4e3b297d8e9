// Home Assistant discovery: the retained configs that make a TCU (sensors
// and controls) and the bridge itself (its counters) appear in such a front
// end without set-up. One home for every entity the bridge announces, so
// that what is published and what is cleared again never differ.
#pragma once

#include <string>
#include <vector>

#include "bridge/Topics.h"
#include "client/UnitTable.h"
#include "json/jsonx.h"

namespace bridge {

struct DiscoveryConfig {
    std::string topic;
    jsonx::json config;
};

class Discovery {
public:
    // version: the software version the devices and the origin name.
    Discovery(const TopicBuilder& topics, std::string version);

    // Every entity of TCU tcu (its id as in the topics); serial is its port's
    // USB serial number (empty: unknown).
    std::vector<DiscoveryConfig> forTcu(const std::string& tcu, const std::string& serial) const;
    // The config topics of tcu, to clear when it is gone or its id changed.
    std::vector<std::string> topicsOf(const std::string& tcu) const;
    // The bridge's own device with its counters (from bridge/stats).
    std::vector<DiscoveryConfig> forBridge() const;
    // One radio unit that TCU tcu hears (--ha-units), a device of its own
    // behind the TCU's: its signal strength and when it was last seen, both
    // diagnostic, read from the TCU's units topic.
    std::vector<DiscoveryConfig> forUnit(const std::string& tcu, const client::Unit& unit) const;
    // Its config topics, to clear when it leaves the table or its TCU goes.
    std::vector<std::string> unitTopicsOf(const std::string& tcu, const client::UnitAddress& address) const;

private:
    jsonx::json origin() const;
    jsonx::json availability(const std::string& tcu) const;
    jsonx::json bridgeDevice() const;

    const TopicBuilder& topics_;
    std::string version_;
};

}  // namespace bridge
