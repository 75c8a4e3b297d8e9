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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "bench/driver/Installation.h"
#include "harness/DriverProcess.h"

extern char** environ;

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
    std::vector<std::string> entries;
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env) merged[k] = v;
    for (const auto& [k, v] : merged) entries.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : entries) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = VARNO_CLI_PATH, rtc = "rtc", get = "get";
    char* argv[] = {program.data(), rtc.data(), get.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    const double ms = Ms(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("varno rtc get failed");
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
        if (message->find("\"id\":\"bench\"") != std::string::npos && message->find("\"result\"") != std::string::npos) break;
        if (message->find("\"exception\"") != std::string::npos && message->find("\"id\":\"bench\"") != std::string::npos)
            throw std::runtime_error("getRTC failed: " + *message);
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
