/*
 * Converts between moments and calendar dates by integer arithmetic alone, without the C library's
 * time zone functions. Dates become a day number counted from 1970-01-01 and back, and the ISO
 * text functions are built on that pair. Divisions that may meet negative numbers round down, so
 * that moments before 1970 work too.
 */
#include "common/Time.h"

#include <cstdio>

namespace common {

std::int64_t minuteMillis() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The remainder of a negative number is negative in C++; adding a minute and reducing again
    // brings it into 0 to 59999.
    return ((ms % 60000) + 60000) % 60000;
}

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Rounds down where C++ rounds towards zero: -1 by 12 gives -1, not 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Days from 1970-01-01 to a civil date; the month carries into the year.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Month 14 of 2024 becomes month 2 of 2025, and month 0 becomes December of the year before.
    const std::int64_t carry = floorDiv(month - 1, 12);
    year += carry;
    month -= carry * 12;
    // Years from March on, so that the leap day ends a year.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    // Counts from 1 March as day 0. The formula yields the days before each month: 0 for March, 31
    // for April, 61 for May.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The calendar repeats every 400 years, which have 146097 days; 719468 is the distance from
    // 0000-03-01 to 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

// count digits at text[at...] as a number; false when they are not digits.
bool digits(const std::string& text, std::size_t at, std::size_t count, long long& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::int64_t civilSeconds(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                          std::int64_t minute, std::int64_t second) {
    return ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60 + second;
}

CivilTime civilTime(std::int64_t seconds) {
    const std::int64_t days = floorDiv(seconds, 86400);
    // Stays within 0 to 86399 because the days were rounded down: second -1 is day -1 with 86399
    // left.
    const std::int64_t inDay = seconds - days * 86400;
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days, so that dividing by 365 gives the right year even on
    // the last day of a leap year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CivilTime t;
    t.day = doy - (153 * mp + 2) / 5 + 1;
    // Months are counted from March as 0, so 9 is December while 10 and 11 are January and
    // February of the next calendar year.
    t.month = mp < 10 ? mp + 3 : mp - 9;
    t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = inDay / 3600;
    t.minute = inDay / 60 % 60;
    t.second = inDay % 60;
    // 1970-01-01 was a Thursday.
    t.weekday = ((days % 7) + 11) % 7;
    return t;
}

// Takes exactly "2024-05-01T12:00:00Z", or the same with three decimals before the Z. The result
// is written only on success.
bool parseIsoUtc(const std::string& text, std::chrono::system_clock::time_point& at) {
    long long y, mo, d, h, mi, s, ms = 0;
    // The length test stands before the separators are looked at, so that no index runs past the
    // text.
    if (!digits(text, 0, 4, y) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, mo) || text[7] != '-' ||
        !digits(text, 8, 2, d) || text[10] != 'T' || !digits(text, 11, 2, h) || text[13] != ':' ||
        !digits(text, 14, 2, mi) || text[16] != ':' || !digits(text, 17, 2, s))
        return false;
    std::size_t end = 19;
    if (text[end] == '.') {
        if (!digits(text, 20, 3, ms)) return false;
        end = 23;
    }
    if (end + 1 != text.size() || text[end] != 'Z') return false;
    // Second 60 is let through for leap seconds and lands on the first second of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return false;
    const long long millis = ((daysFromCivil(y, mo, d) * 24 + h) * 60 + mi) * 60000 + s * 1000 + ms;
    at = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::milliseconds(millis)));
    return true;
}

std::string isoUtc(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    const long long ms = duration_cast<milliseconds>(at.time_since_epoch()).count();
    // Kept at 0 to 999 before 1970 as well: -1 ms gives 999 here and second -1 below, which prints
    // as 1969-12-31T23:59:59.999Z.
    const long long msInSecond = ((ms % 1000) + 1000) % 1000;
    const CivilTime t = civilTime((ms - msInSecond) / 1000);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(t.year),
                  static_cast<long long>(t.month), static_cast<long long>(t.day), static_cast<long long>(t.hour),
                  static_cast<long long>(t.minute), static_cast<long long>(t.second), msInSecond);
    return text;
}

}  // namespace common
