#include "client/TcuClock.h"

namespace client {

jsonx::json setClockData(const std::tm& local) {
    jsonx::json data = jsonx::json::make(jsonx::json::Object);
    data.member("year") = local.tm_year + 1900;
    data.member("month") = local.tm_mon + 1;
    data.member("day") = local.tm_mday;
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
    std::tm tcu{};
    long year = static_cast<long>(clock.find("year").toInt());
    if (year < 100) year += 2000;
    tcu.tm_year = static_cast<int>(year - 1900);
    tcu.tm_mon = static_cast<int>(clock.find("month").toInt() - 1);
    tcu.tm_mday = static_cast<int>(clock.find("day").toInt());
    tcu.tm_hour = static_cast<int>(clock.find("hour").toInt());
    tcu.tm_min = static_cast<int>(clock.find("min").toInt());
    tcu.tm_sec = static_cast<int>(clock.find("sec").toInt());
    std::tm local{};
    ::localtime_r(&now, &local);
    // Both read as the same zone's wall clock, so the zone drops out.
    return static_cast<long>(::timegm(&tcu) - ::timegm(&local));
}

}  // namespace client
