// Recognising the monitor lines that report a radio frame on the TCU's
// radio channel 0, and the record the gauges are fed from.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace gui {

struct FrameRecord {
    QString direction;           // "TX", "RX" or any other two characters
    std::array<int, 4> ip{};     // the four address numbers
    bool hasValue = false;       // TX and RX frames carry a value
    int value = -1;              // -1: unreadable
    bool hasRssi = false;        // RX frames carry a signal strength
    int rssi = -1;               // -1: none given, or unreadable

    bool isSensor() const { return ip[1] >= 100; }
    // The record as the main window's queue takes it: indented JSON.
    QByteArray toJson() const;
};

// Longer lines are shown but never decoded: a frame line is about 100
// characters, and the pattern's matcher recurses per character.
inline constexpr int kMaxFrameLineLength = 1024;

// The record for a frame line, or nothing when the line is no frame.
std::optional<FrameRecord> decodeFrame(const QString& line);

// filter1 / filter2 of 0 switch that part off; the second address number
// counts modulo 100, so a sensor (second number + 100) passes its TCU's filter.
bool passesFilter(const FrameRecord& record, int filter1, int filter2);

// The integer that starts at the third character of text, as strtol reads it
// (leading blanks and a sign accepted); -1 when there is none or it does not
// fit an int.
int bracketValue(const std::string& text);

}  // namespace gui
