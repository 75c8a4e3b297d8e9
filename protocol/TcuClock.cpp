/*
 * Turns a clock object into a CivilTime, two such times into their difference in seconds, and a
 * local time into the object that sets a clock. The clockOffsetSeconds that takes JSON only
 * gathers both times; the other one does the sum and clamps every field first.
 */
#include "protocol/TcuClock.h"

#include "common/System.h"

namespace protocol {

namespace {

// The TCU's clock counts its years within the century from 2000.
constexpr std::int64_t kClockCentury = 2000;

// Far outside any clock's range; such a field is clamped so that the sums
// of civilSeconds stay in range whatever a clock object holds.
constexpr std::int64_t kFieldBound = 1000000;

// A year of 5000000 counts as 1000000, for example; a value within the bound passes unchanged.
std::int64_t clamped(std::int64_t v) {
    return v > kFieldBound ? kFieldBound : v < -kFieldBound ? -kFieldBound : v;
}

std::int64_t secondsOf(const common::CivilTime& t) {
    return common::civilSeconds(clamped(t.year), clamped(t.month), clamped(t.day), clamped(t.hour), clamped(t.minute),
                                clamped(t.second));
}

// 26 becomes 2026 and 2026 stays; anything from 100 up counts as a full year.
std::int64_t fullYear(std::int64_t year) {
    return year < 100 ? year + kClockCentury : year;
}

bool isInteger(const jsonx::json& value) {
    return value.kind() == jsonx::json::Integer || value.kind() == jsonx::json::Unsigned;
}

}  // namespace

std::optional<common::CivilTime> tcuClockTime(const jsonx::json& clock) {
    // All six are checked before one is converted, so a clock is read whole or not at all.
    for (const char* key : {"year", "month", "day", "hour", "min", "sec"})
        if (!isInteger(clock.find(key)))
            return std::nullopt;
    common::CivilTime t;
    t.year = fullYear(clock.find("year").toInt());
    t.month = clock.find("month").toInt();
    t.day = clock.find("day").toInt();
    t.hour = clock.find("hour").toInt();
    t.minute = clock.find("min").toInt();
    t.second = clock.find("sec").toInt();
    return t;
}

std::int64_t clockOffsetSeconds(const common::CivilTime& tcu, const common::CivilTime& pc) {
    return secondsOf(tcu) - secondsOf(pc);
}

std::optional<std::int64_t> clockOffsetSeconds(const jsonx::json& clock, std::time_t now) {
    const std::optional<common::CivilTime> tcu = tcuClockTime(clock);
    std::tm local{};
    if (!tcu || !common::localTime(now, local))
        return std::nullopt;
    common::CivilTime pc;
    // std::tm counts years from 1900 and months from 0: 126 and 0 mean January 2026.
    pc.year = local.tm_year + 1900;
    pc.month = local.tm_mon + 1;
    pc.day = local.tm_mday;
    pc.hour = local.tm_hour;
    pc.minute = local.tm_min;
    pc.second = local.tm_sec;
    return clockOffsetSeconds(*tcu, pc);
}

jsonx::json setClockData(const std::tm& local) {
    jsonx::json data = jsonx::json::make(jsonx::json::Object);
    data.member("year") = local.tm_year + 1900;
    data.member("month") = local.tm_mon + 1;
    data.member("day") = local.tm_mday;
    // tm_wday has Sunday as 0, the clock object as 7; Monday to Saturday are 1 to 6 in both.
    data.member("dow") = local.tm_wday == 0 ? 7 : local.tm_wday;
    data.member("hour") = local.tm_hour;
    data.member("min") = local.tm_min;
    data.member("sec") = local.tm_sec;
    return data;
}

}  // namespace protocol
