// What the TCU tab reads and shows: the TCU's identity and its clock as
// read, with when it was read and how far the clock is from this PC's. Plain
// values and conversions, tested without a window.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "gui/TcuList.h"

namespace gui {

struct TcuClockReading {
    QDateTime tcuTime;     // the TCU's clock as local time of this PC
    int dow = 0;           // the TCU's day of week, 1 Monday .. 7 Sunday
    QDateTime readAt;      // this PC's time when the answer came
    qint64 differenceSeconds() const { return readAt.secsTo(tcuTime); }
};

// The getRTC "result" (two-digit year); nothing when it is not a clock.
std::optional<TcuClockReading> clockFromResult(const QJsonValue& result, const QDateTime& readAt);
// The setRTC "data" for a local time (four-digit year, dow 1..7).
QJsonObject clockData(const QDateTime& localTime);
// "12 s ahead of this PC", "the same as this PC" (translated).
QString clockDifferenceText(qint64 seconds);

// getIP's and getMAC's results read as the TCU list reads the addresses
// (networkAddressText, radioAddressText).
// getMode's result: "R" or "D" as the TCU names its modes.
QString modeText(const QJsonValue& result);

}  // namespace gui
