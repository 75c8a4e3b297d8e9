// Simulated TCUs, a real mosquitto and the real VarnoBridge (with its real
// VarnoTCU) between them, plus a probe client that watches the broker.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "harness/Broker.h"
#include "harness/WatchedProgram.h"
#include "harness/MqttProbe.h"
#include "json/jsonx.h"
#include "sim/Simulator.h"
#include "sim/Site.h"

namespace bridgetest {

using harness::Broker;
using harness::BrokerSettings;
using harness::WatchedProgram;
using harness::MqttProbe;
using harness::ProbeSettings;
using harness::Received;
using harness::TempDir;
using harness::runProgram;

using namespace std::chrono_literals;

std::string bridgeProgram();

class BridgeRig {
public:
    // count simulated TCUs with radio addresses 01-02-03-04, 01-02-03-05, ...
    explicit BridgeRig(int count, BrokerSettings settings = {});

    Broker& broker() { return broker_; }
    sim::Simulator& tcu(int i) { return site_.tcu(i); }
    // Where the TCUs are plugged in: unplug(i) and plug(i) while the bridge runs.
    sim::Site& site() { return site_; }
    static std::string tcuId(int i);
    static std::string topic(int i, const std::string& leaf) { return "varno/lab/" + tcuId(i) + "/" + leaf; }

    // Starts VarnoBridge against the plain listener (extra options after the
    // usual ones; broker replaces the broker address when not empty).
    WatchedProgram& startBridge(const std::vector<std::string>& extra = {}, const std::string& broker = {});
    WatchedProgram& bridge() { return *bridge_; }
    void stopBridge() { bridge_.reset(); }

    // A probe subscribed to varno/# (persistent session when keepSession).
    std::unique_ptr<MqttProbe> probe(bool keepSession = false, const std::string& clientId = {});
    // Waits on probe for the state of TCU i whose "state" is state, among
    // the messages from position from on.
    jsonx::json waitState(MqttProbe& probe, int i, const std::string& state, std::size_t from = 0,
                          std::chrono::milliseconds bound = 60s);
    // Waits until every TCU is connected and its clock checked, then
    // forgets what the TCUs received so far.
    void waitReady(MqttProbe& probe);

private:
    sim::Site site_;
    Broker broker_;
    std::unique_ptr<WatchedProgram> bridge_;
};

}  // namespace bridgetest
