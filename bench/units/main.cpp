// The units model's cost per radio frame: frames of 1,000 units (sensors and
// units, now and then one without a signal strength, and the TCU's own) fed
// into one TCU's table as the hosts feed it, the frame records decoded
// beforehand. Prints "units_model_ns_per_frame N" (the median of the runs)
// and, for information, the cost of decoding a frame line to its record.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/FrameDecoder.h"
#include "client/SiteUnits.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUnits = 1000;

std::string frameLine(int i) {
    const int unit = i % kUnits;
    const bool sensor = unit % 4 == 0;
    const bool own = i % 50 == 7;
    char line[200];
    std::snprintf(line, sizeof line,
                  "%02d.%03d: RX[0]: [#%s/10:20/%02X 01 08/012.%03d.%03d.%03d 000 "
                  "000.000.000.000.000.000.%03d.%03d[GI%03d]%s]",
                  i / 1000 % 60, i % 1000, own ? "TX" : "RX", i % 256, sensor ? 134 : 34, unit / 100, unit % 100, 15 + i % 20, i % 4, i % 256,
                  own ? "" : (i % 10 == 3 ? "" : ("/" + std::to_string(100 + i % 120)).c_str()));
    return line;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    long frames = 2'000'000;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(1L, std::atol(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--frames N]\n", argv[0]);
            return 2;
        }
    }
    // A pool of lines, decoded once: the model is measured on records.
    constexpr int kPool = 10 * kUnits;
    std::vector<std::string> lines;
    for (int i = 0; i < kPool; ++i) lines.push_back(frameLine(i * 7919 % kPool));
    std::vector<client::FrameRecord> records;
    const auto decodeStart = Clock::now();
    for (const std::string& line : lines) {
        auto record = client::decodeFrame(line);
        if (!record) {
            std::fprintf(stderr, "bench_units: no frame: %s\n", line.c_str());
            return 1;
        }
        records.push_back(*record);
    }
    const double decodeNs =
        std::chrono::duration<double, std::nano>(Clock::now() - decodeStart).count() / static_cast<double>(kPool);

    std::vector<double> perFrame;
    std::size_t seen = 0;
    for (int r = 0; r < runs; ++r) {
        client::SiteUnits site;
        const auto t0 = client::WallClock::now();
        const auto start = Clock::now();
        for (long i = 0; i < frames; ++i)
            site.hear(0, records[static_cast<std::size_t>(i % kPool)], t0 + std::chrono::microseconds(i * 100));
        perFrame.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                           static_cast<double>(frames));
        seen = site.find(0) ? site.find(0)->size() : 0;
    }
    if (seen == 0 || seen > static_cast<std::size_t>(kUnits)) {
        std::fprintf(stderr, "bench_units: the table holds %zu units, not up to %d\n", seen, kUnits);
        return 1;
    }
    std::printf("units_model_ns_per_frame %.1f\n", median(perFrame));
    std::printf("units_decode_ns_per_frame %.1f\n", decodeNs);
    return 0;
}
