/*
 * Collects received frames into one record per sending address and keeps the number of records
 * within a bound. A frame finds or creates its unit, then updates its count, time, value and
 * signal strengths; creating one in a full table first evicts the unit heard longest ago. Each
 * unit holds a ring of recent strengths with a running sum, so its mean costs no loop. Merging an
 * earlier table uses the same ring and the same eviction. Nothing here locks, so callers on
 * several threads must do so themselves.
 */
#include "client/UnitTable.h"

#include <algorithm>

namespace client {

std::uint64_t addressKey(const UnitAddress& a) {
    std::uint64_t key = 0;
    for (const int n : a) key = key * 1000 + static_cast<std::uint64_t>(n < 0 ? 0 : n % 1000);
    return key;
}

const char* kindWord(UnitKind kind) { return kind == UnitKind::Sensor ? "sensor" : "unit"; }

std::string addressText(const UnitAddress& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

void Unit::addSignal(int dbm) {
    // The lowest covers every strength taken in, not just those still in the ring; the first one
    // sets it whatever its size.
    if (!hasSignal || dbm < lowestDbm) lowestDbm = dbm;
    hasSignal = true;
    signalDbm = dbm;
    // In a full ring the next slot holds the oldest strength, which must leave the sum before it
    // is overwritten.
    if (recentCount_ == kRecentSignals) recentSum_ -= recent_[recentNext_];
    else ++recentCount_;
    recent_[recentNext_] = static_cast<std::int16_t>(dbm);
    recentSum_ += dbm;
    recentNext_ = static_cast<std::uint8_t>((recentNext_ + 1) % kRecentSignals);
}

std::vector<int> Unit::recentSignals() const {
    std::vector<int> out;
    // The oldest is where the next goes once the ring is full, else at 0.
    const std::size_t first = recentCount_ == kRecentSignals ? recentNext_ : 0;
    for (std::size_t i = 0; i < recentCount_; ++i) out.push_back(recent_[(first + i) % kRecentSignals]);
    return out;
}

void Unit::join(const Unit& other) {
    const bool otherNewer = other.lastSeen > lastSeen;
    // Both sides are copied because this unit is also the result: assigning to it would otherwise
    // destroy one of the inputs. On equal times this unit counts as the newer.
    const Unit older = otherNewer ? *this : other;
    const Unit newer = otherNewer ? other : *this;
    Unit& out = *this;
    out = newer;
    out.frames = older.frames + newer.frames;
    out.firstSeen = std::min(older.firstSeen, newer.firstSeen);
    if (!newer.hasValue && older.hasValue) {
        out.hasValue = true;
        out.value = older.value;
    }
    // The ring is emptied and refilled through addSignal, older strengths first. With 15 older and
    // 10 newer ones, the 5 oldest fall out and 20 remain.
    out.hasSignal = false;
    out.recentCount_ = 0;
    out.recentNext_ = 0;
    out.recentSum_ = 0;
    for (const Unit* u : {&older, &newer})
        for (const int dbm : u->recentSignals()) out.addSignal(dbm);
    // The refill saw only strengths still in the rings; a lower one may have left them long ago,
    // so the lowest is taken from the two records instead.
    if (older.hasSignal && newer.hasSignal) out.lowestDbm = std::min(older.lowestDbm, newer.lowestDbm);
    else if (older.hasSignal || newer.hasSignal) out.lowestDbm = older.hasSignal ? older.lowestDbm : newer.lowestDbm;
    if (!newer.hasSignal && older.hasSignal) out.signalDbm = older.signalDbm;
}

UnitTable::Heard UnitTable::hear(const FrameRecord& record, WallClock::time_point at) {
    // What the TCU sends itself is no unit's; only received frames are.
    if (record.direction != "RX") return Heard::NotAUnit;
    const std::uint64_t key = addressKey(record.ip);
    auto it = units_.find(key);
    Heard heard = Heard::Updated;
    if (it == units_.end()) {
        // With no capacity there is nothing to evict, and inserting would break the bound.
        if (limits_.capacity == 0) return Heard::NotAUnit;
        if (units_.size() >= limits_.capacity) makeRoom();
        Unit unit;
        unit.address = record.ip;
        // The kind is settled by the first frame; later frames are read according to it.
        unit.kind = record.isSensor() ? UnitKind::Sensor : UnitKind::Unit;
        unit.firstSeen = at;
        it = units_.emplace(key, unit).first;
        heard = Heard::Added;
    }
    Unit& unit = it->second;
    ++unit.frames;
    unit.lastSeen = at;
    // An unreadable value (-1) leaves the last one.
    if (record.hasValue && record.value >= 0) {
        unit.hasValue = true;
        unit.value = unit.kind == UnitKind::Sensor ? sensorReading(record.value) : brightnessPercent(record.value);
    }
    if (record.hasRssi && record.rssi >= 0) unit.addSignal(signalDbm(record.rssi));
    return heard;
}

void UnitTable::absorb(const UnitTable& earlier) {
    dropped_ += earlier.dropped_;
    // All units go in before any is evicted, so the bound keeps the most recently heard of both
    // tables, whichever table they came from.
    for (const auto& entry : earlier.units_) {
        const auto it = units_.find(entry.first);
        if (it == units_.end()) units_.emplace(entry.first, entry.second);
        else it->second.join(entry.second);
    }
    while (units_.size() > limits_.capacity) makeRoom();
}

void UnitTable::makeRoom() {
    // The unit heard longest ago: a quiet one whenever any is quiet, since
    // quiet is "heard before now - quietAfter". Ties go by address.
    auto oldest = units_.end();
    // This looks at every unit, but runs only when one has to go. The map has no useful order, so
    // the tie rule is what makes the choice repeatable.
    for (auto it = units_.begin(); it != units_.end(); ++it) {
        if (oldest == units_.end() || it->second.lastSeen < oldest->second.lastSeen ||
            (it->second.lastSeen == oldest->second.lastSeen && it->first < oldest->first))
            oldest = it;
    }
    if (oldest == units_.end()) return;
    units_.erase(oldest);
    ++dropped_;
}

std::vector<Unit> UnitTable::units() const {
    std::vector<std::pair<std::uint64_t, const Unit*>> sorted;
    sorted.reserve(units_.size());
    // Pointers are sorted instead of units, so that each unit is copied just once, into the
    // result.
    for (const auto& entry : units_) sorted.emplace_back(entry.first, &entry.second);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Unit> out;
    out.reserve(sorted.size());
    for (const auto& entry : sorted) out.push_back(*entry.second);
    return out;
}

const Unit* UnitTable::find(const UnitAddress& address) const {
    const auto it = units_.find(addressKey(address));
    // The pointer stays good while other units are added, but not once this unit is evicted.
    return it == units_.end() ? nullptr : &it->second;
}

}  // namespace client
