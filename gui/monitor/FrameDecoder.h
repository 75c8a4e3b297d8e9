// Recognising the monitor lines that report a radio frame on the TCU's
// radio channel 0, and the record the gauges are fed from. The decoding
// rules are the shared client library's; this adapts them to Qt types.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <string>

#include "client/FrameDecoder.h"

namespace gui {

// Radio addresses from 100 up (the address's second number) are brightness
// sensors; those below are TCUs.
inline constexpr int kFirstSensorAddress = client::kFirstSensorNumber;

struct FrameRecord {
    QString direction;           // "TX", "RX" or any other two characters
    std::array<int, 4> ip{};     // the four address numbers
    bool hasValue = false;       // TX and RX frames carry a value
    int value = -1;              // -1: unreadable
    bool hasRssi = false;        // RX frames carry a signal strength
    int rssi = -1;               // -1: none given, or unreadable

    bool isSensor() const { return ip[1] >= kFirstSensorAddress; }
    // The record as the main window's queue takes it: indented JSON.
    QByteArray toJson() const;
};

inline constexpr int kMaxFrameLineLength = static_cast<int>(client::kMaxFrameLineLength);

// The record for a frame line of channel 0, or nothing when the line is no
// such frame.
std::optional<FrameRecord> decodeFrame(const QString& line);

bool passesFilter(const FrameRecord& record, int filter1, int filter2);

using client::bracketValue;

}  // namespace gui
