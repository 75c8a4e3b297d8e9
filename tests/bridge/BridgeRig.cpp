/*
 * Builds a bridge test bench: the constructor sets up the simulated TCUs and starts the broker,
 * and startBridge then runs the bridge program against both. Tests follow the bridge through a
 * probe on the broker, whose messages waitState and waitReady search for a TCU's state topic. The
 * TCUs' radio addresses tie it together, since tcuId builds from the same numbers the topics to
 * look for. Waits that run out throw with the bridge's output in the message.
 */
#include "tests/bridge/BridgeRig.h"

#include <cstdio>
#include <stdexcept>

namespace bridgetest {

std::string bridgeProgram() { return std::string(VARNO_BIN_DIR) + "/VarnoBridge"; }

BridgeRig::BridgeRig(int count, BrokerSettings settings) : broker_(std::move(settings)) {
    if (!Broker::installed())
        throw std::runtime_error(std::string(Broker::program()) +
                                 " is missing: scripts/deps.sh installs mosquitto (run ./run-tests as root once)");
    for (int i = 0; i < count; ++i) {
        sim::Simulator& tcu = site_.tcu(site_.add());
        tcu.setClockOffset(std::chrono::seconds(0));
        tcu.setAddress(12, 34 + i);
        tcu.setRadioAddress(1, 2, 3, 4 + i);
    }
    broker_.start();
}

std::string BridgeRig::tcuId(int i) {
    char text[32];
    // Must agree with the setRadioAddress call in the constructor: TCU 0 is 01-02-03-04, and 4 + i
    // has to stay within two digits.
    std::snprintf(text, sizeof text, "01-02-03-%02d", 4 + i);
    return text;
}

// Calling it again builds the new program before the old one is released, and references from
// earlier calls then dangle. Use stopBridge first where the two must not overlap.
WatchedProgram& BridgeRig::startBridge(const std::vector<std::string>& extra, const std::string& broker) {
    std::vector<std::string> args{"--broker",
                                  broker.empty() ? "mqtt://127.0.0.1:" + std::to_string(broker_.port()) : broker,
                                  "--site", "lab"};
    args.insert(args.end(), extra.begin(), extra.end());
    bridge_ = std::make_unique<WatchedProgram>(
        bridgeProgram(), args,
        std::map<std::string, std::string>{{"VARNO_SYSFS_ROOT", site_.root()}, {"VARNO_TIMEOUT_DIVISOR", "10"}});
    return *bridge_;
}

std::unique_ptr<MqttProbe> BridgeRig::probe(bool keepSession, const std::string& clientId) {
    ProbeSettings settings;
    settings.port = broker_.port();
    settings.keepSession = keepSession;
    settings.clientId = clientId;
    auto p = std::make_unique<MqttProbe>(settings);
    if (!p->connect()) throw std::runtime_error("the probe cannot connect to the broker");
    p->subscribe("varno/#");
    return p;
}

jsonx::json BridgeRig::waitState(MqttProbe& probe, int i, const std::string& state, std::size_t from,
                                 std::chrono::milliseconds bound) {
    const std::string topic = BridgeRig::topic(i, "state");
    jsonx::json found;
    const auto r = probe.waitFor(
        [&](const Received& m) {
            // An empty payload carries no JSON, so it is passed over before the parse.
            if (m.topic != topic || m.payload.empty()) return false;
            // The predicate stores each state it parses, so after a successful wait found holds
            // the one that matched.
            found = jsonx::json::parse(m.payload);
            return found.find("state").toText() == state;
        },
        bound, from);
    if (!r) throw std::runtime_error("no state \"" + state + "\" for " + tcuId(i) + "; bridge said:\n" +
                                     (bridge_ ? bridge_->output() : std::string()));
    return found;
}

void BridgeRig::waitReady(MqttProbe& probe) {
    for (int i = 0; i < site_.size(); ++i) {
        const std::string topic = BridgeRig::topic(i, "state");
        // The clock check after the connection is the bridge's last word to the TCU at start.
        const auto r = probe.waitFor(
            [&](const Received& m) {
                if (m.topic != topic || m.payload.empty()) return false;
                const jsonx::json s = jsonx::json::parse(m.payload);
                return s.find("state").toText() == "connected" && s.find("clock_offset_s").kind() != jsonx::json::Null;
            },
            60s);
        if (!r) throw std::runtime_error("TCU " + tcuId(i) + " not ready; bridge said:\n" +
                                         (bridge_ ? bridge_->output() : std::string()));
    }
    // Waiting for idle comes before clearing; otherwise bytes still on their way could land in the
    // emptied record and be taken for the test's own traffic.
    for (int i = 0; i < site_.size(); ++i) {
        site_.tcu(i).waitIdle(5s);
        site_.tcu(i).clearReceived();
    }
}

}  // namespace bridgetest
