// bench_upload: how many scenery entries per second the real VarnoTCU
// uploads to a TCU that answers at once, on a channel with the "rm" flag set
// (each "ACK" sends the next line without a pause). Measured from writing the
// command to reading its response; the figure is the median of several runs.
//
// Usage: bench_upload [--runs N] [--entries N]
// Prints "upload_entries_per_s <value>" on standard output; exits non-zero
// when an upload does not end with "result" 0 or the TCU does not hold
// exactly the entries sent.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/upload/SceneryTable.h"
#include "harness/DriverProcess.h"
#include "json/jsonx.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"
#include "client/Protocol.h"

namespace {

using harness::Clock;
using harness::DriverProcess;

struct Options {
    int runs = 5;
    int entries = 1000;
};

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> int {
            if (i + 1 >= argc)
                throw std::runtime_error(arg + " needs a value");
            const int v = std::atoi(argv[++i]);
            if (v <= 0)
                throw std::runtime_error(arg + " needs a positive number");
            return v;
        };
        if (arg == "--runs")
            o.runs = value();
        else if (arg == "--entries")
            o.entries = value();
        else
            throw std::runtime_error("unknown argument " + arg);
    }
    return o;
}

// Reads messages until pred holds for one; throws after the bound.
template <class Pred>
jsonx::json waitFor(DriverProcess& driver, Pred pred, std::chrono::seconds bound, const char* what) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        auto text = driver.nextText(deadline);
        if (!text)
            throw std::runtime_error(std::string("no ") + what + " from the driver in time");
        jsonx::json m = jsonx::json::parse(*text);
        if (pred(m))
            return m;
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int run(const Options& options) {
    sim::Simulator tcu;
    tcu.setMode('R');
    tcu.setClockOffset(std::chrono::seconds(0));
    sim::FakeSysfs sysfs;
    sysfs.addCp210x("ttyUSB0", tcu.portName());
    DriverProcess driver(VARNO_DRIVER_PATH, {{"VARNO_SYSFS_ROOT", sysfs.root()}});

    const jsonx::json indication = waitFor(
        driver, [](const jsonx::json& m) { return m.find("info").find("event").text() == "connect_indication"; },
        std::chrono::seconds(60), "connect_indication");
    if (!indication.find("info").find("data").find("rm").toBool())
        throw std::runtime_error("the channel came up without the rm flag");
    waitFor(driver, [](const jsonx::json& m) { return m.find("info").find("event").text() == "init_done"; },
            std::chrono::seconds(60), "init_done");

    std::vector<double> rates;
    for (int r = 0; r < options.runs; ++r) {
        const auto entries = bench::sceneryTable(options.entries, r);
        const std::string id = "upload" + std::to_string(r);
        const std::string command = bench::sceneryUploadCommand(entries, id);
        tcu.clearReceived();

        const auto start = Clock::now();
        driver.send(command);
        const jsonx::json answer = waitFor(
            driver,
            [&](const jsonx::json& m) {
                const client::MessageKind kind = client::kindOf(m);
                return m.find("id").text() == id &&
                       (kind == client::MessageKind::Response || kind == client::MessageKind::Exception);
            },
            std::chrono::seconds(120), "upload response");
        const auto stop = Clock::now();

        if (client::kindOf(answer) == client::MessageKind::Exception)
            throw std::runtime_error("upload failed: " + answer.find("exception").toText());
        if (answer.find("result").kind() == jsonx::json::Undefined || answer.find("result").toInt() != 0)
            throw std::runtime_error("upload answered " + answer.dump());
        // With "rm" set the job ends once ">" has left; the TCU stores the
        // table when it reads it.
        if (!tcu.waitReceived(">", std::chrono::seconds(10)))
            throw std::runtime_error("the TCU never got the closing \">\"");
        if (tcu.scenery() != entries)
            throw std::runtime_error("the TCU does not hold the entries uploaded (" +
                                     std::to_string(tcu.scenery().size()) + " stored)");

        const double seconds = std::chrono::duration<double>(stop - start).count();
        rates.push_back(options.entries / seconds);
        std::cerr << "bench_upload: run " << r + 1 << ": " << options.entries << " entries in " << seconds * 1000
                  << " ms" << std::endl;
    }
    std::printf("upload_entries_per_s %.1f\n", median(rates));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parseOptions(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "bench_upload: " << e.what() << std::endl;
        return 1;
    }
}
