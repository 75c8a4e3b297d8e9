// The TCU's clock as a host sees it: the "data" of a setRTC for a local
// time, and how far a clock object the TCU gave is from this PC's clock.
#pragma once

#include <ctime>
#include <optional>

#include "json/jsonx.h"

namespace client {

// {"year" (four digits),"month","day","dow" (1 Monday to 7 Sunday),"hour",
// "min","sec"} of a broken-down local time (localtime_r).
jsonx::json setClockData(const std::tm& local);

// The TCU's clock (its local time, as getRTC gives it: {"year" (two or
// four digits),"month","day","hour","min","sec"}) minus this PC's local time
// at now, in seconds; nothing when a member is missing or no number.
std::optional<long> clockOffsetSeconds(const jsonx::json& clock, std::time_t now);

}  // namespace client
