// The driver against simulated TCUs on paced lines, each dialogue measured
// against its wire time (WireModel.h): scenery transfers, the clock
// exchange, sixteen busy channels with radio frames, and a soak. Each call
// is one run; the caller repeats runs and takes medians.
#pragma once

#include <chrono>
#include <string>

#include "bench/driver/Benchmarks.h"
#include "bench/driver/LoadBenchmarks.h"
#include "sim/Wire.h"

namespace bench {

struct WireRunSettings {
    Settings driver;                               // the driver to run, exchanges per run
    sim::WireSettings line = sim::WireSettings::at();
    int framesPerSecond = 10;                      // on the busy and soaking channels
};

// One transfer, from writing the command to reading its answer, and the
// least the line allows for it.
struct TransferRun {
    double measuredS = 0;
    double limitS = 0;
    double floorS = 0;    // the same by a minimal client on a line paced alike (uploads in mode R)
};

// SceneryUpload of entries entries to a TCU in mode R (rm) or D, runs times
// on one driver; the TCU must end up holding each table. In mode R a
// minimal client uploads the same tables first, for reference.
std::vector<TransferRun> runUploadOnWire(const WireRunSettings& s, int entries, bool rm, int runs);
// SceneryDownload of a table of entries entries, runs times.
std::vector<TransferRun> runDownloadOnWire(const WireRunSettings& s, int entries, int runs);

struct ExchangeOnWire {
    double p99Ms = 0;       // getRTC one at a time through the driver
    double floorP99Ms = 0;  // the same dialogue by a minimal client on a line paced alike
    double limitMs = 0;     // its wire time
};
ExchangeOnWire runExchangeOnWire(const WireRunSettings& s);

// getRTC per second with one channel kept busy, and summed over channels
// kept busy at once, every TCU sending its radio frames meanwhile.
ScalingRun runScalingOnWire(const WireRunSettings& s, int channels);

// tcus paced TCUs with frames (half in mode R, half in D), every channel
// given its next command as soon as the last one is answered, for the
// duration: reading commands, downloads and uploads, each answer checked.
struct SoakRun {
    long commands = 0;    // sent
    long failed = 0;      // answered with an exception, or a wrong result
    long lost = 0;        // never answered (or answered twice)
};
SoakRun runSoakOnWire(const WireRunSettings& s, int tcus, std::chrono::seconds duration);

}  // namespace bench
