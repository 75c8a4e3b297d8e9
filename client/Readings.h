// What the operator reads off a radio frame's raw numbers: a unit's
// brightness in percent, a brightness sensor's reading from too dark over
// ok to too bright, a signal strength in dBm. VarnoPad's instruments, its
// Units tab, varno and the bridge all convert with these.
#pragma once

namespace client {

// The range of a signal strength in dBm; signalDbm clamps to it.
inline constexpr int kMinDbm = -120;
inline constexpr int kMaxDbm = 10;

// dBm for a raw signal strength: (raw - 8) * 53 / 100 - 120, rounded
// (halves away from zero), clamped to kMinDbm...kMaxDbm; defined for every int.
int signalDbm(int raw);

// Percent for a unit's raw brightness, clamped to 0...255 first: 0...100.
int brightnessPercent(int raw);

// A sensor's reading for its raw value: (raw - 30) / 92 * 200 - 100,
// rounded, clamped to -100...100 (raw 30: -100, 76: 0, 122: +100).
int sensorReading(int raw);

// How a sensor's reading (sensorReading) judges the light: below -1 too
// dark, above 1 too bright, else ok.
enum class Brightness { TooDark, Ok, TooBright };
Brightness judge(int reading);
// "too dark", "ok", "too bright".
const char* brightnessWord(Brightness brightness);

}  // namespace client
