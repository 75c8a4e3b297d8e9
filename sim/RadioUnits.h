// The radio units a simulated TCU hears: luminaire units of its
// installation (its own two address numbers, then 0.1, 0.2, ...) and
// brightness sensors (second number + 100), in turn. Their signal
// strengths wander; now and then one falls quiet for a while and comes
// back, and any can be made quiet by hand.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/Frames.h"

namespace sim {

class RadioUnits {
public:
    using Duration = std::chrono::steady_clock::duration;
    using Address = std::array<int, 4>;

    // VarnoSim's units unless told otherwise; a Simulator starts with the
    // first unit and the first sensor alone.
    static constexpr int kDefaultCount = 6;
    static constexpr int kFirstPair = 2;
    static constexpr int kMaxCount = 10000;
    // A unit that falls quiet by itself is heard for kHeardFirst (plus ten
    // seconds per place in the list), then in turns of kQuietSpan quiet and
    // kQuietSpan heard: longer than the 120 s after which hosts call a unit
    // quiet.
    static constexpr std::chrono::seconds kHeardFirst{60};
    static constexpr std::chrono::seconds kQuietSpan{150};

    explicit RadioUnits(int count = kFirstPair) { setCount(count); }

    // 0 ... kMaxCount; even places are units, odd ones sensors.
    void setCount(int count);
    int count() const { return count_; }
    static bool isSensor(int index) { return index % 2 == 1; }
    // The address of the unit at index of the TCU with network address ip0.ip1.
    static Address address(int index, int ip0, int ip1);
    // The index of address among count units of TCU ip0.ip1, or nothing.
    std::optional<int> indexOf(const Address& address, int ip0, int ip1) const;

    // Every third unit from the third on falls quiet by itself.
    static bool fallsQuiet(int index) { return index % 3 == 2; }
    // Quiet at this time since the simulator started: by itself or by hand.
    bool quiet(int index, Duration sinceStart) const;
    void setQuietByHand(int index, bool quiet);

    // A received frame: from the next sensor (or unit) in turn that is
    // heard now, from one of the other kind when none is; nothing when all
    // are quiet.
    std::optional<RadioFrame> next(bool sensor, int ip0, int ip1, Duration sinceStart);

    // "12.34.0.1 unit heard" a line, for the control command.
    std::string describe(int ip0, int ip1, Duration sinceStart) const;

private:
    std::optional<int> pick(bool sensor, Duration sinceStart);

    int count_ = 0;
    int nextUnit_ = 0;    // round-robin cursors, over the units and the sensors
    int nextSensor_ = 0;
    std::vector<unsigned> sent_;  // frames each unit has sent
    std::set<int> quietByHand_;
};

}  // namespace sim
