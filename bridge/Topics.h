// Names of every MQTT topic the bridge uses, built from the prefix, the site
// and a TCU's id, so that no other part of the bridge spells a topic.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace bridge {

// Why a name cannot be a topic part; nothing when it can. A site or TCU id is
// one topic level: not empty, not starting with '$', no '/', no wildcard
// ('+', '#'), no control character, at most 64 bytes. A prefix may have
// several levels, each like that.
std::optional<std::string> levelProblem(const std::string& level);
std::optional<std::string> prefixProblem(const std::string& prefix);

// "01-02-03-04" for the radio address 1.2.3.4 (two decimal digits each, as
// the TCU writes it); "ch3" for channel 3 while its address is unknown.
std::string tcuIdFromMac(int m0, int m1, int m2, int m3);
std::string tcuIdForChannel(int ch);

class TopicBuilder {
public:
    // Throws std::invalid_argument naming the bad part.
    TopicBuilder(std::string prefix, std::string site);

    const std::string& prefix() const { return prefix_; }
    const std::string& site() const { return site_; }

    std::string availability() const;                 // <prefix>/<site>/bridge/availability
    std::string bridgeMonitor() const;                // <prefix>/<site>/bridge/monitor
    std::string stats() const;                        // <prefix>/<site>/bridge/stats
    std::string tcuList() const;                      // <prefix>/<site>/bridge/tcus
    // Where the bridge sends itself a marker after its start-up
    // subscriptions: it comes back once the retained messages before it have.
    std::string sweepMarker() const;                  // <prefix>/<site>/bridge/sweep
    std::string state(const std::string& tcu) const;  // <prefix>/<site>/<tcu>/state
    std::string tcuAvailability(const std::string& tcu) const;  // .../<tcu>/availability
    std::string settings(const std::string& tcu) const;         // .../<tcu>/settings
    std::string gauges(const std::string& tcu) const;
    std::string units(const std::string& tcu) const;  // .../<tcu>/units
    std::string monitor(const std::string& tcu) const;
    std::string command(const std::string& tcu) const;
    std::string replyRoot(const std::string& tcu) const;                       // .../<tcu>/reply
    std::string reply(const std::string& tcu, const std::string& id) const;     // .../<tcu>/reply/<id>
    std::string progress(const std::string& tcu, const std::string& id) const;  // .../<tcu>/progress/<id>
    std::string control(const std::string& tcu, const std::string& name) const;  // .../<tcu>/set/<name>
    // The subscription that receives every TCU's commands: <prefix>/<site>/+/cmd.
    std::string commandSubscription() const;
    // Every TCU's controls: <prefix>/<site>/+/set/+.
    std::string controlSubscription() const;
    // <prefix>/<site>/+/<leaf>: the retained topics of every TCU there was.
    std::string everyTcu(const std::string& leaf) const;
    // The TCU id of a command topic, or nothing when topic is no command topic of this site.
    std::optional<std::string> tcuOfCommand(const std::string& topic) const;
    // The TCU id and control name of a control topic.
    std::optional<std::pair<std::string, std::string>> controlOf(const std::string& topic) const;
    // The TCU id of <prefix>/<site>/<tcu>/<leaf>, or nothing.
    std::optional<std::string> tcuOf(const std::string& topic, const std::string& leaf) const;

    // Home Assistant discovery: homeassistant/<component>/<node>/<object>/config,
    // with node "varno_<site>_<tcu>" made of characters discovery accepts.
    std::string discovery(const std::string& component, const std::string& tcu, const std::string& object) const;
    std::string discoveryNode(const std::string& tcu) const;
    // The bridge's own device: node "varno_<site>_bridge".
    std::string bridgeNode() const;
    std::string bridgeDiscovery(const std::string& component, const std::string& object) const;

    // The MQTT client id of this bridge: one per prefix and site, so that the
    // broker keeps its session (and the commands queued for it) across reconnects.
    std::string clientId() const;

private:
    std::string base(const std::string& tcu) const;

    std::string prefix_;
    std::string site_;
};

}  // namespace bridge
