// bench_driver: measures the real VarnoTCU against simulated TCUs and prints
// one figure a line, "name value", on standard output; notes go to standard
// error. Each figure is the median of several runs.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/driver/Benchmarks.h"
#include "bench/driver/IdleProcesses.h"
#include "bench/driver/LoadBenchmarks.h"
#include "bench/driver/Percentiles.h"
#include "bench/driver/ReattachBenchmark.h"

namespace {

// Turns the command line into bench::Settings and a few loop counts, then runs the wanted
// benchmarks one after another. A benchmark gathers its values in vectors, reduces each with
// bench::median and prints the result through figure. The bodies run inside guarded, which turns
// an exception into a note and a failure count, so a broken benchmark costs its own figures and
// the exit code but not the rest. Options are read in full before anything is measured, so a bad
// one ends the program with code 2 and no figures.
const char* kUsage =
    "usage: bench_driver [options]\n"
    "  --runs N           runs per figure (default 3)\n"
    "  --commands N       timed getRTC exchanges per run (default 500)\n"
    "  --idle-seconds S   length of the idle window (default 30)\n"
    "  --long-command-mb N  length of the command without 0x02 (default 100)\n"
    "  --burst N          commands written at once in the burst (default 10000)\n"
    "  --long-line-mb N   length of the TCU line without end (default 100)\n"
    "  --only LIST        comma-separated subset of\n"
    "                     exchange,startup,idle,longcommand,isolation,burst,\n"
    "                     longline,scaling,reattach\n"
    "  --driver PATH      the VarnoTCU to measure (default: the one built beside)\n";

// Flushed at once because standard output is fully buffered when piped: figures already measured
// then survive if a later benchmark crashes or is killed.
void figure(const char* name, double value) {
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
}

template <class F>
std::vector<double> each(const std::vector<bench::ExchangeRun>& runs, F f) {
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(f(r));
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Settings settings;
    settings.driver = VARNO_DRIVER_PATH;
    int runs = 3;
    int burst = 10000;
    int longLineMb = 100;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Reads the word after the current option and moves i onto it, so that the loop does not
        // take the value for an option: with --runs 5, i goes from --runs to 5, and ++i then
        // reaches the next option. At the end of the line it exits and does not return.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "bench_driver: " << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        // std::stoi and its relatives throw std::invalid_argument for text without a number and
        // std::out_of_range for one too large. Both derive from std::logic_error, so the single
        // catch below covers the numeric options.
        try {
            if (a == "--runs") runs = std::stoi(value());
            else if (a == "--commands") settings.commands = std::stoi(value());
            else if (a == "--idle-seconds") settings.idleSeconds = std::stod(value());
            else if (a == "--driver") settings.driver = value();
            else if (a == "--long-command-mb") settings.longCommandBytes = std::stoul(value()) << 20;
            else if (a == "--burst") burst = std::stoi(value());
            else if (a == "--long-line-mb") longLineMb = std::stoi(value());
            else if (a == "--only") {
                std::stringstream list(value());
                for (std::string part; std::getline(list, part, ',');) only.insert(part);
            } else if (a == "-h" || a == "--help") {
                std::cout << kUsage;
                return 0;
            } else {
                std::cerr << "bench_driver: unknown option " << a << "\n" << kUsage;
                return 2;
            }
        } catch (const std::logic_error&) {
            std::cerr << "bench_driver: bad value for " << a << "\n";
            return 2;
        }
    }
    // At least one run is needed, or the medians below would be taken of empty vectors.
    if (runs < 1 || settings.commands < 1 || settings.idleSeconds <= 0 || burst < 1 || longLineMb < 1) {
        std::cerr << "bench_driver: runs, commands and the idle window must be positive\n";
        return 2;
    }
    auto wanted = [&](const std::string& part) { return only.empty() || only.count(part) > 0; };

