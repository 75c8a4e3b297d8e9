/*
 * Describes a serial dialogue as a list of turns and works out how long the line alone would need
 * for it. The builders append turns with add and use the returned indexes to say which earlier
 * turn, and which of its bytes, a new one waits for. wireTime then walks the list once, sending
 * each turn on one of two simulated lines, one per direction. No real clock is read: times count
 * from a zero time point.
 */
#include "bench/wire/WireModel.h"

#include <cstring>
#include <stdexcept>

namespace bench {

int Dialogue::add(Turn::Side side, std::size_t count, int after, int afterByte, microseconds pause) {
    turns.push_back(Turn{side, count, after, afterByte, pause});
    return static_cast<int>(turns.size()) - 1;
}

std::uint64_t Dialogue::bytes(Turn::Side side) const {
    std::uint64_t n = 0;
    for (const Turn& t : turns)
        if (t.side == side) n += t.count;
    return n;
}

microseconds Dialogue::pauses() const {
    microseconds sum = endPause;
    for (const Turn& t : turns) sum += t.pause;
    return sum;
}

nanoseconds wireTime(const Dialogue& d, const sim::WireSettings& settings) {
    using TimePoint = sim::WireLine::Clock::time_point;
    sim::WireLine toTcu(settings), toHost(settings);
    std::vector<TimePoint> starts;
    std::vector<sim::WireLine::Span> spans;
    // When byte of an earlier turn (-1: its last) has reached the other side.
    auto arrival = [&](int turn, int byte) {
        const Turn& t = d.turns[static_cast<std::size_t>(turn)];
        // A turn without bytes has no last byte, and count - 1 would wrap around, so it counts as
        // arrived when it starts.
        if (t.count == 0) return starts[static_cast<std::size_t>(turn)];
        const std::size_t i = byte < 0 ? t.count - 1 : static_cast<std::size_t>(byte);
        return toTcu.arrival(spans[static_cast<std::size_t>(turn)], i);  // both directions share the settings
    };
    for (std::size_t k = 0; k < d.turns.size(); ++k) {
        const Turn& t = d.turns[k];
        // starts and spans hold only the turns before k, so a reference to k itself or beyond
        // would read past their ends.
        if (t.after >= static_cast<int>(k))
            throw std::invalid_argument("wire model: turn " + std::to_string(k) + " answers a later turn");
        if (t.after >= 0 && t.afterByte >= static_cast<int>(d.turns[static_cast<std::size_t>(t.after)].count))
            throw std::invalid_argument("wire model: turn " + std::to_string(k) + " awaits a byte its turn lacks");
        // The pause runs from the arrival of the awaited byte, not from the moment it was sent.
        const TimePoint start = (t.after < 0 ? TimePoint{} : arrival(t.after, t.afterByte)) + t.pause;
        starts.push_back(start);
        sim::WireLine& line = t.side == Turn::Host ? toTcu : toHost;
        spans.push_back(line.send(start, t.count));
    }
    if (d.turns.empty()) return d.endPause;
    // Without an endAfter the last turn added ends the dialogue.
    const int end = d.endAfter < 0 ? static_cast<int>(d.turns.size()) - 1 : d.endAfter;
    if (end >= static_cast<int>(d.turns.size())) throw std::invalid_argument("wire model: the end names no turn");
    return arrival(end, -1) + d.endPause - TimePoint{};
}

namespace dialogues {

namespace {

// A line's bytes with its CR.
std::size_t line(const char* text) { return std::strlen(text) + 1; }

// Two bytes: byte 0 is the ACK and byte 1 the prompt. The hex escape ends at ":" because that is
// no hex digit; a character from 0-9 or a-f there would be read as part of it.
const char* const kAckAndPrompt = "\x06:";            // the TCU's answer to "?", no CR
const char* const kReceived = "#receive";
// Samples of which only the length counts: 20 characters here and 34 in the entry below, so 21 and
// 35 bytes with the CR.
const char* const kClockLine = "31.12.26-04 09:15:06";
const char* const kSceneryLine = "06.30-7f-01.12-000.000.005.255-200";

}  // namespace

int wake(Dialogue& d) {
    const int question = d.add(Turn::Host, 1, -1);
    const int prompt = d.add(Turn::Tcu, std::strlen(kAckAndPrompt), question);
    d.add(Turn::Host, 1, prompt, 0);  // the CR, once the ACK byte is in
    return prompt;
}

Dialogue getRtc() {
    Dialogue d;
    const int prompt = wake(d);
    const int letter = d.add(Turn::Host, line("T"), prompt, 1);
    d.add(Turn::Tcu, line(kClockLine) + line(kReceived), letter);
    return d;
}

Dialogue sceneryUpload(std::size_t n, bool rm) {
    const microseconds pause = rm ? microseconds(0) : kDelayedAckPause;
    Dialogue d;
    const int prompt = wake(d);
    const int letter = d.add(Turn::Host, line("F"), prompt, 1);
    const int menu = d.add(Turn::Tcu, line(">"), letter);
    const int open = d.add(Turn::Host, line("<"), menu);
    int ack = d.add(Turn::Tcu, line("ACK"), open);
    for (std::size_t i = 0; i < n; ++i) {
        const int entry = d.add(Turn::Host, line(kSceneryLine), ack, -1, pause);
        ack = d.add(Turn::Tcu, line("ACK"), entry);
    }
    // The closing line waits out the pause as well, so n entries make n + 1 pauses: 1000 entries
    // in mode D wait 1001 * 200 ms = 200.2 s. With no entries, ack is still the answer to "<".
    const int close = d.add(Turn::Host, line(">"), ack, -1, pause);
    d.add(Turn::Tcu, line(kReceived), close);
    // In mode R the job is done as ">" goes out; the "#receive" comes after.
    if (rm) d.endAfter = ack;
    return d;
}

Dialogue sceneryDownload(std::size_t n) {
    Dialogue d;
    const int prompt = wake(d);
    const int letter = d.add(Turn::Host, line("L"), prompt, 1);
    // A single turn, since the host acknowledges nothing in between. For 1000 entries it is 2 +
    // 35000 + 2 + 9 = 35013 bytes.
    d.add(Turn::Tcu, line("<") + n * line(kSceneryLine) + line(">") + line(kReceived), letter);
    return d;
}

}  // namespace dialogues

}  // namespace bench
