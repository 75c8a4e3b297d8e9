/*
 * Compares a TCU's unit table with what was last sent, to decide when the list is worth sending
 * again. The caller asks due, sends, and then reports it with published, which takes the snapshot
 * that changed compares against. Announcements are tracked separately by address, so they do not
 * wait for the list.
 */
#include "bridge/UnitsPublisher.h"

#include <cstdlib>

namespace bridge {

bool UnitsPublisher::changed(const client::UnitTable& table, client::WallClock::time_point now) const {
    if (!sent_) return !table.empty();
    // Sizes alone would miss one unit replacing another; the lookup below finds that as an unknown
    // address.
    if (table.size() != last_.size()) return true;
    bool differs = false;
    table.forEach([&](const client::Unit& unit) {
        if (differs) return;
        const auto it = last_.find(client::addressKey(unit.address));
        if (it == last_.end()) {
            differs = true;
            return;
        }
        const Seen& seen = it->second;
        // Measured from the published value, so slow drift adds up: after -70, -72 is not enough
        // but -73 is.
        differs = seen.kind != unit.kind || seen.quiet != table.quiet(unit, now) || seen.hasSignal != unit.hasSignal ||
                  (unit.hasSignal && std::abs(unit.signalDbm - seen.dbm) >= kSignalStep);
    });
    return differs;
}

bool UnitsPublisher::due(const client::UnitTable& table, client::WallClock::time_point now, Clock::time_point at) {
    if (!sent_) {
        // grew_ is false on the first call, which starts the wait even if the table is empty and
        // its size equals size_.
        if (table.size() != size_ || !grew_) {
            size_ = table.size();
            grew_ = true;
            grewAt_ = at;
        }
        return !table.empty() && at - grewAt_ >= kSettle;
    }
    if (at - sentAt_ < kInterval) return false;
    return changed(table, now);
}

void UnitsPublisher::published(const client::UnitTable& table, client::WallClock::time_point now, Clock::time_point at) {
    last_.clear();
    table.forEach([&](const client::Unit& unit) {
        last_[client::addressKey(unit.address)] = Seen{unit.kind, table.quiet(unit, now), unit.hasSignal, unit.signalDbm};
    });
    sent_ = true;
    sentAt_ = at;
}

UnitsPublisher::Announcements UnitsPublisher::announce(const client::UnitTable& table) {
    Announcements out;
    table.forEach([&](const client::Unit& unit) {
        if (announced_.emplace(client::addressKey(unit.address), unit.address).second) out.add.push_back(unit);
    });
    for (auto it = announced_.begin(); it != announced_.end();) {
        if (table.find(it->second)) {
            ++it;
            continue;
        }
        out.remove.push_back(it->second);
        // erase returns the next entry; the old iterator is no longer valid.
        it = announced_.erase(it);
    }
    return out;
}

std::vector<client::UnitAddress> UnitsPublisher::withdrawAll() {
    std::vector<client::UnitAddress> out;
    for (const auto& entry : announced_) out.push_back(entry.second);
    announced_.clear();
    return out;
}

}  // namespace bridge
