// The driver benchmarks. Each call is one run and gives its raw figures;
// the caller repeats runs and takes medians.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "harness/DriverProcess.h"

namespace bench {

struct Settings {
    std::string driver;       // path of VarnoTCU
    int commands = 500;       // timed getRTC exchanges per run
    int warmup = 20;          // untimed exchanges before them
    double idleSeconds = 30;  // idle window
    std::size_t longCommandBytes = 100u << 20;  // the command without 0x02 of runLongCommand
};

struct ExchangeRun {
    double p50Ms = 0, p99Ms = 0;            // through the driver
    double floorP50Ms = 0, floorP99Ms = 0;  // the minimal client, same device
};

using harness::Clock;
using harness::DriverProcess;

// Shared steps of the runs. Reads until every channel is initialised.
void awaitInitialised(DriverProcess& driver, int tcus);
// One getRTC on the channel, from writing the command to reading its
// response, in milliseconds; throws on an exception or no answer.
double exchangeThroughDriver(DriverProcess& driver, int n, int channel = 0);

// One simulated TCU: first the minimal client, then the driver, on the same
// pseudo-terminal.
ExchangeRun runExchange(const Settings& s);

// Milliseconds from starting the driver to "init_done" with tcus simulated
// TCUs, minus the waits that the link prescribes.
double runStartup(const Settings& s, int tcus);

struct IdleRun {
    double cpuPercent = 0;       // of one core
    double liveThreadCpuPercent = 0;  // the same to the nanosecond, from the threads' schedstat
    double maxWakeupsPerS = 0;   // the most wakeful thread
    std::string wakefulThread;   // its name
    double rssMiB = 0;           // at the end of the window
    long messages = 0;           // written by the driver during the window
};

// runs drivers at once, each with four initialised simulated TCUs and no
// commands, watched over the same window.
std::vector<IdleRun> runIdle(const Settings& s, int runs);

// The driver's peak resident memory in MiB (VmHWM) with one initialised
// simulated TCU, after the host wrote a command of s.longCommandBytes without
// 0x02, then its 0x02 and a getRTC that must still be answered.
double runLongCommand(const Settings& s);

}  // namespace bench
