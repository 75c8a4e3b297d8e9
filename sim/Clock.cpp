/*
 * Runs a settable clock on top of the host's local wall time, with date arithmetic of its own.
 * Setting parses and checks a text, then stores how far it lies from the host in offset_ and how
 * far its weekday lies from the date's own in dowShift_; reading adds both back. Both directions
 * pass through day numbers counted from 1970-01-01.
 */
#include "sim/Clock.h"

#include <cstdio>

#include "sim/TextForm.h"

namespace sim {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's
// algorithm); keeps the arithmetic free of the C library's time zone.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, so a leap day is the last day of
    // its year. In doy 1 March is 0 and 1 January is 306.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

int isoWeekday(long long days) {
    // 1970-01-01 was a Thursday (4).
    long long w = (days + 3) % 7;
    // % keeps the sign of a negative count. For 1969-12-28, day -4, w is -1 and becomes 6, which
    // gives 7, Sunday.
    if (w < 0) w += 7;
    return static_cast<int>(w) + 1;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

}  // namespace

std::time_t TcuClock::hostWallSeconds() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    long long days = daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                   static_cast<unsigned>(local.tm_mday));
    return static_cast<std::time_t>(days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

ClockReading TcuClock::now() const {
    long long s = static_cast<long long>(hostWallSeconds()) + offset_.count();
    // Rounds down, also before 1970, so that rest stays within 0 to 86399: s = -1 gives day -1 and
    // rest 86399, which reads 23:59:59.
    long long days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    long long rest = s - days * 86400;
    ClockReading r;
    civilFromDays(days, r.year, r.month, r.day);
    r.hour = static_cast<int>(rest / 3600);
    r.minute = static_cast<int>(rest / 60 % 60);
    r.second = static_cast<int>(rest % 60);
    r.dow = (isoWeekday(days) - 1 + dowShift_) % 7 + 1;
    return r;
}

std::string TcuClock::line() const {
    ClockReading r = now();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d-%02d %02d:%02d:%02d", r.day, r.month, r.year % 100, r.dow,
                  r.hour, r.minute, r.second);
    return buf;
}

bool TcuClock::setFromText(const std::string& text) {
    // Seven fields of at least two digits, joined by "-".
    if (text.size() > 64) return false;
    const std::vector<std::string> parts = splitText(text, '-');
    if (parts.size() != 7) return false;
    int f[7];
    for (int i = 0; i < 7; ++i) {
        if (!allDigits(parts[static_cast<std::size_t>(i)], 2, 4)) return false;
        f[i] = std::stoi(parts[static_cast<std::size_t>(i)]);
    }
    const int day = f[0], month = f[1], year = 2000 + f[2], dow = f[3], hour = f[4], minute = f[5], second = f[6];
    // The month is tested first because daysInMonth() uses it as an index into a table of twelve.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
    if (dow < 1 || dow > 7 || hour > 23 || minute > 59 || second > 59) return false;
    long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    long long wanted = days * 86400 + hour * 3600 + minute * 60 + second;
    offset_ = std::chrono::seconds(wanted - static_cast<long long>(hostWallSeconds()));
    // The shift is kept within 0 to 6. If the date falls on a Wednesday (3) and the text says 1,
    // it is 5, and now() computes (3 - 1 + 5) % 7 + 1 = 1. It stays in force as the days advance.
    dowShift_ = ((dow - isoWeekday(days)) % 7 + 7) % 7;
    return true;
}

}  // namespace sim
