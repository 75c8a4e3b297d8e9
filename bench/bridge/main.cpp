// bench_bridge: a fleet of ten VarnoBridge processes, four simulated TCUs
// each, into one local mosquitto in its default configuration; getRTC
// commands sent through the broker one at a time (reply latency), forty at a
// time (throughput) and ten thousand at once to one TCU (the burst), and the
// same command straight through the driver as the reference; then one bridge
// with ten idle TCUs that send radio frames, whose retained writes are
// counted. Prints "name value" lines for bench/run.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/driver/Percentiles.h"
#include "bench/driver/ProcStats.h"
#include "client/DriverClient.h"
#include "harness/Broker.h"
#include "harness/WatchedProgram.h"
#include "harness/MqttProbe.h"
#include "harness/TestChild.h"
#include "json/jsonx.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"
#include "client/Protocol.h"

#include <mqtt_protocol.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kBridges = 10;
constexpr int kTcusPerBridge = 4;

struct Site {
    std::string name;
    sim::FakeSysfs sysfs;
    std::vector<std::unique_ptr<sim::Simulator>> tcus;
    std::unique_ptr<harness::WatchedProgram> bridge;
};

std::string tcuId(int k) {
    char text[32];
    std::snprintf(text, sizeof text, "01-02-03-%02d", 4 + k);
    return text;
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool isFinalReply(const harness::Received& m) {
    if (m.topic.find("/reply/") == std::string::npos || m.payload.empty()) return false;
    return client::kindOf(jsonx::json::parse(m.payload)) != client::MessageKind::Progress;
}

std::unique_ptr<sim::Simulator> makeTcu(int k) {
    auto tcu = std::make_unique<sim::Simulator>();
    tcu->setClockOffset(std::chrono::seconds(0));
    tcu->setAddress(12, 34 + k);
    tcu->setRadioAddress(1, 2, 3, 4 + k);
    return tcu;
}

// getRTC straight through the driver, one at a time: the reference.
std::vector<double> driverRoundTrips(int count) {
    sim::FakeSysfs sysfs;
    auto tcu = makeTcu(0);
    sysfs.addCp210x("ttyUSB0", tcu->portName());
    ::setenv("VARNO_SYSFS_ROOT", sysfs.root().c_str(), 1);
    client::DriverOptions options;
    options.program = std::string(VARNO_BIN_DIR) + "/VarnoTCU";
    client::DriverClient driver(options);
    ::unsetenv("VARNO_SYSFS_ROOT");
    client::Observer quiet;
    driver.waitReady(quiet);
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        jsonx::json command = jsonx::json::make(jsonx::json::Object);
        command.member("cmd") = "getRTC";
        command.member("ch") = 0;
        const auto start = Clock::now();
        driver.call(command, quiet);
        samples.push_back(millisSince(start));
    }
    driver.quit();
    return samples;
}

std::unique_ptr<harness::WatchedProgram> startBridge(const harness::Broker& broker, const std::string& site,
                                                   const sim::FakeSysfs& sysfs) {
    return std::make_unique<harness::WatchedProgram>(
        std::string(VARNO_BIN_DIR) + "/VarnoBridge",
        harness::ownDriver({"--broker", "mqtt://127.0.0.1:" + std::to_string(broker.port()), "--site", site}),
        std::map<std::string, std::string>{{"VARNO_SYSFS_ROOT", sysfs.root()}});
}

// Waits until count TCUs' states say connected with their clock read.
bool waitFleetReady(harness::MqttProbe& probe, std::size_t count, std::size_t from = 0) {
    std::set<std::string> ready;
    return probe
        .waitFor(
            [&](const harness::Received& m) {
                if (m.topic.size() < 6 || m.topic.compare(m.topic.size() - 6, 6, "/state") != 0 || m.payload.empty())
                    return false;
                const jsonx::json s = jsonx::json::parse(m.payload);
                if (s.find("state").toText() == "connected" && s.find("clock_offset_s").kind() != jsonx::json::Null)
                    ready.insert(m.topic);
                return ready.size() == count;
            },
            120s, from)
        .has_value();
}

// Each of count TCUs has been announced to Home Assistant whole: its debug
// switch is the last of its configs to go out. A TCU's discovery goes out
// once the bridge has read its address, which may be after its state says
// "connected".
bool waitFleetAnnounced(harness::MqttProbe& probe, std::size_t count) {
    std::set<std::string> announced;
    const std::string suffix = "/debug/config";
    return probe
        .waitFor(
            [&](const harness::Received& m) {
                if (m.payload.empty() || m.topic.rfind("homeassistant/switch/", 0) != 0 ||
                    m.topic.size() < suffix.size() ||
                    m.topic.compare(m.topic.size() - suffix.size(), suffix.size(), suffix) != 0)
                    return false;
                announced.insert(m.topic);
                return announced.size() == count;
            },
            120s, 0)
        .has_value();
}

