// The messages that the driver frame builds itself: information events,
// the start-up exception, and the forwarding of channel events to the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/jsonx.h"

namespace driver {

// What the host hears when a job or handler ended by something that is not a
// std::exception while the main loop ran it.
constexpr const char* kUnidentifiedException = "Unidentified exception";

// The event identifier text that marks every information event.
const std::string& eventId();

// One entry of the "channels" event.
struct PortEntry {
    int channel = 0;
    std::string name;
    std::string description;
    std::string serial;  // the USB serial number; empty when unknown
    bool lost = false;  // its device has gone; listed with "lost":true
};

// What a connection indication reports of a channel.
struct ChannelIdentity {
    int channel = 0;
    // The identity's "rm": the TCU runs in mode R, acknowledging slowly and
    // pacing its answers (the JSON key stays "rm").
    bool rm = true;
    std::uint8_t ip[2] = {0, 0};
    std::uint8_t mac[4] = {0, 0, 0, 0};
    std::string port;  // the port it is on now (empty: not said)
    // The TCU's clock minus the PC's when the init job read it, before any
    // correction ("clock_offset_s").
    std::int64_t clockOffsetS = 0;
};

jsonx::json greeter();
jsonx::json channelsEvent(const std::vector<PortEntry>& ports);
// reason: why the ports did not open, when known; carried as "reason".
jsonx::json unableToConnect(const std::string& reason = {});
jsonx::json initDone();
jsonx::json connectIndication(const ChannelIdentity& identity);
// The channel's device has gone: {"ch", "port", "reason"} in "data".
jsonx::json disconnectIndication(int channel, const std::string& port, const std::string& reason);
// A lost device's "reason" in words: "unplugged (input/output error)" for
// the system's "Input/output error", "unplugged (device removed)".
std::string unpluggedReason(const std::string& cause);

// A channel's exception, monitor or progress payload as the host gets it:
// an empty or missing "id" becomes the event identifier, "ch" the channel.
jsonx::json forwarded(jsonx::json payload, int channel);

}  // namespace driver
