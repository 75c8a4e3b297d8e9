// The TCU's real-time clock, kept as an offset from the host's local wall time
// so that a clock set once keeps running with the host.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace sim {

// A calendar reading of the TCU clock. dow counts Monday 1 to Sunday 7.
struct ClockReading {
    int day = 1, month = 1, year = 2000, dow = 1, hour = 0, minute = 0, second = 0;
};

class TcuClock {
public:
    // Local wall time of the host as seconds of a time scale without daylight
    // saving steps (the local fields read as if they were UTC).
    static std::time_t hostWallSeconds();

    void setOffset(std::chrono::seconds offset) { offset_ = offset; }
    std::chrono::seconds offset() const { return offset_; }

    ClockReading now() const;
    // "dd.mm.yy-ww hh:mm:ss": what the TCU answers for its clock.
    std::string line() const;
    // Takes the driver's clock text "dd-mm-yy-ww-hh-mm-ss" (each field at
    // least two digits, the year counted from 2000). False for a text of
    // another form or a date or time that does not exist; the clock is then
    // unchanged.
    bool setFromText(const std::string& text);

private:
    std::chrono::seconds offset_{0};
    int dowShift_ = 0;  // a weekday that was set apart from the date's own
};

}  // namespace sim