// commands getRTC to one TCU as fast as the broker takes them: the share
// that got exactly one answer (a result, or "Command queue full").
double burstAnsweredRatio(const harness::Broker& broker, const std::string& base, int commands) {
    harness::ProbeSettings settings;
    settings.port = broker.port();
    settings.receiveMaximum = 65535;
    harness::MqttProbe client(settings);
    if (!client.connect()) throw std::runtime_error("cannot connect to the broker");
    client.subscribe(base + "/reply/+");
    std::map<std::string, int> answers;
    int sent = 0;
    std::size_t seen = 0;
    const auto deadline = Clock::now() + 120s;
    while (Clock::now() < deadline && (sent < commands || answers.size() < static_cast<std::size_t>(commands))) {
        while (sent < commands && client.unacknowledged() < 100)
            client.publish(base + "/cmd", R"({"cmd":"getRTC","id":"burst)" + std::to_string(sent++) + "\"}");
        client.waitFor([](const harness::Received&) { return false; }, 5ms, client.mark());
        for (; seen < client.received().size(); ++seen) ++answers[client.received()[seen].topic];
        // Once all are out, a second with nothing new ends the wait.
        if (sent == commands && !client.waitFor([](const harness::Received&) { return true; }, 1s, client.mark())) break;
    }
    for (; seen < client.received().size(); ++seen) ++answers[client.received()[seen].topic];
    std::size_t once = 0;
    for (const auto& [topic, n] : answers) once += n == 1 ? 1 : 0;
    return static_cast<double>(once) / commands;
}

struct IdleWrites {
    double retainedPerS = 0;  // state, availability, settings, discovery, the TCU list
    double unitsPerS = 0;     // the TCUs' units lists, which follow their units' signals
};

// Ten TCUs that send radio frames and get no commands: retained messages the
// broker receives per second over the window. The units lists count apart:
// like the gauges they carry measurements, each at most once every 10 s
// while its units' signal strengths wander, as the simulator's do.
IdleWrites idleRetainedWritesPerSecond(const harness::Broker& broker, std::chrono::seconds window) {
    constexpr int kIdleTcus = 10;
    sim::FakeSysfs sysfs;
    std::vector<std::unique_ptr<sim::Simulator>> tcus;
    for (int k = 0; k < kIdleTcus; ++k) {
        tcus.push_back(makeTcu(k));
        tcus.back()->emitFrames(true);
        sysfs.addCp210x("ttyUSB" + std::to_string(k), tcus.back()->portName());
    }
    harness::ProbeSettings settings;
    settings.port = broker.port();
    harness::MqttProbe watch(settings);
    if (!watch.connect()) throw std::runtime_error("cannot connect to the broker");
    // Live messages keep their retain flag, so that writes of retained topics show.
    watch.subscribe("varno/idle/#", 1, MQTT_SUB_OPT_RETAIN_AS_PUBLISHED);
    watch.subscribe("homeassistant/#", 1, MQTT_SUB_OPT_RETAIN_AS_PUBLISHED);
    auto bridge = startBridge(broker, "idle", sysfs);
    if (!waitFleetReady(watch, kIdleTcus)) throw std::runtime_error("the idle TCUs did not come up");
    // The window measures a bridge at rest, not the end of its start-up.
    if (!waitFleetAnnounced(watch, kIdleTcus)) throw std::runtime_error("the idle TCUs were not all announced");
    watch.settle();
    const std::size_t from = watch.mark();
    const auto start = Clock::now();
    watch.waitFor([](const harness::Received&) { return false; }, window, from);
    const double seconds = millisSince(start) / 1000.0;
    std::size_t retained = 0;
    std::size_t units = 0;
    const std::string unitsLeaf = "/units";
    for (std::size_t k = from; k < watch.received().size(); ++k) {
        const harness::Received& m = watch.received()[k];
        if (!m.retained) continue;
        const bool unitsList = m.topic.size() > unitsLeaf.size() &&
                               m.topic.compare(m.topic.size() - unitsLeaf.size(), unitsLeaf.size(), unitsLeaf) == 0;
        ++(unitsList ? units : retained);
    }
    bridge->signal(SIGTERM);
    bridge->waitExit(30s);
    return IdleWrites{retained / seconds, units / seconds};
}

