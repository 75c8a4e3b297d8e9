#include "jobs/Clock.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "common/System.h"
#include "protocol/Commands.h"

namespace jobs {

namespace {

// The fields in the order of the clock text, with the key that names each.
struct FieldRef {
    const char* key;
    std::int64_t ClockFields::*field;
};

constexpr FieldRef kTextOrder[] = {
    {"day", &ClockFields::day},   {"month", &ClockFields::month}, {"year", &ClockFields::year},
    {"dow", &ClockFields::dow},   {"hour", &ClockFields::hour},   {"min", &ClockFields::min},
    {"sec", &ClockFields::sec},
};

[[noreturn]] void invalidField(const char* key) {
    throw std::runtime_error(std::string("Invalid parameter \"data.") + key + "\"");
}

// Whether a field lies within the limits setRTC's "data" has for it.
bool withinLimits(const FieldRef& ref, std::int64_t value) {
    const protocol::Parameter& p = protocol::dataOf("setRTC").member(ref.key);
    return value >= p.low && value <= p.high;
}

// The value written for a field: the year counts from 2000 on the TCU.
std::int64_t textValue(const ClockFields& fields, const FieldRef& ref) {
    const std::int64_t value = fields.*ref.field;
    return ref.field == &ClockFields::year ? value - 2000 : value;
}

}  // namespace

bool ClockFields::operator==(const ClockFields& o) const {
    return year == o.year && month == o.month && day == o.day && dow == o.dow && hour == o.hour &&
           min == o.min && sec == o.sec;
}

ClockFields tcuClockFrom(const jsonx::json& time) {
    ClockFields fields;
    for (const FieldRef& ref : kTextOrder)
        fields.*ref.field = time.find(ref.key).toInt();
    // A malformed value must not overflow: it simply differs from any PC year.
    fields.year = fields.year > std::numeric_limits<std::int64_t>::max() - 2000 ? fields.year
                                                                              : fields.year + 2000;
    return fields;
}

ClockFields clockFieldsFrom(const std::tm& local) {
    ClockFields fields;
    fields.year = local.tm_year + 1900;
    fields.month = local.tm_mon + 1;
    fields.day = local.tm_mday;
    fields.dow = local.tm_wday == 0 ? 7 : local.tm_wday;
    fields.hour = local.tm_hour;
    fields.min = local.tm_min;
    fields.sec = local.tm_sec;
    return fields;
}

ClockFields localClockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!common::localTime(now, local))
        throw std::runtime_error("Local time not available");
    return clockFieldsFrom(local);
}

bool clockNeedsSetting(const ClockFields& tcu, const ClockFields& pc) {
    if (tcu.year != pc.year || tcu.month != pc.month || tcu.day != pc.day || tcu.dow != pc.dow)
        return true;
    // The TCU's fields come from two-digit groups; anything far outside a
    // clock's range is simply off (and must not overflow the sum below).
    constexpr std::int64_t kSane = 1000000;
    for (std::int64_t v : {tcu.hour, tcu.min, tcu.sec, pc.hour, pc.min, pc.sec})
        if (v > kSane || v < -kSane)
            return true;
    const std::int64_t difference =
        ((pc.hour - tcu.hour) * 60 + pc.min - tcu.min) * 60 + pc.sec - tcu.sec;
    return std::llabs(difference) > kClockToleranceSeconds;
}

common::CivilTime civilTime(const ClockFields& fields) {
    common::CivilTime t;
    t.year = fields.year;
    t.month = fields.month;
    t.day = fields.day;
    t.hour = fields.hour;
    t.minute = fields.min;
    t.second = fields.sec;
    return t;
}

jsonx::json clockData(const ClockFields& fields) {
    jsonx::json data = jsonx::json::make(jsonx::json::Object);
    for (const FieldRef& ref : kTextOrder)
        data.member(ref.key) = static_cast<std::int64_t>(fields.*ref.field);
    return data;
}

ClockFields clockFieldsFromData(const jsonx::json& data) {
    if (data.kind() == jsonx::json::Undefined || data.kind() == jsonx::json::Null)
        throw std::runtime_error("Mandatory parameter \"data\" not found");
    if (data.kind() != jsonx::json::Object)
        throw std::runtime_error("Invalid parameter \"data\"");
    ClockFields fields;
    for (const FieldRef& ref : kTextOrder) {
        const jsonx::json& value = data.find(ref.key);
        if (value.kind() == jsonx::json::Array || value.kind() == jsonx::json::Object)
            invalidField(ref.key);
        fields.*ref.field = value.toInt();
        if (!withinLimits(ref, fields.*ref.field))
            invalidField(ref.key);
    }
    return fields;
}

std::string clockText(const ClockFields& fields) {
    std::string text;
    for (const FieldRef& ref : kTextOrder) {
        if (!withinLimits(ref, fields.*ref.field))
            invalidField(ref.key);
        const std::int64_t value = textValue(fields, ref);
        std::string digits = std::to_string(value);
        if (digits.size() < 2)
            digits.insert(0, 2 - digits.size(), '0');
        if (!text.empty())
            text += '-';
        text += digits;
    }
    return text;
}

}  // namespace jobs
