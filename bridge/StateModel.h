// What the bridge knows of each of the driver's channels, built from the
// driver's events; its JSON form is the retained state of a TCU.
#pragma once

#include <array>
#include <map>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/jsonx.h"

namespace bridge {

enum class LinkState { Initialising, Connected, Lost, GivenUp };

// "initialising", "connected", "lost", "given up".
const char* linkStateName(LinkState state);

// What the bridge knows of a TCU's settings, for the controls that show
// them: read after each connection, and kept up as commands change them.
struct TcuSettings {
    std::optional<int> maxBrightnessPct;
    // Per group 1-16 (index 0-15): percent, or -1 for a group not fixed.
    std::optional<std::array<int, 16>> fixedPct;
    std::optional<bool> debug;  // unknown until a command switches it

    // {"max_brightness_pct","fixed_pct","debug"}, unknown values null.
    jsonx::json toJson() const;
};

struct TcuState {
    int ch = -1;
    std::string port;
    std::string serial;  // the USB serial number of its port; empty when unknown
    std::optional<std::array<int, 2>> ip;
    std::optional<std::array<int, 4>> mac;
    std::optional<char> mode;  // 'R' or 'D'
    LinkState state = LinkState::Initialising;
    std::string reason;                  // why it is lost or given up
    std::optional<std::int64_t> clockOffsetS;    // TCU clock minus this PC's, seconds
    TcuSettings settings;
    // Another channel has since come up with the same radio address (the
    // TCU came back on a new port): that channel speaks for the TCU now.
    bool superseded = false;

    // The TCU's id: its radio address, or "ch<N>" while that is unknown.
    std::string id() const;
    // {"ch","port","serial","ip","mac","mode","state","clock_offset_s"},
    // unknown values null, plus "reason" when lost or given up. Nothing in
    // it changes with time alone, so it is written only on a change.
    jsonx::json toJson() const;
    bool connected() const { return state == LinkState::Connected; }
};

class StateModel {
public:
    // Each handler returns the channels whose state changed, in channel order.
    // "channels": every channel with its port; new ones start initialising,
    // those marked "lost" are lost.
    std::vector<int> onChannels(const jsonx::json& data);
    // "connect_indication": the channel is connected with this identity (and
    // on its "port", when given).
    std::vector<int> onConnect(const jsonx::json& data);
    // "disconnect_indication": {"ch","port","reason"}.
    std::vector<int> onDisconnect(const jsonx::json& data);
    // "init_done": a channel still initialising has been given up.
    std::vector<int> onInitDone();
    // An exception not caused by a command, for a channel that is not
    // connected: the driver forwards those only when it gives a channel up.
    std::vector<int> onChannelFailure(int ch, const std::string& reason);
    // The driver ended: every channel is lost.
    std::vector<int> onDriverEnded(const std::string& reason);
    // True when the value changed.
    bool setClockOffset(int ch, std::int64_t seconds);
    bool setMaxBrightness(int ch, int percent);
    bool setFixed(int ch, const std::array<int, 16>& percent);
    bool setFixedGroup(int ch, int group, int percent);  // group 1-16; percent < 0: not fixed
    bool setDebug(int ch, bool on);

    const TcuState* channel(int ch) const;
    // The channel that speaks for a TCU id (not superseded), if any.
    std::optional<int> channelOf(const std::string& tcuId) const;
    const std::map<int, TcuState>& channels() const { return channels_; }

private:
    TcuState& at(int ch);

    std::map<int, TcuState> channels_;
};

}  // namespace bridge
