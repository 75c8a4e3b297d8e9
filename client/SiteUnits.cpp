#include "client/SiteUnits.h"

#include "client/Identity.h"
#include "client/Protocol.h"
#include "protocol/FixedTexts.h"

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

void SiteUnits::observe(const jsonx::json& message) {
    if (kindOf(message) != MessageKind::Info) return;
    const std::string event = infoEvent(message);
    const jsonx::json& data = message.find("info").find("data");
    if (event == "greeter") {
        newRun();
    } else if (event == "channels") {
        for (const jsonx::json& entry : data.items()) {
            const int ch = intOr(entry.find("channel"), -1);
            const jsonx::json& serial = entry.find("port").find("serial");
            if (ch >= 0 && serial.kind() == jsonx::json::String) identify(ch, serial.text());
        }
    } else if (event == "connect_indication") {
        const int ch = intOr(data.find("ch"), intOr(message.find("ch"), -1));
        const jsonx::array_t& mac = data.find("mac").items();
        if (ch < 0 || mac.size() != 4) return;
        std::array<int, 4> address{};
        for (std::size_t i = 0; i < address.size(); ++i) address[i] = intOr(mac[i], -1);
        identify(ch, address);
    }
}

void SiteUnits::newRun() {
    for (auto& entry : tables_) {
        const auto known = known_.find(entry.first);
        const std::string key = known == known_.end() ? std::string() : keyOf(known->second);
        if (key.empty()) continue;
        auto it = waiting_.find(key);
        if (it == waiting_.end()) waiting_.emplace(key, std::move(entry.second));
        else it->second.absorb(entry.second);
    }
    tables_.clear();
    known_.clear();
}

void SiteUnits::identify(int channel, const std::string& serial) {
    Known& known = known_[channel];
    known.serial = serial == protocol::kFactorySerial ? std::string() : serial;
    claim(channel, keyOf(known));
}

void SiteUnits::identify(int channel, const std::array<int, 4>& radioAddress) {
    Known& known = known_[channel];
    known.radioAddress = radioAddress;
    claim(channel, keyOf(known));
}

std::string SiteUnits::keyOf(const Known& known) {
    if (!known.serial.empty()) return "serial " + known.serial;
    if (known.radioAddress) return "radio " + radioAddressText(*known.radioAddress);
    return {};
}

void SiteUnits::claim(int channel, const std::string& key) {
    if (key.empty()) return;
    const auto it = waiting_.find(key);
    if (it == waiting_.end()) return;
    auto table = tables_.find(channel);
    if (table == tables_.end()) tables_.emplace(channel, std::move(it->second));
    else table->second.absorb(it->second);
    waiting_.erase(it);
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
    for (auto& entry : waiting_) entry.second.setQuietAfter(quietAfter);
}

std::string SiteUnits::fullNote(int channel, std::size_t capacity) {
    return "Units: the TCU on channel " + std::to_string(channel) + " hears more than " + std::to_string(capacity) +
           " units; those heard longest ago leave its table";
}

}  // namespace client
