// The event identifier: one fixed UUID shared by the driver and the GUI. The
// driver marks its information events with it, the GUI accepts only those.
#pragma once

namespace common {

inline constexpr const char* kEventIdText = "5f3c9a2e-8d41-4b7a-9e06-c2d8a1f47b3e";

}  // namespace common
