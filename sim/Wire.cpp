/*
 * Computes when bytes cross a serial line, without sleeping or doing any I/O. send() places bytes
 * in a run of back-to-back traffic and returns a span; arrival() and arrivedBy() turn that span
 * into times or counts. A span carries its own run start, so it stays usable after a new run
 * begins.
 */
#include "sim/Wire.h"

#include <algorithm>

namespace sim {

namespace {

using Wide = unsigned __int128;
constexpr std::uint64_t kNanosPerSecond = 1000000000;

}  // namespace

std::chrono::nanoseconds WireSettings::bytesTime(std::uint64_t count) const {
    if (baud <= 0) return std::chrono::nanoseconds(0);
    // 128 bits keep the product with kNanosPerSecond from overflowing at large counts.
    const Wide bits = static_cast<Wide>(count) * kBitsPerByte;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(bits * kNanosPerSecond / static_cast<Wide>(baud)));
}

WireLine::Span WireLine::send(Clock::time_point sent, std::size_t count) {
    // A byte handed over as the one before leaves goes on in the same run.
    if (!started_ || sent > freeAt()) {
        runStart_ = sent;
        runBytes_ = 0;
        started_ = true;
    }
    Span span{runStart_, runBytes_, count};
    runBytes_ += count;
    return span;
}

WireLine::Clock::time_point WireLine::arrival(const Span& span, std::size_t i) const {
    // Counted from the run's start, so rounding does not add up byte by byte; the +1 makes a byte
    // arrive when its last bit is through.
    return span.runStart + std::chrono::duration_cast<Clock::duration>(settings_.bytesTime(span.first + i + 1)) +
           settings_.latency;
}

std::size_t WireLine::arrivedBy(const Span& span, Clock::time_point now) const {
    if (span.count == 0) return 0;
    const auto sinceStart = now - span.runStart - settings_.latency;
    // Must precede the cast to unsigned, which would turn a negative time into a huge one.
    if (sinceStart.count() < 0) return 0;
    if (settings_.baud <= 0) return span.count;
    // The estimate from the elapsed time, then set right against arrival()
    // itself so that both always agree to the nanosecond.
    const auto nanos = static_cast<Wide>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count());
    const Wide done = nanos * static_cast<Wide>(settings_.baud) / (static_cast<Wide>(WireSettings::kBitsPerByte) * kNanosPerSecond);
    std::size_t n = 0;
    // With first 10, done 13 and count 2, this gives min(3, 2) = 2.
    if (done > span.first) n = static_cast<std::size_t>(std::min<Wide>(done - span.first, span.count));
    while (n < span.count && arrival(span, n) <= now) ++n;
    while (n > 0 && arrival(span, n - 1) > now) --n;
    return n;
}

WireLine::Clock::time_point WireLine::freeAt() const {
    return runStart_ + std::chrono::duration_cast<Clock::duration>(settings_.bytesTime(runBytes_));
}

}  // namespace sim
