// Throughput of the JSON reader and writer on protocol messages, in MB/s of
// JSON text, next to nlohmann/json on the same corpus.
//
// Benchmarks (names as in --benchmark_format=json):
//   json_read, json_read_text, json_write, nlohmann_read, nlohmann_write
//     counter MBps, and bytes_per_second;
//   json_read_vs_nlohmann, json_write_vs_nlohmann
//     the two libraries interleaved in every iteration, so that both see the
//     same machine load; counters json_read_MBps / json_write_MBps,
//     nlohmann_read_MBps / nlohmann_write_MBps, and json_read_ratio /
//     json_write_ratio (ours divided by nlohmann's; above 1 is faster).
#include "ProtocolCorpus.h"

#include "json/jsonx.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const bench::Corpus& corpus() { return bench::protocolCorpus(); }

// The write passes need parsed values, not texts. The static keeps them, so that parsing is not
// repeated in every pass.
const std::vector<jsonx::json>& ourValues() {
    static const std::vector<jsonx::json> values = [] {
        std::vector<jsonx::json> v;
        for (const auto& t : corpus().texts) v.push_back(jsonx::json::parse(t));
        return v;
    }();
    return values;
}

// Parsed from the same texts in the same order as ourValues(), so both writers start from the same
// messages.
const std::vector<nlohmann::json>& theirValues() {
    static const std::vector<nlohmann::json> values = [] {
        std::vector<nlohmann::json> v;
        for (const auto& t : corpus().texts) v.push_back(nlohmann::json::parse(t));
        return v;
    }();
    return values;
}

// The driver's path: one string stream per command text.
void readOurs() {
    for (const auto& t : corpus().texts) {
        std::istringstream in(t);
        jsonx::json v;
        v.read(in);
        // The value is not used otherwise; without this the compiler would be free to drop work
        // whose result nobody reads.
        benchmark::DoNotOptimize(v);
    }
}

// Parses straight from the string, without the stream readOurs() sets up for each text. Comparing
// the two shows what the stream path costs.
void readOursText() {
    for (const auto& t : corpus().texts) {
        jsonx::json v = jsonx::json::parse(t);
        benchmark::DoNotOptimize(v);
    }
}

// Takes the string directly, whereas readOurs() reads through a stream, so json_read_ratio
// includes our stream's cost.
void readTheirs() {
    for (const auto& t : corpus().texts) {
        nlohmann::json v = nlohmann::json::parse(t);
        benchmark::DoNotOptimize(v);
    }
}

// Each message is dumped into a fresh string, so the string's allocation is part of the measured
// cost, here as in writeTheirs().
void writeOurs() {
    for (const auto& v : ourValues()) {
        std::string s = v.dump();
        benchmark::DoNotOptimize(s);
    }
}

void writeTheirs() {
    for (const auto& v : theirValues()) {
        std::string s = v.dump();
        benchmark::DoNotOptimize(s);
    }
}

// Decimal megabytes: 10 passes over a corpus of 500,000 bytes make 5. The write passes are also
// rated by the corpus size, not by the length of what they wrote, so both libraries are measured
// against the same amount.
double megabytes(double passes) { return passes * static_cast<double>(corpus().bytes) / 1e6; }

template <void (*Pass)()>
void single(benchmark::State& state) {
    for (auto _ : state) Pass();
    const auto passes = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(corpus().bytes));
    // kIsRate makes the library divide by the elapsed time, so the value handed over is the total
    // amount, not a speed.
    state.counters["MBps"] = benchmark::Counter(megabytes(passes), benchmark::Counter::kIsRate);
}

// Runs both passes in each iteration and adds up their times separately, because the library's own
// timing covers the two together. With 5 MB per side, 0.05 s for ours and 0.1 s for theirs, the
// counters show 100, 50 and a ratio of 2.
template <void (*Ours)(), void (*Theirs)()>
void versus(benchmark::State& state, const char* ourName, const char* theirName, const char* ratioName) {
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        Ours();
        // One reading ends our interval and starts theirs, so the two intervals adjoin without a
        // gap.
        auto t1 = Clock::now();
        Theirs();
        auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    const double passes = static_cast<double>(state.iterations());
    const double ourMBps = megabytes(passes) / std::chrono::duration<double>(ours).count();
    const double theirMBps = megabytes(passes) / std::chrono::duration<double>(theirs).count();
    // Plain counters, since these are speeds already; kIsRate would divide them by time once more.
    state.counters[ourName] = ourMBps;
    state.counters[theirName] = theirMBps;
    state.counters[ratioName] = ourMBps / theirMBps;
}

// A registered benchmark receives only the state, so this wrapper supplies the passes and the
// counter names.
void readVersus(benchmark::State& state) {
    versus<readOurs, readTheirs>(state, "json_read_MBps", "nlohmann_read_MBps", "json_read_ratio");
}

void writeVersus(benchmark::State& state) {
    versus<writeOurs, writeTheirs>(state, "json_write_MBps", "nlohmann_write_MBps", "json_write_ratio");
}

}  // namespace

// Name() replaces the name derived from the template expression. The unit affects only how times
// are shown, not the MBps counter.
BENCHMARK(single<readOurs>)->Name("json_read")->Unit(benchmark::kMillisecond);
BENCHMARK(single<readOursText>)->Name("json_read_text")->Unit(benchmark::kMillisecond);
BENCHMARK(single<writeOurs>)->Name("json_write")->Unit(benchmark::kMillisecond);
BENCHMARK(single<readTheirs>)->Name("nlohmann_read")->Unit(benchmark::kMillisecond);
BENCHMARK(single<writeTheirs>)->Name("nlohmann_write")->Unit(benchmark::kMillisecond);
BENCHMARK(readVersus)->Name("json_read_vs_nlohmann")->Unit(benchmark::kMillisecond);
BENCHMARK(writeVersus)->Name("json_write_vs_nlohmann")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
