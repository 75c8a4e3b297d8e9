#include "client/SiteUnits.h"

#include "client/Protocol.h"

namespace client {

UnitTable::Heard SiteUnits::hear(const jsonx::json& message, WallClock::time_point at) {
    const jsonx::json& monitor = message.find("monitor");
    if (monitor.kind() != jsonx::json::String) return UnitTable::Heard::NotAUnit;
    const std::optional<FrameRecord> record = decodeFrame(monitorLine(message));
    if (!record) return UnitTable::Heard::NotAUnit;
    // The message's channel holds; the line's tag names it when it has none.
    const jsonx::json& ch = message.find("ch");
    const bool hasChannel = ch.kind() == jsonx::json::Integer || ch.kind() == jsonx::json::Unsigned;
    return hear(hasChannel ? static_cast<int>(ch.toInt()) : record->channel, *record, at);
}

UnitTable::Heard SiteUnits::hear(int channel, const FrameRecord& record, WallClock::time_point at) {
    // Frames the TCU sends make no table.
    if (record.direction != "RX") return UnitTable::Heard::NotAUnit;
    auto it = tables_.find(channel);
    if (it == tables_.end()) it = tables_.emplace(channel, UnitTable(limits_)).first;
    UnitTable& table = it->second;
    const std::uint64_t droppedBefore = table.dropped();
    const UnitTable::Heard heard = table.hear(record, at);
    if (droppedBefore == 0 && table.dropped() > 0 && note_) note_(channel, fullNote(channel, limits_.capacity));
    return heard;
}

const UnitTable* SiteUnits::find(int channel) const {
    const auto it = tables_.find(channel);
    return it == tables_.end() ? nullptr : &it->second;
}

std::vector<int> SiteUnits::channels() const {
    std::vector<int> out;
    for (const auto& entry : tables_) out.push_back(entry.first);
    return out;
}

void SiteUnits::setQuietAfter(std::chrono::seconds quietAfter) {
    limits_.quietAfter = quietAfter;
    for (auto& entry : tables_) entry.second.setQuietAfter(quietAfter);
}

std::string SiteUnits::fullNote(int channel, std::size_t capacity) {
    return "Units: the TCU on channel " + std::to_string(channel) + " hears more than " + std::to_string(capacity) +
           " units; those heard longest ago leave its table";
}

}  // namespace client
