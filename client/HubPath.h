// Where varnod's socket is looked for and made: the user's own under
// $XDG_RUNTIME_DIR, and the one of the system service for a site PC.
#pragma once

#include <string>
#include <vector>

namespace client {

// The system service's socket (owner root, group dialout, mode 0660).
inline constexpr const char* kSystemHubPath = "/run/varno/varnod.sock";
// The group that may use the system service's socket, as may the serial ports.
inline constexpr const char* kSystemHubGroup = "dialout";

// $XDG_RUNTIME_DIR/varno/varnod.sock; empty when XDG_RUNTIME_DIR is not set.
std::string userHubPath();

// The sockets a host looks for, in this order: the user's, the system's.
std::vector<std::string> hubPaths();

}  // namespace client
