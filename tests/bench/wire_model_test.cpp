// The wire-time model on dialogues worked out by hand: with b the time of
// one byte on the line and L the latency of one direction, getRTC takes
// 35 b + 4 L, an upload of n entries in mode R (13 + 39 n) b + (6 + 2 n) L,
// the same in mode D (24 + 39 n) b + (8 + 2 n) L + (n + 1) pauses, and a
// download (18 + 35 n) b + 4 L.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bench/wire/WireModel.h"

namespace {

using namespace std::chrono_literals;
using bench::Dialogue;
using bench::Turn;
namespace dialogues = bench::dialogues;

double micros(std::chrono::nanoseconds t) { return std::chrono::duration<double, std::micro>(t).count(); }

// b in microseconds at baud, 8N1.
double byteUs(long baud) { return baud > 0 ? 10e6 / static_cast<double>(baud) : 0; }

struct Case {
    const char* name;
    Dialogue dialogue;
    long baud;
    std::chrono::microseconds latency;
    double bytes, latencies, pauses;  // the hand-computed counts of b, L and 200 ms
};

}  // namespace

TEST(WireModel, DialoguesTakeTheirHandComputedTime) {
    const Case cases[] = {
        {"getRTC", dialogues::getRtc(), 115200, 1000us, 35, 4, 0},
        {"getRTC at 9600 without latency", dialogues::getRtc(), 9600, 0us, 35, 0, 0},
        {"getRTC, latency alone", dialogues::getRtc(), 0, 1000us, 0, 4, 0},
        {"empty upload, rm", dialogues::sceneryUpload(0, true), 115200, 1000us, 13, 6, 0},
        {"two entries, rm", dialogues::sceneryUpload(2, true), 115200, 1000us, 91, 10, 0},
        {"1000 entries, rm", dialogues::sceneryUpload(1000, true), 115200, 1000us, 39013, 2006, 0},
        {"two entries, mode D", dialogues::sceneryUpload(2, false), 115200, 1000us, 102, 12, 3},
        {"two entries, mode D, unpaced", dialogues::sceneryUpload(2, false), 0, 0us, 0, 0, 3},
        {"download of 3", dialogues::sceneryDownload(3), 115200, 1000us, 123, 4, 0},
        {"download of 1000", dialogues::sceneryDownload(1000), 115200, 1000us, 35018, 4, 0},
    };
    for (const Case& c : cases) {
        const double expected = c.bytes * byteUs(c.baud) + c.latencies * static_cast<double>(c.latency.count()) +
                                c.pauses * 200000.0;
        // Each turn's run of bytes is rounded down to the nanosecond on its own.
        const double roundingUs = 0.001 * static_cast<double>(c.dialogue.turns.size() + 1);
        EXPECT_NEAR(micros(bench::wireTime(c.dialogue, sim::WireSettings{c.baud, c.latency})), expected, roundingUs)
            << c.name;
    }
}

TEST(WireModel, BytesEachWayAndPrescribedPauses) {
    struct Counts { const char* name; Dialogue dialogue; std::uint64_t host, tcu; std::chrono::microseconds pauses; };
    const Counts cases[] = {
        {"getRTC", dialogues::getRtc(), 4, 32, 0us},
        {"upload of 5, rm", dialogues::sceneryUpload(5, true), 8 + 35 * 5, 17 + 4 * 5, 0us},
        {"upload of 5, mode D", dialogues::sceneryUpload(5, false), 8 + 35 * 5, 17 + 4 * 5, 6 * 200000us},
        {"download of 5", dialogues::sceneryDownload(5), 4, 15 + 35 * 5, 0us},
    };
    for (const Counts& c : cases) {
        EXPECT_EQ(c.dialogue.bytes(Turn::Host), c.host) << c.name;
        EXPECT_EQ(c.dialogue.bytes(Turn::Tcu), c.tcu) << c.name;
        EXPECT_EQ(c.dialogue.pauses(), c.pauses) << c.name;
    }
}

// A turn waits for the byte it answers even when its own line is free, and
// for its line when the byte is in: both orders, by hand.
TEST(WireModel, ATurnWaitsForItsByteAndForItsLine) {
    const sim::WireSettings line{115200, 0us};
    const double b = byteUs(115200);
    Dialogue d;
    const int ten = d.add(Turn::Tcu, 10, -1);
    d.add(Turn::Host, 1, ten, 2);             // answers the third byte: starts at 3 b
    EXPECT_NEAR(micros(bench::wireTime(d, line)), 4 * b, 0.01);
    d.add(Turn::Host, 5, ten, 0);             // its byte came at b, but the line is busy until 4 b
    EXPECT_NEAR(micros(bench::wireTime(d, line)), 9 * b, 0.01);
    d.endAfter = ten;                         // the end need not be the last turn
    d.endPause = 50us;
    EXPECT_NEAR(micros(bench::wireTime(d, line)), 10 * b + 50, 0.01);
}

TEST(WireModel, RefusesATurnThatAnswersWhatHasNotBeenSent) {
    Dialogue forward;
    forward.add(Turn::Host, 1, 0);
    EXPECT_THROW(bench::wireTime(forward, sim::WireSettings::at()), std::invalid_argument);
    Dialogue noSuchByte;
    const int one = noSuchByte.add(Turn::Host, 1, -1);
    noSuchByte.add(Turn::Tcu, 1, one, 1);
    EXPECT_THROW(bench::wireTime(noSuchByte, sim::WireSettings::at()), std::invalid_argument);
}
