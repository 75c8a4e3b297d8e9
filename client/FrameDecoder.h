// Decoding the driver's monitor lines that report a radio frame: one set of
// rules for VarnoPad's monitor, the command-line client and the bridge.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace client {

// A second address number from this one up marks a brightness sensor.
inline constexpr int kFirstSensorNumber = 100;

struct FrameRecord {
    int channel = 0;             // the driver channel of the monitor line ("RX[n]")
    std::string direction;       // "TX", "RX" or any other two characters
    std::array<int, 4> ip{};     // the four address numbers
    bool hasValue = false;       // TX and RX frames carry a value
    int value = -1;              // -1: unreadable
    bool hasRssi = false;        // RX frames carry a signal strength
    int rssi = -1;               // -1: none given, or unreadable

    bool isSensor() const { return ip[1] >= kFirstSensorNumber; }
};

// Longer lines are never decoded: a frame line is about 100 characters, and
// the pattern's matcher recurses per character.
inline constexpr std::size_t kMaxFrameLineLength = 1024;

// The record for a frame line as the host shows it, "ss.mmm: RX[n]: [#...]"
// (the time stamp prefix of monitorLine() included), or nothing when the
// line is no frame.
std::optional<FrameRecord> decodeFrame(const std::string& line);

// filter1 / filter2 of 0 switch that part off; the second address number
// counts modulo 100, so a sensor (second number + 100) passes its TCU's filter.
bool passesFilter(const FrameRecord& record, int filter1, int filter2);

// The integer that starts at the third character of text, as strtol reads it
// (leading blanks and a sign accepted); -1 when there is none or it does not
// fit an int.
int bracketValue(const std::string& text);

// The record as compact JSON: {"ch","direction","ip","value"?,"rssi"?}.
std::string frameJson(const FrameRecord& record);

}  // namespace client
