// The time a serial line takes, as a TCU behind its USB bridge has it: bytes
// go out one after another at the baud rate (8N1, ten bits a byte) and reach
// the other end a fixed latency later (the bridge's USB frame). The
// simulator paces each direction of its pseudo-terminal with it, and the
// benchmarks' wire-time model computes a dialogue's limit with the same sums.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace sim {

struct WireSettings {
    static constexpr int kBitsPerByte = 10;   // start bit, eight data bits, stop bit
    static constexpr long kDefaultBaud = 115200;
    static constexpr std::chrono::microseconds kDefaultLatency{1000};

    long baud = 0;                            // 0: bytes take no time on the line
    std::chrono::microseconds latency{0};     // per direction

    // A line at baud with the USB bridge's latency.
    static WireSettings at(long baud = kDefaultBaud, std::chrono::microseconds latency = kDefaultLatency) {
        return WireSettings{baud, latency};
    }
    // False for the memory-speed pseudo-terminal: no pacing at all.
    bool paced() const { return baud > 0 || latency.count() > 0; }
    // How long count bytes occupy the line, to the nanosecond below.
    std::chrono::nanoseconds bytesTime(std::uint64_t count) const;
};

// One direction of the line. A byte's arrival is computed from the start of
// the run of back-to-back bytes it belongs to, never by adding per-byte
// times, so the pacing holds exactly over any length.
class WireLine {
public:
    using Clock = std::chrono::steady_clock;

    // Bytes handed to the line together: where they stand in their run.
    struct Span {
        Clock::time_point runStart{};
        std::uint64_t first = 0;   // index in the run of the span's first byte
        std::size_t count = 0;
    };

    explicit WireLine(WireSettings settings = {}) : settings_(settings) {}

    const WireSettings& settings() const { return settings_; }
    // Hands count bytes to the line at time sent; they go out once the bytes
    // before them have (a line that fell idle starts a new run at sent).
    Span send(Clock::time_point sent, std::size_t count);
    // When byte i of span is at the other end: its last bit sent, plus the latency.
    Clock::time_point arrival(const Span& span, std::size_t i) const;
    // How many of span's bytes are at the other end at now.
    std::size_t arrivedBy(const Span& span, Clock::time_point now) const;
    // When the last byte handed over has left the line.
    Clock::time_point freeAt() const;

private:
    WireSettings settings_;
    Clock::time_point runStart_{};
    std::uint64_t runBytes_ = 0;
    bool started_ = false;
};

}  // namespace sim
