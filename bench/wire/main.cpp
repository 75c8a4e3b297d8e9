// bench_wire: the real VarnoTCU against simulated TCUs whose lines are
// paced like real ones, each dialogue against the limit the line sets.
// Prints one figure a line, "name value", on standard output; notes go to
// standard error.
#include <cstdio>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/driver/Percentiles.h"
#include "bench/wire/MachineCosts.h"
#include "bench/wire/WireBenchmarks.h"

namespace {

const char* kUsage =
    "usage: bench_wire [options]\n"
    "  --runs N            runs per figure (default 3); the upload in mode D runs once\n"
    "  --entries N         entries of each scenery transfer (default 1000)\n"
    "  --entries-d N       entries of the upload in mode D (default 1000; 200 s of pauses)\n"
    "  --commands N        timed getRTC exchanges per run, and per busy channel (default 500)\n"
    "  --soak-seconds S    length of the soak (default 600)\n"
    "  --baud N            the lines' baud rate (default 115200)\n"
    "  --latency-ms MS     each direction's latency (default 1)\n"
    "  --frames-per-s N    radio frames of each busy or soaking TCU (default 10)\n"
    "  --only LIST         comma-separated subset of upload,download,upload-d,exchange,scaling,soak,machine\n"
    "  --driver PATH       the VarnoTCU to measure (default: the one built beside)\n";

void figure(const std::string& name, double value) {
    std::printf("%s %.4f\n", name.c_str(), value);
    // Flushed line by line, so a reader on a pipe gets each figure at once and keeps it if a later
    // part ends the program.
    std::fflush(stdout);
}

std::vector<double> efficiencies(const std::vector<bench::TransferRun>& runs) {
    std::vector<double> v;
    // The share of the measured time that the line itself needs: a limit of 10 s and 12.5 s
    // measured give 0.8, and 1 would mean no time lost beyond the line's.
    for (const auto& r : runs) v.push_back(r.limitS / r.measuredS);
    return v;
}
std::vector<double> measured(const std::vector<bench::TransferRun>& runs) {
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(r.measuredS);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    bench::WireRunSettings s;
    // The path is set at build time and stands unless --driver replaces it.
    s.driver.driver = VARNO_DRIVER_PATH;
    int runs = 3, entries = 1000, entriesD = 1000, soakSeconds = 600;
    double latencyMs = 1;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. It must therefore be called exactly once per option that has a value.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "bench_wire: " << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (a == "--runs") runs = std::stoi(value());
            else if (a == "--entries") entries = std::stoi(value());
            else if (a == "--entries-d") entriesD = std::stoi(value());
            else if (a == "--commands") s.driver.commands = std::stoi(value());
            else if (a == "--soak-seconds") soakSeconds = std::stoi(value());
            else if (a == "--baud") s.line.baud = std::stol(value());
            else if (a == "--latency-ms") latencyMs = std::stod(value());
            else if (a == "--frames-per-s") s.framesPerSecond = std::stoi(value());
            else if (a == "--driver") s.driver.driver = value();
            else if (a == "--only") {
                std::stringstream list(value());
                // Names are added to the set, so a repeated --only widens the choice instead of
                // replacing it.
                for (std::string part; std::getline(list, part, ',');) only.insert(part);
            } else if (a == "-h" || a == "--help") {
                std::cout << kUsage;
                return 0;
            } else {
                std::cerr << "bench_wire: unknown option " << a << "\n" << kUsage;
                return 2;
            }
        } catch (const std::logic_error&) {
            std::cerr << "bench_wire: bad value for " << a << "\n";
            return 2;
        }
    }
    // Zero entries are allowed and give empty transfers. Runs must be at least 1 because the parts
    // below take medians and the front of their results.
    if (runs < 1 || entries < 0 || entriesD < 0 || s.driver.commands < 1 || soakSeconds < 1 || s.line.baud < 1 ||
        latencyMs < 0 || s.framesPerSecond < 0) {
        std::cerr << "bench_wire: runs, commands, the soak and the baud rate must be positive\n";
        return 2;
    }
    // Kept in whole microseconds, so 0.5 ms becomes 500 and anything finer is cut off.
    s.line.latency = std::chrono::microseconds(static_cast<long long>(latencyMs * 1000));
    // An empty set means that --only was not given, and then every part runs.
    auto wanted = [&](const std::string& part) { return only.empty() || only.count(part) > 0; };

    int failures = 0;
    // Keeps an exception inside its part: it is noted and counted, and the parts after it still
    // run. Figures are printed only after a part's runs are complete, so a run that throws leaves
    // none for that part.
    auto guarded = [&](const char* what, const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& e) {
            std::cerr << "bench_wire: " << what << " failed: " << e.what() << "\n";
            ++failures;
        }
    };

    if (wanted("upload")) {
        guarded("upload", [&] {
            const auto r = bench::runUploadOnWire(s, entries, true, runs);
            figure("upload_wire_efficiency_r", bench::median(efficiencies(r)));
            figure("upload_wire_s_r", bench::median(measured(r)));
            // The limit follows from the settings and the number of entries, so it is the same in
            // each run and the first one's will do.
            figure("upload_wire_limit_s_r", r.front().limitS);
            std::vector<double> floor;
            // How close the minimal client itself comes to the limit, which shows how much of the
            // driver's gap any host would have here. The division needs a floorS, which only
            // uploads in mode R fill in.
            for (const auto& run : r) floor.push_back(run.limitS / run.floorS);
            figure("upload_wire_floor_efficiency_r", bench::median(floor));
        });
    }
    if (wanted("download")) {
        guarded("download", [&] {
            const auto r = bench::runDownloadOnWire(s, entries, runs);
            figure("download_wire_efficiency", bench::median(efficiencies(r)));
            figure("download_wire_s", bench::median(measured(r)));
            figure("download_wire_limit_s", r.front().limitS);
        });
    }
    if (wanted("upload-d")) {
        guarded("upload-d", [&] {
            // The pauses make this one long; it runs once.
            const auto r = bench::runUploadOnWire(s, entriesD, false, 1);
            const std::string n = std::to_string(entriesD);
            // The number of entries is part of the name, upload_s_1000_d by default, so
            // --entries-d renames the figure as well as changing it.
            figure("upload_s_" + n + "_d", r.front().measuredS);
            figure("upload_limit_s_" + n + "_d", r.front().limitS);
        });
    }
    if (wanted("exchange")) {
        guarded("exchange", [&] {
            std::vector<double> p99, floor, overhead;
            double limit = 0;
            for (int r = 0; r < runs; ++r) {
                const bench::ExchangeOnWire run = bench::runExchangeOnWire(s);
                p99.push_back(run.p99Ms);
                floor.push_back(run.floorP99Ms);
                // The tail latency beyond what the line accounts for, in milliseconds: a p99 of 9
                // ms over a limit of 7 ms gives 2.
                overhead.push_back(run.p99Ms - run.limitMs);
                limit = run.limitMs;
            }
            figure("exchange_wire_p99_ms", bench::median(p99));
            figure("exchange_wire_floor_p99_ms", bench::median(floor));
            figure("exchange_wire_limit_ms", limit);
            figure("exchange_wire_overhead_p99_ms", bench::median(overhead));
        });
    }
    if (wanted("scaling")) {
        guarded("scaling", [&] {
            std::vector<double> scaling, one, all;
            for (int r = 0; r < runs; ++r) {
                // The 16 here, the 16.0 in the divisor and the 16 in the figures' names belong
                // together and must change together.
                const bench::ScalingRun run = bench::runScalingOnWire(s, 16);
                // Sets the total rate against sixteen times the single one: 720/s in all and 50/s
                // alone give 720 / 800 = 0.9. A value of 1 means that each channel is as fast as
                // it would be alone.
                scaling.push_back(run.allPerS / (16.0 * run.onePerS));
                one.push_back(run.onePerS);
                all.push_back(run.allPerS);
            }
            figure("throughput_scaling_16_wire", bench::median(scaling));
            figure("wire_getrtc_per_s_1", bench::median(one));
            figure("wire_getrtc_per_s_16", bench::median(all));
        });
    }
    if (wanted("machine")) {
        guarded("machine", [&] {
            std::vector<double> trip, tripP99, late;
            for (int r = 0; r < runs; ++r) {
                // Takes none of the settings in s, so the line options and --commands do not
                // affect these figures.
                const bench::MachineCosts c = bench::measureMachineCosts(2000);
                trip.push_back(c.ptyRoundTripUs);
                tripP99.push_back(c.ptyRoundTripP99Us);
                late.push_back(c.timerLateUs);
            }
            figure("wire_pty_round_trip_us", bench::median(trip));
            figure("wire_pty_round_trip_p99_us", bench::median(tripP99));
            figure("wire_timer_late_us", bench::median(late));
        });
    }
    if (wanted("soak")) {
        guarded("soak", [&] {
            // Runs once whatever --runs says, on four TCUs, two in mode R and two in D.
            const bench::SoakRun run = bench::runSoakOnWire(s, 4, std::chrono::seconds(soakSeconds));
            // Wrong or lost answers show up only in this figure. They do not raise failures, so
            // the exit status can be 0 with errors here and a caller has to read the value.
            figure("soak_wire_errors", static_cast<double>(run.failed + run.lost));
            figure("soak_wire_commands", static_cast<double>(run.commands));
        });
    }
    // 1 means that at least one part threw; 2 is kept for a bad command line.
    return failures == 0 ? 0 : 1;
}
