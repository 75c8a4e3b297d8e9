// cli_overhead_ms: the wall time of `varno rtc get` against one simulated
// TCU minus the driver's own part of it, measured in the same run by a
// minimal host that starts the driver, waits for "init_done", runs one
// getRTC exchange, quits it and reaps it. Prints "name value" lines.
//
// Usage: bench_cli [--runs N]   N pairs of runs (default 15), each figure their median
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/driver/Installation.h"
#include "client/ChildProcess.h"
#include "client/Protocol.h"
#include "harness/DriverProcess.h"
#include "harness/TestChild.h"

namespace {

using harness::Clock;
using Ms = std::chrono::duration<double, std::milli>;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// varno rtc get, from the spawn to the reaping of its exit.
double varnoRtcGet(const std::map<std::string, std::string>& env) {
    client::ChildOptions options;
    options.program = VARNO_CLI_PATH;
    options.args = harness::ownDriver({"rtc", "get"});
    options.env = env;
    options.in = options.out = options.err = client::ChildStream::Null;
    const auto start = Clock::now();
    client::ChildProcess varno(harness::testChild(options));
    const std::optional<int> code = varno.waitExit(start + std::chrono::seconds(60));
    const double ms = Ms(Clock::now() - start).count();
    if (code != 0) throw std::runtime_error("varno rtc get failed");
    return ms;
}

// The same driver work done by a minimal host.
double driverRtcGet(const std::map<std::string, std::string>& env) {
    const auto start = Clock::now();
    harness::DriverProcess driver(VARNO_DRIVER_PATH, env);
    driver.waitForEvent("init_done", std::chrono::seconds(30));
    driver.send(R"({"cmd":"getRTC","id":"bench","ch":0})");
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        const auto message = driver.nextText(deadline);
        if (!message) throw std::runtime_error("no getRTC response: " + driver.stderrText());
        const jsonx::json m = jsonx::json::parse(*message);
        if (m.find("id").toText() != "bench") continue;
        const client::MessageKind kind = client::kindOf(m);
        if (kind == client::MessageKind::Response) break;
        if (kind == client::MessageKind::Exception) throw std::runtime_error("getRTC failed: " + *message);
    }
    if (!driver.quit(std::chrono::seconds(10))) throw std::runtime_error("the driver did not quit");
    return Ms(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(3, std::atoi(argv[++i]));
        else {
            std::cerr << "usage: bench_cli [--runs N]\n";
            return 2;
        }
    }
    try {
        bench::Installation installation(1);
        const auto env = installation.environment();
        varnoRtcGet(env);  // warm the caches of both paths once
        driverRtcGet(env);
        std::vector<double> cli, driver;
        // Interleaved, so that a busy moment of the machine hits both.
        for (int i = 0; i < runs; ++i) {
            cli.push_back(varnoRtcGet(env));
            driver.push_back(driverRtcGet(env));
        }
        const double c = median(cli), d = median(driver);
        std::printf("cli_rtc_get_ms %.3f\n", c);
        std::printf("cli_driver_rtc_get_ms %.3f\n", d);
        std::printf("cli_overhead_ms %.3f\n", c - d);
    } catch (const std::exception& e) {
        std::cerr << "bench_cli: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
