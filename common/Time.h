// Time helpers shared by the driver's event producers and the hosts.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace common {

// Milliseconds elapsed in the current minute of the system clock (0 to 59999).
std::int64_t minuteMillis();

// ISO 8601 in UTC with milliseconds: "2026-12-31T09:12:34.567Z".
std::string isoUtc(std::chrono::system_clock::time_point at);
// The time isoUtc wrote ("2026-12-31T09:12:34.567Z", the milliseconds may
// be left out); false for any other text.
bool parseIsoUtc(const std::string& text, std::chrono::system_clock::time_point& at);

}  // namespace common