    int failures = 0;
    // Runs the body before it returns, which is why the bodies may capture locals by reference and
    // why name.c_str() below stays valid. The bodies print their figures last, so a run that
    // throws leaves out the figures of that benchmark instead of giving a median of fewer runs.
    auto guarded = [&](const char* what, const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& e) {
            std::cerr << "bench_driver: " << what << " failed: " << e.what() << "\n";
            ++failures;
        }
    };

    if (wanted("exchange")) {
        guarded("exchange", [&] {
            std::vector<bench::ExchangeRun> results;
            for (int r = 0; r < runs; ++r) results.push_back(bench::runExchange(settings));
            using R = bench::ExchangeRun;
            // Each median is taken on its own, so the overhead below need not equal the printed
            // p99 minus the printed floor. With p99 of 5, 9, 6 and floors of 1, 7, 1 the medians
            // are 6 and 1, yet the differences 4, 2, 5 have the median 4.
            figure("exchange_p50_ms", bench::median(each(results, [](const R& r) { return r.p50Ms; })));
            figure("exchange_p99_ms", bench::median(each(results, [](const R& r) { return r.p99Ms; })));
            figure("exchange_floor_p50_ms", bench::median(each(results, [](const R& r) { return r.floorP50Ms; })));
            figure("exchange_floor_p99_ms", bench::median(each(results, [](const R& r) { return r.floorP99Ms; })));
            // The difference within each run, so that both sides of it saw
            // the same machine.
            figure("exchange_overhead_p99_ms",
                   bench::median(each(results, [](const R& r) { return r.p99Ms - r.floorP99Ms; })));
        });
    }
    if (wanted("startup")) {
        // A desktop's worth of other programs runs meanwhile.
        std::unique_ptr<bench::IdleProcesses> crowd;
        // Without the crowd the start-up is still measured: crowd stays null, and failures is not
        // raised. When it exists, it lives to the end of this block, so it spans all three TCU
        // counts and is destroyed before the idle benchmark begins.
        try {
            crowd = std::make_unique<bench::IdleProcesses>(bench::kIdleProcesses);
            std::cerr << "bench_driver: start-up with " << crowd->size() << " idle processes running\n";
        } catch (const std::exception& e) {
            std::cerr << "bench_driver: start-up without the idle processes: " << e.what() << "\n";
        }
        // Each count is guarded separately, so a failure with 16 TCUs keeps the figures for 1 and
        // 4.
        for (int tcus : {1, 4, 16}) {
            std::string name = "startup_ms_" + std::to_string(tcus);
            guarded(name.c_str(), [&] {
                std::vector<double> v;
                // Start-up is short and noisy: a few more runs than the rest.
                for (int r = 0; r < runs + 2; ++r) v.push_back(bench::runStartup(settings, tcus));
                figure(name.c_str(), bench::median(v));
            });
        }
    }
    if (wanted("idle")) {
        guarded("idle", [&] {
            // The drivers are watched side by side: idle drivers do not
            // compete, and the window is spent once.
            auto results = bench::runIdle(settings, runs);
            std::vector<double> cpu, wake, rss;
            for (const auto& r : results) {
                cpu.push_back(r.cpuPercent);
                wake.push_back(r.maxWakeupsPerS);
                rss.push_back(r.rssMiB);
                std::cerr << "bench_driver: idle driver: " << r.cpuPercent << " % CPU ("
                          << r.liveThreadCpuPercent << " % by the threads' schedstat), " << r.rssMiB
                          << " MiB, most wakeful thread \"" << r.wakefulThread << "\" " << r.maxWakeupsPerS
                          << "/s, " << r.messages << " messages in the window\n";
            }
            figure("idle_cpu_percent", bench::median(cpu));
            figure("idle_wakeups_per_s", bench::median(wake));
            figure("driver_rss_mb_4", bench::median(rss));
        });
    }
    if (wanted("longcommand")) {
        guarded("longcommand", [&] {
            std::vector<double> v;
            for (int r = 0; r < runs; ++r) v.push_back(bench::runLongCommand(settings));
            figure("rss_mb_long_command", bench::median(v));
        });
    }
    if (wanted("isolation")) {
        guarded("isolation", [&] {
            std::vector<double> overhead;
            for (int r = 0; r < runs; ++r) {
                const bench::IsolationRun run = bench::runIsolation(settings);
                std::cerr << "bench_driver: getRTC p99 " << run.aloneP99Ms << " ms alone, " << run.besideSilentP99Ms
                          << " ms beside a silent TCU\n";
                overhead.push_back(run.besideSilentP99Ms - run.aloneP99Ms);
            }
            figure("isolation_overhead_p99_ms", bench::median(overhead));
        });
    }
    if (wanted("burst")) {
        guarded("burst", [&] {
            std::vector<double> ratio, rate;
            for (int r = 0; r < runs; ++r) {
                const bench::BurstRun run = bench::runBurst(settings, burst);
                // Cast so that the quotient keeps its fraction: 9,990 answers to 10,000 commands
                // give 0.999.
                ratio.push_back(static_cast<double>(run.answered) / static_cast<double>(run.sent));
                rate.push_back(run.burstPerS / run.serialPerS);
            }
            figure("burst_answered_ratio", bench::median(ratio));
            figure("burst_vs_serial_rate", bench::median(rate));
        });
    }
    if (wanted("longline")) {
        guarded("longline", [&] {
            std::vector<double> peak;
            // The cast comes before the shift: in a 32-bit int, 2048 << 20 would already overflow.
            for (int r = 0; r < runs; ++r)
                peak.push_back(bench::runLongLine(settings, static_cast<std::size_t>(longLineMb) << 20));
            figure("rss_mb_long_line", bench::median(peak));
        });
    }
    if (wanted("scaling")) {
        guarded("scaling", [&] {
            std::vector<double> scaling, rss;
            for (int r = 0; r < runs; ++r) {
                const bench::ScalingRun run = bench::runScaling(settings, 16);
                // 1.0 means that 16 TCUs together reach 16 times the rate of one: 50/s for one and
                // 720/s for all give 720 / 800 = 0.9. The 16 stands in both calls, in this divisor
                // and in the figure names, so they have to change together.
                scaling.push_back(run.allPerS / (16.0 * run.onePerS));
                rss.push_back(bench::runInitialisedRss(settings, 16));
            }
            figure("throughput_scaling_16", bench::median(scaling));
            figure("driver_rss_mb_16", bench::median(rss));
        });
    }
    if (wanted("reattach")) {
        guarded("reattach", [&] {
            // Each run's median of a few rounds, then the median of the runs.
            std::vector<double> v;
            for (int r = 0; r < runs; ++r) v.push_back(bench::median(bench::runReattach(settings, 5)));
            figure("reattach_ms", bench::median(v));
        });
    }
    // Code 1 tells a calling script that figures are missing, even though others were printed.
    return failures == 0 ? 0 : 1;
}
