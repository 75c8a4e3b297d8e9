// The units every TCU of one driver hears, a table per TCU by its channel,
// fed with the driver's monitor messages as they come.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/UnitTable.h"
#include "json/jsonx.h"

namespace client {

class SiteUnits {
public:
    // Said once per TCU, when its table is first full and begins to drop
    // units: a line for the monitor.
    using Note = std::function<void(int channel, const std::string& text)>;

    explicit SiteUnits(UnitTable::Limits limits = {}, Note note = {}) : limits_(limits), note_(std::move(note)) {}

    // One of the driver's monitor messages ({"monitor","ch","tm"}): the frame
    // its line reports, if any, into the table of the channel it names.
    UnitTable::Heard hear(const jsonx::json& monitorMessage, WallClock::time_point at);
    // A decoded frame of the TCU on channel.
    UnitTable::Heard hear(int channel, const FrameRecord& record, WallClock::time_point at);

    // The table of channel; null while it has heard no unit.
    const UnitTable* find(int channel) const;
    // The channels that have a table, in order.
    std::vector<int> channels() const;
    void setQuietAfter(std::chrono::seconds quietAfter);
    const UnitTable::Limits& limits() const { return limits_; }
    void clear() { tables_.clear(); }

    // The note for a TCU whose table is full.
    static std::string fullNote(int channel, std::size_t capacity);

private:
    UnitTable::Limits limits_;
    Note note_;
    std::map<int, UnitTable> tables_;
};

}  // namespace client
