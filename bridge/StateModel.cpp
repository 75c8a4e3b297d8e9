/*
 * Folds driver events into one record per channel and tells the caller which channels to publish
 * again. Event handlers move a channel between the link states, while the setters store values
 * learned separately and refuse channels that no event has introduced. Records are not removed, so
 * a lost TCU keeps its address, and with it its id, until it connects again. When a TCU reappears
 * on another channel, onConnect marks the old record superseded and channelOf passes over it.
 */
#include "bridge/StateModel.h"

#include "bridge/Topics.h"

namespace bridge {

const char* linkStateName(LinkState state) {
    switch (state) {
    case LinkState::Initialising: return "initialising";
    case LinkState::Connected: return "connected";
    case LinkState::Lost: return "lost";
    case LinkState::GivenUp: return "given up";
    }
    // Reached only by a value outside the enumeration; the switch has no default.
    return "unknown";
}

std::string TcuState::id() const {
    // The id changes from the channel form to the address form once a connection has delivered the
    // address, so the same channel can answer to two ids over its life.
    if (mac) return tcuIdFromMac((*mac)[0], (*mac)[1], (*mac)[2], (*mac)[3]);
    return tcuIdForChannel(ch);
}

jsonx::json TcuState::toJson() const {
    jsonx::json out = jsonx::json::make(jsonx::json::Object);
    out.member("ch") = ch;
    out.member("port") = port;
    out.member("serial") = serial.empty() ? jsonx::json::make(jsonx::json::Null) : jsonx::json(serial);
    // The two address bytes are joined by a dot: 12 and 34 give "12.34".
    out.member("ip") = ip ? jsonx::json(std::to_string((*ip)[0]) + "." + std::to_string((*ip)[1]))
                          : jsonx::json::make(jsonx::json::Null);
    // While the address is unknown, id() would give the channel form, so null is written instead.
    out.member("mac") = mac ? jsonx::json(id()) : jsonx::json::make(jsonx::json::Null);
    out.member("mode") = mode ? jsonx::json(std::string(1, *mode)) : jsonx::json::make(jsonx::json::Null);
    out.member("state") = linkStateName(state);
    out.member("clock_offset_s") =
        clockOffsetS ? jsonx::json(*clockOffsetS) : jsonx::json::make(jsonx::json::Null);
    // A reason can still be stored in other states, so the state decides whether it is shown.
    if ((state == LinkState::Lost || state == LinkState::GivenUp) && !reason.empty()) out.member("reason") = reason;
    return out;
}

jsonx::json TcuSettings::toJson() const {
    jsonx::json out = jsonx::json::make(jsonx::json::Object);
    out.member("max_brightness_pct") = maxBrightnessPct ? jsonx::json(*maxBrightnessPct) : jsonx::json::make(jsonx::json::Null);
    if (fixedPct) {
        jsonx::json groups = jsonx::json::make(jsonx::json::Array);
        // A group that is not fixed appears as -1 inside the array; null stands for the whole
        // table being unknown.
        for (const int percent : *fixedPct) groups.append(jsonx::json(percent));
        out.member("fixed_pct") = groups;
    } else {
        out.member("fixed_pct") = jsonx::json::make(jsonx::json::Null);
    }
    out.member("debug") = debug ? jsonx::json(*debug) : jsonx::json::make(jsonx::json::Null);
    return out;
}

TcuState& StateModel::at(int ch) {
    auto [it, inserted] = channels_.try_emplace(ch);
    // The number is set only on creation, so the record's ch and its map key agree from the start.
    if (inserted) it->second.ch = ch;
    return it->second;
}

std::vector<int> StateModel::onChannels(const jsonx::json& data) {
    std::vector<int> changed;
    for (const jsonx::json& entry : data.items()) {
        const jsonx::json& number = entry.find("channel");
        if (number.kind() != jsonx::json::Integer && number.kind() != jsonx::json::Unsigned) continue;
        const int ch = static_cast<int>(number.toInt());
        if (ch < 0) continue;
        // This must be read before at(), which creates the record and would make every channel
        // look known.
        const bool known = channels_.count(ch) != 0;
        TcuState& tcu = at(ch);
        // The copy is compared by its JSON form further down, so only a difference that would be
        // published counts as a change.
        const TcuState before = tcu;
        tcu.port = entry.find("port").find("name").toText();
        tcu.serial = entry.find("port").find("serial").toText();
        if (entry.find("lost").kind() == jsonx::json::Boolean && entry.find("lost").toBool()) {
            // A channel that is already lost keeps its more exact reason, such as the one from its
            // disconnect event.
            if (tcu.state != LinkState::Lost) tcu.reason = "lost";
            tcu.state = LinkState::Lost;
        } else if (!known) {
            tcu.state = LinkState::Initialising;
        }
        // A known channel without the lost mark keeps its state: a repeated list does not set a
        // connected channel back to initialising.
        if (!known || before.toJson() != tcu.toJson()) changed.push_back(ch);
    }
    return changed;
}

std::vector<int> StateModel::onConnect(const jsonx::json& data) {
    const int ch = static_cast<int>(data.find("ch").toInt());
    if (ch < 0) return {};
    TcuState& tcu = at(ch);
    const jsonx::json& ip = data.find("ip");
    const jsonx::json& mac = data.find("mac");
    // An address of another length is ignored and the earlier value stays. The mask keeps each
    // element within 0 to 255.
    if (ip.items().size() == 2)
        tcu.ip = std::array<int, 2>{static_cast<int>(ip.items()[0].toInt() & 0xFF),
                                    static_cast<int>(ip.items()[1].toInt() & 0xFF)};
    if (mac.items().size() == 4) {
        std::array<int, 4> m{};
        for (std::size_t i = 0; i < 4; ++i) m[i] = static_cast<int>(mac.items()[i].toInt() & 0xFF);
        tcu.mac = m;
    }
    // A TCU plugged back comes on the port it is on now, which may be another.
    if (data.find("port").kind() == jsonx::json::String && !data.find("port").text().empty())
        tcu.port = data.find("port").text();
    tcu.mode = data.find("rm").toBool() ? 'R' : 'D';
    tcu.state = LinkState::Connected;
    tcu.reason.clear();
    // A channel that connects speaks for its TCU again, even if another channel had taken that
    // role before.
    tcu.superseded = false;
    std::vector<int> changed;
    // The id is taken after the address has been stored, so that the search below compares the new
    // identity. If a TCU known on channel 1 connects on channel 4 with the same address, channel 1
    // becomes superseded and both channels are returned.
    const std::string id = tcu.id();
    for (auto& [other, state] : channels_) {
        if (other != ch && !state.superseded && state.id() == id) {
            state.superseded = true;
            changed.push_back(other);
        }
    }
    changed.push_back(ch);
    return changed;
}

std::vector<int> StateModel::onDisconnect(const jsonx::json& data) {
    const int ch = static_cast<int>(data.find("ch").toInt());
    if (ch < 0) return {};
    TcuState& tcu = at(ch);
    // The port is only filled in when none is known, so this event does not overwrite one set by
    // the channel list or a connection.
    if (data.find("port").kind() == jsonx::json::String && tcu.port.empty()) tcu.port = data.find("port").text();
    tcu.state = LinkState::Lost;
    tcu.reason = data.find("reason").toText();
    if (tcu.reason.empty()) tcu.reason = "disconnected";
    return {ch};
}

std::vector<int> StateModel::onInitDone() {
    std::vector<int> changed;
    for (auto& [ch, tcu] : channels_) {
        // Channels that connected or were lost during start-up already have their outcome and are
        // left alone.
        if (tcu.state == LinkState::Initialising) {
            tcu.state = LinkState::GivenUp;
            tcu.reason = "initialisation failed";
            changed.push_back(ch);
        }
    }
    return changed;
}

std::vector<int> StateModel::onChannelFailure(int ch, const std::string& reason) {
    auto it = channels_.find(ch);
    // Only a channel still initialising can be given up here, so a failure reported for a
    // connected or lost one changes nothing.
    if (it == channels_.end() || it->second.state != LinkState::Initialising) return {};
    it->second.state = LinkState::GivenUp;
    it->second.reason = reason;
    return {ch};
}

std::vector<int> StateModel::onDriverEnded(const std::string& reason) {
    std::vector<int> changed;
    for (auto& [ch, tcu] : channels_) {
        // A second call with the same reason returns nothing. Channels that were given up, or lost
        // for another reason, take on the new one.
        if (tcu.state == LinkState::Lost && tcu.reason == reason) continue;
        tcu.state = LinkState::Lost;
        tcu.reason = reason;
        changed.push_back(ch);
    }
    return changed;
}

bool StateModel::setClockOffset(int ch, std::int64_t seconds) {
    auto it = channels_.find(ch);
    // An empty optional never equals a number, so the first value counts as a change even when it
    // is 0. The other setters that compare an optional rely on the same rule.
    if (it == channels_.end() || it->second.clockOffsetS == seconds) return false;
    it->second.clockOffsetS = seconds;
    return true;
}

bool StateModel::setMaxBrightness(int ch, int percent) {
    auto it = channels_.find(ch);
    if (it == channels_.end() || it->second.settings.maxBrightnessPct == percent) return false;
    it->second.settings.maxBrightnessPct = percent;
    return true;
}

bool StateModel::setFixed(int ch, const std::array<int, 16>& percent) {
    auto it = channels_.find(ch);
    if (it == channels_.end() || it->second.settings.fixedPct == percent) return false;
    it->second.settings.fixedPct = percent;
    return true;
}

bool StateModel::setFixedGroup(int ch, int group, int percent) {
    auto it = channels_.find(ch);
    // A single group can only be changed once setFixed has stored the whole table; before that the
    // other 15 values would be unknown.
    if (it == channels_.end() || group < 1 || group > 16 || !it->second.settings.fixedPct) return false;
    // Groups count from 1 and the array from 0, so group 16 is index 15.
    int& value = (*it->second.settings.fixedPct)[static_cast<std::size_t>(group - 1)];
    // All negative values become -1 before the comparison, so -5 on a group that is not fixed is
    // no change.
    const int now = percent < 0 ? -1 : percent;
    if (value == now) return false;
    value = now;
    return true;
}

bool StateModel::setDebug(int ch, bool on) {
    auto it = channels_.find(ch);
    if (it == channels_.end() || it->second.settings.debug == on) return false;
    it->second.settings.debug = on;
    return true;
}

const TcuState* StateModel::channel(int ch) const {
    auto it = channels_.find(ch);
    return it == channels_.end() ? nullptr : &it->second;
}

std::optional<int> StateModel::channelOf(const std::string& tcuId) const {
    // The map is searched from the lowest channel up. The link state is not looked at, so a lost
    // TCU is found too, and the caller has to check whether it is connected.
    for (const auto& [ch, tcu] : channels_)
        if (!tcu.superseded && tcu.id() == tcuId) return ch;
    return std::nullopt;
}

}  // namespace bridge
