// bench_bridge: a fleet of ten VarnoBridge processes, four simulated TCUs
// each, into one local mosquitto; getRTC commands sent through the broker
// one at a time (reply latency) and forty at a time (throughput), and the
// same command straight through the driver as the reference. Prints
// "name value" lines for bench/run.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/driver/Percentiles.h"
#include "bench/driver/ProcStats.h"
#include "client/DriverClient.h"
#include "harness/Broker.h"
#include "harness/ChildProcess.h"
#include "harness/MqttProbe.h"
#include "json/jsonx.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"
#include "client/Protocol.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kBridges = 10;
constexpr int kTcusPerBridge = 4;

struct Site {
    std::string name;
    sim::FakeSysfs sysfs;
    std::vector<std::unique_ptr<sim::Simulator>> tcus;
    std::unique_ptr<harness::ChildProcess> bridge;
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

int run(int latencyCommands, int fleetCommands) {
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
        site->bridge = std::make_unique<harness::ChildProcess>(
            std::string(VARNO_BIN_DIR) + "/VarnoBridge",
            std::vector<std::string>{"--broker", "mqtt://127.0.0.1:" + std::to_string(broker.port()), "--site", site->name},
            std::map<std::string, std::string>{{"VARNO_SYSFS_ROOT", site->sysfs.root()}});
        sites.push_back(std::move(site));
    }

    // Ready: every TCU connected and its clock read by its bridge.
    std::map<std::string, bool> ready;
    const auto allReady = probe.waitFor(
        [&](const harness::Received& m) {
            if (m.topic.size() < 6 || m.topic.compare(m.topic.size() - 6, 6, "/state") != 0 || m.payload.empty()) return false;
            const jsonx::json s = jsonx::json::parse(m.payload);
            if (s.find("state").toText() == "connected" && s.find("clock_offset_s").kind() != jsonx::json::Null)
                ready[m.topic] = true;
            return ready.size() == static_cast<std::size_t>(kBridges * kTcusPerBridge);
        },
        120s);
    if (!allReady) throw std::runtime_error("the fleet did not come up: " + std::to_string(ready.size()) + " TCUs ready");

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
    for (auto& site : sites) site->bridge->signal(SIGTERM);
    for (auto& site : sites) site->bridge->waitExit(30s);

    const std::vector<double> reference = driverRoundTrips(latencyCommands);
    std::cout << "fleet_commands_per_s " << (answered / seconds) << "\n";
    std::cout << "fleet_lost " << (sent - answered) << "\n";
    std::cout << "fleet_reply_p50_ms " << bench::median(latency) << "\n";
    std::cout << "fleet_reply_p99_ms " << bench::percentile(latency, 99) << "\n";
    std::cout << "fleet_reference_p99_ms " << bench::percentile(reference, 99) << "\n";
    std::cout << "fleet_overhead_p99_ms " << bench::percentile(latency, 99) - bench::percentile(reference, 99) << "\n";
    std::cout << "bridge_rss_mb " << rss << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int latencyCommands = 400, fleetCommands = 4000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            latencyCommands = 100;
            fleetCommands = 800;
        } else {
            std::cerr << "usage: bench_bridge [--quick]\n";
            return 2;
        }
    }
    try {
        return run(latencyCommands, fleetCommands);
    } catch (const std::exception& e) {
        std::cerr << "bench_bridge: " << e.what() << "\n";
        return 1;
    }
}
