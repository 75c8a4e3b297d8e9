/*
 * Pure conversions from raw numbers to display values, each limited to its range; judge() takes
 * what sensorReading() returns, not the raw value.
 */
#include "client/Readings.h"

#include <algorithm>
#include <cmath>

namespace client {

// Raw 100 gives 48.76 - 120 = -71.24, so -71. Working in double avoids int overflow, and clamping
// comes before the cast so that the result fits.
int signalDbm(int raw) {
    const double dbm = std::round((static_cast<double>(raw) - 8.0) * 53.0 / 100.0 - 120.0);
    return static_cast<int>(std::clamp(dbm, double{kMinDbm}, double{kMaxDbm}));
}

int brightnessPercent(int raw) {
    const int r = std::clamp(raw, 0, 255);
    // Adding 128, half the divisor, rounds to nearest: raw 2 gives 328 / 256 = 1.
    return std::clamp((r * 100 + 128) / 256, 0, 100);
}

int sensorReading(int raw) {
    const double x = std::round((static_cast<double>(raw) - 30.0) / 92.0 * 200.0 - 100.0);
    return static_cast<int>(std::clamp(x, -100.0, 100.0));
}

// One raw step is about 2.17, so raw 75 reads -2 and is too dark, 76 reads 0 and is ok, 77 reads 2
// and is too bright.
Brightness judge(int reading) {
    if (reading < -1) return Brightness::TooDark;
    if (reading > 1) return Brightness::TooBright;
    return Brightness::Ok;
}

const char* brightnessWord(Brightness brightness) {
    switch (brightness) {
    case Brightness::TooDark: return "too dark";
    case Brightness::Ok: return "ok";
    case Brightness::TooBright: return "too bright";
    }
    return "ok";
}

}  // namespace client
