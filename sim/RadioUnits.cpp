/*
 * Keeps units and sensors in one list, even places units and odd ones sensors, and makes up the
 * frames they send. A request takes the next heard place from a cursor per kind, then derives
 * value and strength from that place's own count of frames sent. Quietness is worked out from the
 * elapsed time the caller passes in, so no timer or stored state drives it.
 */
#include "sim/RadioUnits.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr int kPerGroup = 99;  // last address numbers 1..99, then the next third number

// The wave the first unit and sensor have always shown, per unit shifted.
int wave(unsigned slot, int index) {
    return static_cast<int>(std::lround(40 * std::sin(slot / 6.0 + 0.9 * (index / 2))));
}

}  // namespace

void RadioUnits::setCount(int count) {
    count_ = std::clamp(count, 0, kMaxCount);
    // Counts and cursors restart even for places that stay; only quiet-by-hand marks below the new
    // count survive.
    sent_.assign(static_cast<std::size_t>(count_), 0);
    nextUnit_ = 0;
    nextSensor_ = 0;
    for (auto it = quietByHand_.begin(); it != quietByHand_.end();)
        it = *it >= count_ ? quietByHand_.erase(it) : std::next(it);
}

RadioUnits::Address RadioUnits::address(int index, int ip0, int ip1) {
    // A unit and the sensor after it share k: index 199 gives k = 99, so the sensor at ip1 + 100
    // ends in 1.1.
    const int k = index / 2;
    return {ip0, isSensor(index) ? ip1 + 100 : ip1, k / kPerGroup, k % kPerGroup + 1};
}

std::optional<int> RadioUnits::indexOf(const Address& a, int ip0, int ip1) const {
    if (a[0] != ip0 || (a[1] != ip1 && a[1] != ip1 + 100) || a[3] < 1 || a[3] > kPerGroup || a[2] < 0) return std::nullopt;
    const int index = 2 * (a[2] * kPerGroup + a[3] - 1) + (a[1] == ip1 + 100 ? 1 : 0);
    if (index >= count_) return std::nullopt;
    return index;
}

bool RadioUnits::quiet(int index, Duration sinceStart) const {
    if (quietByHand_.count(index)) return true;
    if (!fallsQuiet(index)) return false;
    // Index 2 is first heard for 80 s, then quiet from 80 to 230 s and heard again until 380 s.
    const Duration heardFirst = kHeardFirst + std::chrono::seconds(10) * index;
    if (sinceStart < heardFirst) return false;
    return (sinceStart - heardFirst) % (2 * Duration(kQuietSpan)) < Duration(kQuietSpan);
}

void RadioUnits::setQuietByHand(int index, bool quiet) {
    if (quiet) quietByHand_.insert(index);
    else quietByHand_.erase(index);
}

std::optional<int> RadioUnits::pick(bool sensor, Duration sinceStart) {
    // Places of the kind: units at even indices, sensors at odd ones.
    const int places = sensor ? count_ / 2 : (count_ + 1) / 2;
    int& cursor = sensor ? nextSensor_ : nextUnit_;
    // With no places the loop never runs, so the modulo by places cannot divide by zero.
    for (int tried = 0; tried < places; ++tried) {
        const int index = 2 * (cursor % places) + (sensor ? 1 : 0);
        // The cursor moves past quiet places too, so the next call starts after the one returned.
        cursor = (cursor + 1) % places;
        if (!quiet(index, sinceStart)) return index;
    }
    return std::nullopt;
}

std::optional<RadioFrame> RadioUnits::next(bool sensor, int ip0, int ip1, Duration sinceStart) {
    std::optional<int> index = pick(sensor, sinceStart);
    if (!index) index = pick(!sensor, sinceStart);
    if (!index) return std::nullopt;
    const int i = *index;
    // The slot numbers the first pair had when it was alone: unit 1, 4, 7
    // ..., sensor 2, 5, 8 ...
    const unsigned slot = 3 * sent_[static_cast<std::size_t>(i)]++ + 1 + (isSensor(i) ? 1 : 0);
    const int w = wave(slot, i);
    const int farther = 4 * (i / 2);  // units further down the list are heard less well
    RadioFrame f;
    if (isSensor(i)) {
        // The floor of 8 keeps strengths positive far down the list, where farther exceeds the
        // base.
        f = sensorFrame(ip0, ip1, 76 + w, std::max(8, 170 - w - farther));
    } else {
        f = tcuFrame("RX", ip0, ip1, static_cast<int>((slot * 23 + 41 * static_cast<unsigned>(i / 2)) % 256),
                     std::max(8, 150 + w - farther));
    }
    f.address = address(i, ip0, ip1);
    return f;
}

std::string RadioUnits::describe(int ip0, int ip1, Duration sinceStart) const {
    std::string out;
    for (int i = 0; i < count_; ++i) {
        const Address a = address(i, ip0, ip1);
        out += "\n" + std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
               std::to_string(a[3]) + (isSensor(i) ? " sensor " : " unit ") + (quiet(i, sinceStart) ? "quiet" : "heard");
    }
    return out;
}

}  // namespace sim
