// Every radio unit one TCU hears: who sent it a frame, what it said last,
// how well it is heard and since when. The table varno, VarnoPad and the
// bridge show, fed with the frame records of the monitor lines.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/FrameDecoder.h"
#include "client/Readings.h"

namespace client {

using WallClock = std::chrono::system_clock;

enum class UnitKind { Unit, Sensor };
// "unit", "sensor".
const char* kindWord(UnitKind kind);

using UnitAddress = std::array<int, 4>;
// "12.134.0.1".
std::string addressText(const UnitAddress& address);
// One number per address that sorts as the addresses do (each number of a
// frame's address has three digits).
std::uint64_t addressKey(const UnitAddress& address);

struct Unit {
    // The signal strengths the mean is taken over.
    static constexpr std::size_t kRecentSignals = 20;

    UnitAddress address{};
    UnitKind kind = UnitKind::Unit;
    // The last readable value in the operator's units: a unit's brightness
    // in percent, a sensor's reading -100...100 (judge() tells how light).
    bool hasValue = false;
    int value = 0;
    // Signal strength in dBm: the last, the lowest, the mean of the last
    // kRecentSignals. A frame without one leaves them.
    bool hasSignal = false;
    int signalDbm = 0;
    int lowestDbm = 0;
    std::uint64_t frames = 0;
    WallClock::time_point firstSeen{};
    WallClock::time_point lastSeen{};

    double meanDbm() const { return recentCount_ ? static_cast<double>(recentSum_) / recentCount_ : 0.0; }
    Brightness brightness() const { return judge(value); }

    // Takes in one frame's signal strength in dBm.
    void addSignal(int dbm);
    // The same unit as another table heard it (the same TCU in an earlier
    // run of the driver): what it was heard with last, the frames, first
    // sighting and lowest strength of both, the recent strengths of both in
    // the order they came.
    void join(const Unit& other);

private:
    // The recent strengths, oldest first.
    std::vector<int> recentSignals() const;

    std::array<std::int16_t, kRecentSignals> recent_{};
    std::uint8_t recentCount_ = 0;
    std::uint8_t recentNext_ = 0;
    int recentSum_ = 0;
};

class UnitTable {
public:
    struct Limits {
        // Unheard this long, a unit is quiet.
        std::chrono::seconds quietAfter{120};
        // Units kept; to make room the quiet ones heard longest ago go
        // first, then those heard longest ago.
        std::size_t capacity = 4096;
    };

    enum class Heard {
        NotAUnit,  // no received frame: the TCU's own (TX) or another direction
        Updated,
        Added,
    };

    UnitTable() = default;
    explicit UnitTable(Limits limits) : limits_(limits) {}

    // Takes in one decoded frame heard at the given time.
    Heard hear(const FrameRecord& record, WallClock::time_point at);
    // Takes in what an earlier table of the same TCU heard: its units join
    // these (Unit::join), the bound holds as for frames, and its drops count.
    void absorb(const UnitTable& earlier);

    bool quiet(const Unit& unit, WallClock::time_point now) const { return now - unit.lastSeen >= limits_.quietAfter; }

    // Every unit, sorted by address.
    std::vector<Unit> units() const;
    // Every unit, in no order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const auto& entry : units_) visit(entry.second);
    }
    const Unit* find(const UnitAddress& address) const;
    std::size_t size() const { return units_.size(); }
    bool empty() const { return units_.empty(); }
    // Units dropped to make room, since the table began.
    std::uint64_t dropped() const { return dropped_; }
    const Limits& limits() const { return limits_; }
    void setQuietAfter(std::chrono::seconds quietAfter) { limits_.quietAfter = quietAfter; }

private:
    void makeRoom();

    Limits limits_;
    std::unordered_map<std::uint64_t, Unit> units_;
    std::uint64_t dropped_ = 0;
};

}  // namespace client
