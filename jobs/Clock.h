// The TCU's real-time clock as plain values: reading its clock object,
// deciding whether it needs correcting against the PC's local time, and the
// text that sets it. Pure functions of given values, so fixed times test them.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "common/Time.h"
#include "json/jsonx.h"

namespace jobs {

// A calendar date and time of day. year has four digits; dow counts the days
// of the week from 1 = Monday to 7 = Sunday, as the TCU does.
struct ClockFields {
    std::int64_t year = 0;
    std::int64_t month = 0;  // 1 to 12
    std::int64_t day = 0;    // 1 to 31
    std::int64_t dow = 0;    // 1 to 7
    std::int64_t hour = 0;
    std::int64_t min = 0;
    std::int64_t sec = 0;

    bool operator==(const ClockFields& other) const;
    bool operator!=(const ClockFields& other) const { return !(*this == other); }
};

// Further apart than this in time of day, the TCU's clock is corrected.
inline constexpr std::int64_t kClockToleranceSeconds = 15;

// The TCU's clock object {"day","month","year","dow","hour","min","sec"} as
// the getRTC and init jobs give it; its "year" counts from 2000, always (a
// TCU that reported 2026 would be off). Members are read with the JSON
// integer conversion (a text that is no number throws).
ClockFields tcuClockFrom(const jsonx::json& time);

// A broken-down local time (std::localtime) as clock fields: Sunday is 7.
ClockFields clockFieldsFrom(const std::tm& local);
// The PC's local time now.
ClockFields localClockNow();

// True when the TCU's clock must be set: year, month, day or day of week
// differ, or the times of day differ by more than 15 seconds either way.
// Dates are compared before times, so across midnight a TCU a few seconds
// off is corrected too (harmless: it is set to the right time).
bool clockNeedsSetting(const ClockFields& tcu, const ClockFields& pc);

// The fields as a wall-clock time, for protocol::clockOffsetSeconds.
common::CivilTime civilTime(const ClockFields& fields);

// The "data" object of a setRTC command for these fields.
jsonx::json clockData(const ClockFields& fields);

// Reads and checks a setRTC "data" object. Throws std::runtime_error with
// "Mandatory parameter \"data\" not found" when data is absent, and
// "Invalid parameter \"data\"" when it is not an object; "Invalid parameter
// \"data.<name>\"" for a member that is an array or object, or outside the
// limits the protocol table gives it once converted (negative; a year
// before 2000, so an absent "year" too). Absent members count as 0; a text
// that is no number keeps the conversion's own exception.
ClockFields clockFieldsFromData(const jsonx::json& data);

// The text that sets the TCU's clock: day, month, year - 2000, dow, hour, min,
// sec in decimal, each zero-filled to at least two digits, joined by "-"
// ("05-03-24-02-14-07-09"). Fields outside those limits (negative, a year
// before 2000) are refused with the same "Invalid parameter" texts as
// clockFieldsFromData.
std::string clockText(const ClockFields& fields);

}  // namespace jobs
