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
    if (!hasSignal || dbm < lowestDbm) lowestDbm = dbm;
    hasSignal = true;
    signalDbm = dbm;
    if (recentCount_ == kRecentSignals) recentSum_ -= recent_[recentNext_];
    else ++recentCount_;
    recent_[recentNext_] = static_cast<std::int16_t>(dbm);
    recentSum_ += dbm;
    recentNext_ = static_cast<std::uint8_t>((recentNext_ + 1) % kRecentSignals);
}

UnitTable::Heard UnitTable::hear(const FrameRecord& record, WallClock::time_point at) {
    // What the TCU sends itself is no unit's; only received frames are.
    if (record.direction != "RX") return Heard::NotAUnit;
    const std::uint64_t key = addressKey(record.ip);
    auto it = units_.find(key);
    Heard heard = Heard::Updated;
    if (it == units_.end()) {
        if (limits_.capacity == 0) return Heard::NotAUnit;
        if (units_.size() >= limits_.capacity) makeRoom();
        Unit unit;
        unit.address = record.ip;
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

void UnitTable::makeRoom() {
    // The unit heard longest ago: a quiet one whenever any is quiet, since
    // quiet is "heard before now - quietAfter". Ties go by address.
    auto oldest = units_.end();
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
    for (const auto& entry : units_) sorted.emplace_back(entry.first, &entry.second);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Unit> out;
    out.reserve(sorted.size());
    for (const auto& entry : sorted) out.push_back(*entry.second);
    return out;
}

const Unit* UnitTable::find(const UnitAddress& address) const {
    const auto it = units_.find(addressKey(address));
    return it == units_.end() ? nullptr : &it->second;
}

}  // namespace client
