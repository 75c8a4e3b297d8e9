// When a TCU's <tcu>/units topic goes out, and which of its units Home
// Assistant is told about. The retained list changes on what matters to a
// reader, not on every frame: at most once every kInterval, and only when a
// unit came or went, changed its kind or its quiet state, or its signal
// strength moved kSignalStep dB or more from what was published. The first
// list waits until no new unit has come for kSettle, so that it names the
// units in reach rather than the first one heard.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/UnitTable.h"

namespace bridge {

class UnitsPublisher {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kInterval{10};
    static constexpr int kSignalStep = 3;
    static constexpr std::chrono::seconds kSettle{1};

    // The table differs from what went out last in something that matters.
    bool changed(const client::UnitTable& table, client::WallClock::time_point now) const;
    // Changed, and the interval since the last publication has passed (the
    // first: the table has not grown for kSettle). Asked at least as often
    // as kSettle, as the bridge's one-second tick does.
    bool due(const client::UnitTable& table, client::WallClock::time_point now, Clock::time_point at);
    // What went out at at.
    void published(const client::UnitTable& table, client::WallClock::time_point now, Clock::time_point at);
    // Nothing has gone out (a new TCU id, a broker that may have lost it all).
    void reset() {
        last_.clear();
        sent_ = false;
        grew_ = false;
        size_ = 0;
        announced_.clear();
    }
    // The lists go out for TCU tcu: for another than before (its channel
    // numbered afresh by a new run of varnod's driver) nothing has gone out.
    void publishFor(const std::string& tcu) {
        if (tcu == tcu_) return;
        reset();
        tcu_ = tcu;
    }

    // The units to announce (not announced yet) and to withdraw (announced,
    // no longer in the table); what is returned counts as done.
    struct Announcements {
        std::vector<client::Unit> add;
        std::vector<client::UnitAddress> remove;
    };
    Announcements announce(const client::UnitTable& table);
    // Every unit announced, to withdraw them all; none afterwards.
    std::vector<client::UnitAddress> withdrawAll();

private:
    struct Seen {
        client::UnitKind kind = client::UnitKind::Unit;
        bool quiet = false;
        bool hasSignal = false;
        int dbm = 0;
    };
    std::map<std::uint64_t, Seen> last_;
    bool sent_ = false;
    Clock::time_point sentAt_{};
    // Before the first list: the table's size when last asked, and since when.
    std::size_t size_ = 0;
    bool grew_ = false;
    Clock::time_point grewAt_{};
    std::map<std::uint64_t, client::UnitAddress> announced_;
    std::string tcu_;
};

}  // namespace bridge
