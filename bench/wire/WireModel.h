// The least time a dialogue can take on the TCU's serial line: the bytes
// that cross it each way, at the line's pace and latency, one turn waiting
// for the byte it answers, plus the pauses the dialogue itself prescribes.
// A driver and a TCU that took no time at all would need exactly this; the
// wire benchmarks report what they measure against it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/Wire.h"

namespace bench {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

// One side sends count bytes once an earlier turn's byte has reached it,
// and after a prescribed pause from then.
struct Turn {
    enum Side { Host, Tcu };
    Side side = Host;
    std::size_t count = 0;
    int after = -1;                 // the turn it answers; -1: the dialogue's start
    int afterByte = -1;             // which byte of that turn; -1: its last
    microseconds pause{0};
};

struct Dialogue {
    std::vector<Turn> turns;
    // The dialogue is over when this turn's last byte has arrived, plus
    // endPause (a host that finishes as it sends, rather than when its last
    // bytes arrive, ends with the arrival of what it answers).
    int endAfter = -1;
    microseconds endPause{0};

    // Appends a turn and returns its index.
    int add(Turn::Side side, std::size_t count, int after, int afterByte = -1, microseconds pause = microseconds(0));
    std::uint64_t bytes(Turn::Side side) const;
    // The prescribed pauses, summed: what the dialogue waits by design.
    microseconds pauses() const;
};

// The time from the dialogue's start to its end on the line.
nanoseconds wireTime(const Dialogue& dialogue, const sim::WireSettings& line);

// The dialogues the benchmarks measure, as the driver and the TCU play them
// (a line's count includes its CR).
namespace dialogues {

// The pause after each "ACK" of an upload to a TCU in mode D.
inline constexpr microseconds kDelayedAckPause{200000};

// "?", the ACK byte and ":", the CR sent after the ACK: every dialogue's
// opening. Returns the turn of the ":" prompt, which the next letter answers
// (its byte 1).
int wake(Dialogue& d);
// getRTC: the opening, "T", the clock line and "#receive".
Dialogue getRtc();
// SceneryUpload of n entries: "F", ">", "<", "ACK", then each entry and its
// "ACK", then ">". rm (mode R): each "ACK" sends the next line at once, and
// the job ends as ">" goes out; otherwise each "ACK" is followed by the
// 200 ms pause, and the job ends with the TCU's "#receive" for ">".
Dialogue sceneryUpload(std::size_t n, bool rm);
// SceneryDownload of n entries: "L", then "<", the entries, ">" and "#receive".
Dialogue sceneryDownload(std::size_t n);

}  // namespace dialogues

}  // namespace bench