int run(int latencyCommands, int fleetCommands, int burstCommands, std::chrono::seconds idleWindow) {
    if (!harness::Broker::installed()) throw std::runtime_error("mosquitto is not installed (scripts/deps.sh)");
    harness::BrokerSettings settings;
    settings.persistence = false;
    harness::Broker broker(settings);
    broker.start();

    harness::ProbeSettings probeSettings;
    probeSettings.port = broker.port();
    harness::MqttProbe probe(probeSettings);
    if (!probe.connect()) throw std::runtime_error("cannot connect to the broker");
    probe.subscribe("varno/+/+/state");
    probe.subscribe("varno/+/+/reply/#");

    std::vector<std::unique_ptr<Site>> sites;
    for (int b = 0; b < kBridges; ++b) {
        auto site = std::make_unique<Site>();
        site->name = "s" + std::to_string(b);
        for (int k = 0; k < kTcusPerBridge; ++k) {
            site->tcus.push_back(makeTcu(k));
            site->sysfs.addCp210x("ttyUSB" + std::to_string(k), site->tcus.back()->portName());
        }
        site->bridge = startBridge(broker, site->name, site->sysfs);
        sites.push_back(std::move(site));
    }

    // Ready: every TCU connected and its clock read by its bridge.
    if (!waitFleetReady(probe, static_cast<std::size_t>(kBridges * kTcusPerBridge)))
        throw std::runtime_error("the fleet did not come up");

    const auto cmdTopic = [&](int n) {
        return "varno/" + sites[static_cast<std::size_t>(n / kTcusPerBridge)]->name + "/" + tcuId(n % kTcusPerBridge);
    };
    const int fleet = kBridges * kTcusPerBridge;

    // Latency: one command at a time, round the fleet.
    std::vector<double> latency;
    for (int i = 0; i < latencyCommands; ++i) {
        const std::string base = cmdTopic(i % fleet);
        const std::string id = "l" + std::to_string(i);
        const std::size_t from = probe.mark();
        const auto start = Clock::now();
        probe.publish(base + "/cmd", R"({"cmd":"getRTC","id":")" + id + "\"}");
        const std::string replyTopic = base + "/reply/" + id;
        if (!probe.waitFor([&](const harness::Received& m) { return m.topic == replyTopic && isFinalReply(m); }, 20s, from))
            throw std::runtime_error("no reply for " + replyTopic);
        latency.push_back(millisSince(start));
    }

    // Throughput: one command in flight per TCU, fleetCommands in all.
    int sent = 0, answered = 0;
    std::map<std::string, int> baseOfTopic;
    const auto sendNext = [&](int n) {
        if (sent >= fleetCommands) return;
        probe.publish(cmdTopic(n) + "/cmd", R"({"cmd":"getRTC","id":"t)" + std::to_string(sent) + "\"}");
        ++sent;
    };
    std::map<std::string, int> tcuOfPrefix;
    for (int n = 0; n < fleet; ++n) tcuOfPrefix[cmdTopic(n) + "/reply/"] = n;
    const std::size_t from = probe.mark();
    const auto start = Clock::now();
    for (int n = 0; n < fleet; ++n) sendNext(n);
    probe.waitFor(
        [&](const harness::Received& m) {
            if (!isFinalReply(m) || m.topic.find("/reply/t") == std::string::npos) return false;
            ++answered;
            const std::string prefix = m.topic.substr(0, m.topic.find("/reply/") + 7);
            sendNext(tcuOfPrefix[prefix]);
            return answered >= fleetCommands;
        },
        120s, from);
    const double seconds = millisSince(start) / 1000.0;

    double rss = 0;
    for (const auto& site : sites) rss = std::max(rss, bench::peakResidentMiB(site->bridge->pid()));
    // The burst, after the memory figure: its thousand open commands are no steady state.
    const double burst = burstAnsweredRatio(broker, cmdTopic(0), burstCommands);
    for (auto& site : sites) site->bridge->signal(SIGTERM);
    for (auto& site : sites) site->bridge->waitExit(30s);
    const IdleWrites idle = idleRetainedWritesPerSecond(broker, idleWindow);

    const std::vector<double> reference = driverRoundTrips(latencyCommands);
    std::cout << "fleet_commands_per_s " << (answered / seconds) << "\n";
    std::cout << "fleet_lost " << (sent - answered) << "\n";
    std::cout << "fleet_reply_p50_ms " << bench::median(latency) << "\n";
    std::cout << "fleet_reply_p99_ms " << bench::percentile(latency, 99) << "\n";
    std::cout << "fleet_reference_p99_ms " << bench::percentile(reference, 99) << "\n";
    std::cout << "fleet_overhead_p99_ms " << bench::percentile(latency, 99) - bench::percentile(reference, 99) << "\n";
    std::cout << "bridge_rss_mb " << rss << "\n";
    std::cout << "fleet_burst_answered_ratio " << burst << "\n";
    std::cout << "bridge_retained_writes_per_s_idle " << idle.retainedPerS << "\n";
    std::cout << "bridge_units_writes_per_s_idle " << idle.unitsPerS << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int latencyCommands = 400, fleetCommands = 4000, burstCommands = 10000;
    std::chrono::seconds idleWindow{30};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            latencyCommands = 100;
            fleetCommands = 800;
            burstCommands = 2000;
            idleWindow = std::chrono::seconds(5);
        } else {
            std::cerr << "usage: bench_bridge [--quick]\n";
            return 2;
        }
    }
    try {
        return run(latencyCommands, fleetCommands, burstCommands, idleWindow);
    } catch (const std::exception& e) {
        std::cerr << "bench_bridge: " << e.what() << "\n";
        return 1;
    }
}
