/*
 * Converts between a broken-down local time and the clock object the TCU works with. One function
 * builds the object to send; the other turns an object received into a signed difference in
 * seconds. Neither keeps any state, and the caller supplies the moment to compare with.
 */
#include "client/TcuClock.h"

#include "common/System.h"
#include "common/Time.h"

namespace client {

jsonx::json setClockData(const std::tm& local) {
    jsonx::json data = jsonx::json::make(jsonx::json::Object);
    data.member("year") = local.tm_year + 1900;
    data.member("month") = local.tm_mon + 1;
    data.member("day") = local.tm_mday;
    // tm_wday has Sunday as 0, so only that day needs a new number; 1 to 6 already mean Monday to
    // Saturday.
    data.member("dow") = local.tm_wday == 0 ? 7 : local.tm_wday;
    data.member("hour") = local.tm_hour;
    data.member("min") = local.tm_min;
    data.member("sec") = local.tm_sec;
    return data;
}

std::optional<long> clockOffsetSeconds(const jsonx::json& clock, std::time_t now) {
    for (const char* key : {"year", "month", "day", "hour", "min", "sec"})
        if (clock.find(key).kind() != jsonx::json::Integer && clock.find(key).kind() != jsonx::json::Unsigned)
            return std::nullopt;
    std::int64_t year = clock.find("year").toInt();
    // A two-digit year is one of this century: 25 becomes 2025, while 2025 stays as it is.
    if (year < 100) year += 2000;
    std::tm local{};
    if (!common::localTime(now, local)) return std::nullopt;
    // Both read as the same zone's wall clock, so the zone drops out.
    const std::int64_t tcu = common::civilSeconds(year, clock.find("month").toInt(), clock.find("day").toInt(),
                                                  clock.find("hour").toInt(), clock.find("min").toInt(),
                                                  clock.find("sec").toInt());
    const std::int64_t pc = common::civilSeconds(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                                 local.tm_min, local.tm_sec);
    // Positive when the TCU is ahead: 12:00:05 there against 12:00:00 here gives 5.
    return static_cast<long>(tcu - pc);
}

}  // namespace client
