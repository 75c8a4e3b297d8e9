// The messages varnod writes to its clients itself, framed as the driver
// frames its own (a line feed, the JSON text, a NUL) and shaped like the
// driver's messages of the same kind.
#pragma once

#include <string>

namespace varnod {

// What an answer in flight gets when the driver that had it has ended.
inline constexpr const char* kDriverRestarted = "Driver restarted";
// What varnod says when it gives up starting the driver.
inline constexpr const char* kDriverGivenUp = "Driver restarted too often";
// What a connection that may not use the socket is told before it is closed.
inline constexpr const char* kConnectionRefused = "Connection refused";

// One message: LF, the JSON text, NUL.
std::string framed(const std::string& json);

// A channel's disconnect_indication when the driver has ended.
std::string driverEndedIndication(int channel, const std::string& port, const std::string& reason);
// The exception "Driver restarted" for a command in flight; an empty id
// becomes the event identifier, as the driver does.
std::string driverRestarted(int channel, const std::string& id);
// An exception of no command: text, and why in "reason".
std::string notice(const std::string& text, const std::string& reason);

}  // namespace varnod
