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

// Calendar arithmetic of the proleptic Gregorian calendar, without the C
// library's zone-dependent or platform-specific calls (timegm, gmtime_r).
// A date and time of day as a wall clock shows it, without a zone.
struct CivilTime {
    std::int64_t year = 1970;  // four digits
    std::int64_t month = 1;    // 1 to 12
    std::int64_t day = 1;      // 1 to 31
    std::int64_t hour = 0, minute = 0, second = 0;
    std::int64_t weekday = 4;  // 0 Sunday to 6 Saturday
};
// The seconds from 1970-01-01 00:00:00 to that wall-clock time. Fields
// outside their ranges carry over as a calendar would (month 13 is January
// of the next year, day 0 the last of the month before), as timegm does.
std::int64_t civilSeconds(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                          std::int64_t minute, std::int64_t second);
// The wall-clock fields of such a count.
CivilTime civilTime(std::int64_t seconds);

}  // namespace common
