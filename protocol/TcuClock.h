// The TCU's clock as the protocol carries it: the clock object of getRTC and
// of init's "time", how far it is from the PC's clock, and the "data" of a
// setRTC for a local time. One reading for the driver's connect_indication,
// varno and VarnoBridge, so they never disagree about a TCU's offset.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

#include "common/Time.h"
#include "json/jsonx.h"

namespace protocol {

// The clock object's "year", "month", "day", "hour", "min" and "sec" ("dow"
// is not part of the time) as a wall-clock time; nothing when one of them
// is missing or no integer. Its "year" counts from 2000 ("26"); a year of
// four digits, as a host may pass one on, is taken as it is.
std::optional<common::CivilTime> tcuClockTime(const jsonx::json& clock);

// tcu minus pc in seconds, both wall-clock times of one zone, so the zone
// drops out. Fields outside their ranges carry over as a calendar would
// (month 13 is January of the next year); fields far outside any clock's
// range are clamped first, so a malformed clock cannot overflow the sum.
std::int64_t clockOffsetSeconds(const common::CivilTime& tcu, const common::CivilTime& pc);
// The clock object minus this PC's local time at now; nothing when the
// object is no clock or the local time is not known.
std::optional<std::int64_t> clockOffsetSeconds(const jsonx::json& clock, std::time_t now);

// {"year" (four digits),"month","day","dow" (1 Monday to 7 Sunday),"hour",
// "min","sec"} of a broken-down local time (localtime_r).
jsonx::json setClockData(const std::tm& local);

}  // namespace protocol
