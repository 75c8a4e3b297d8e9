// The paced serial line: its sums on hand-computed cases, and the
// simulator holding the pace through its real pseudo-terminal in both
// directions.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "harness/DriverPort.h"
#include "sim/Simulator.h"
#include "sim/Wire.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using sim::WireLine;
using sim::WireSettings;

namespace {

Clock::time_point at(std::chrono::nanoseconds t) { return Clock::time_point(t); }

std::int64_t lineNanos(long baud, std::uint64_t bytes) { return WireSettings{baud, 0us}.bytesTime(bytes).count(); }

}  // namespace

TEST(WireSettings, BytesTimeAtTheBaudRate) {
    struct Case { long baud; std::uint64_t bytes; std::int64_t ns; } cases[] = {
        {115200, 1, 86805},            // 10 bits / 115200 = 86.8055... us
        {115200, 35, 3038194},         // a scenery line with its CR
        {115200, 10000, 868055555},
        {9600, 1, 1041666},
        {0, 1000, 0},                  // not paced
        {4000000, 3, 7500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lineNanos(c.baud, c.bytes), c.ns) << c.baud << " baud, " << c.bytes;
    }
    // No overflow on very long runs: a terabyte at 115200 baud.
    EXPECT_EQ(lineNanos(115200, 1000000000000ULL) / 1000000000, 86805555);
    EXPECT_FALSE(WireSettings{}.paced());
    EXPECT_TRUE(WireSettings::at(0, 1000us).paced());
    EXPECT_TRUE(WireSettings::at().paced());
}

TEST(WireLine, BytesFollowEachOtherAndArriveAfterTheLatency) {
    WireLine line(WireSettings{115200, 1000us});
    const auto b = [](std::uint64_t n) { return std::chrono::nanoseconds(lineNanos(115200, n)); };
    // Three bytes at 0, two more while those are still going out: one run.
    const WireLine::Span first = line.send(at(0ns), 3);
    const WireLine::Span second = line.send(at(100us), 2);
    EXPECT_EQ(second.first, 3u);
    EXPECT_EQ(line.arrival(first, 0), at(b(1) + 1ms));
    EXPECT_EQ(line.arrival(second, 1), at(b(5) + 1ms));
    EXPECT_EQ(line.freeAt(), at(b(5)));
    // Counted the other way round, to the nanosecond.
    EXPECT_EQ(line.arrivedBy(first, at(1ms)), 0u);
    EXPECT_EQ(line.arrivedBy(first, at(b(1) + 1ms)), 1u);
    EXPECT_EQ(line.arrivedBy(first, at(b(1) + 1ms - 1ns)), 0u);
    EXPECT_EQ(line.arrivedBy(second, at(b(4) + 1ms)), 1u);
    EXPECT_EQ(line.arrivedBy(second, at(10s)), 2u);
    // The line fell idle: the next byte starts a run of its own when it is sent.
    const WireLine::Span later = line.send(at(5ms), 1);
    EXPECT_EQ(later.first, 0u);
    EXPECT_EQ(line.arrival(later, 0), at(5ms + b(1) + 1ms));
}

TEST(WireLine, ALongRunDoesNotDrift) {
    WireLine line(WireSettings{115200, 0us});
    WireLine::Span last{};
    // One byte at a time, each handed over when the one before has gone:
    // byte k still ends at k+1 byte times from the start of the run.
    for (int k = 0; k < 100000; ++k) last = line.send(line.freeAt(), 1);
    EXPECT_EQ(line.arrival(last, 0), at(std::chrono::nanoseconds(lineNanos(115200, 100000))));
}

TEST(WireLine, LatencyAloneDelaysWithoutPacing) {
    WireLine line(WireSettings{0, 2000us});
    const WireLine::Span span = line.send(at(1ms), 1000);
    EXPECT_EQ(line.arrivedBy(span, at(3ms - 1ns)), 0u);
    EXPECT_EQ(line.arrivedBy(span, at(3ms)), 1000u);
}

// The pace as the driver sees it through the pty: 10,000 bytes take 868 ms
// at 115200 baud (within 2 %), one way and the other.
TEST(PacedSimulator, TenThousandBytesTakeTheirLineTimeEachWay) {
    sim::Simulator tcu;
    tcu.setWire(WireSettings::at(115200, 0us));
    harness::DriverPort port(tcu.portName());
    ASSERT_TRUE(tcu.waitDriverAttached(5s));
    const double expectedMs = 868.06;

    const auto sent = Clock::now();
    tcu.sendGarbage(std::string(10000, 'A'));
    const std::string got = port.bytes(10000, 5s);
    const double toDriverMs = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    EXPECT_EQ(got.size(), 10000u);
    EXPECT_NEAR(toDriverMs, expectedMs, expectedMs * 0.02);

    // 1,000 lines of ten bytes; the TCU logs each as it hears its CR.
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "L" + std::to_string(10000000 + i) + "\r";
    ASSERT_EQ(lines.size(), 10000u);
    const auto written = Clock::now();
    port.write(lines);
    ASSERT_TRUE(tcu.waitReceived("L10000999", 5s));
    const double toTcuMs = std::chrono::duration<double, std::milli>(Clock::now() - written).count();
    EXPECT_NEAR(toTcuMs, expectedMs, expectedMs * 0.02);
}
