// One line of the monitor log with what the log view filters and shows by:
// its wall-clock time, its kind, its channel and the decoded frame beside it.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "gui/monitor/FrameDecoder.h"

namespace gui {

enum class LogKind { TX = 1, RX = 2, EV = 4, ER = 8, Frame = 16 };
inline constexpr int kAllLogKinds = 1 | 2 | 4 | 8 | 16;

struct LogEntry {
    quint64 seq = 0;     // the order of arrival, from 1; 0 until the log takes it
    qint64 wallMs = 0;   // local wall-clock time, milliseconds since the epoch
    LogKind kind = LogKind::EV;
    int channel = -1;    // -1: no channel
    QString text;        // the line as the driver client gave it
    QString decoded;     // the frame in words; empty for other lines
};

// The channel a driver monitor line names ("ss.mmm: RX[2]: ..."), or -1.
int lineChannel(const QString& line);

// The entry for a line; channel -1 takes the channel the line names. frame is
// the line's decoded frame, when it is one.
LogEntry makeEntry(const QString& line, int channel, qint64 nowMs, const std::optional<FrameRecord>& frame);

// The wall-clock time of a driver stamp: tm counts the milliseconds within
// the minute, so the time is the latest one not after now (a second of slack
// for clocks read apart) whose milliseconds within the minute are tm.
qint64 wallTimeOfStamp(qint64 nowMs, int tm);

// "hh:mm:ss.mmm" of a wall-clock time in the local time zone.
QString localClockText(qint64 wallMs);

// The line as the log shows it: "hh:mm:ss.mmm  text", the driver's own
// "ss.mmm: " stamp left out, the decoded frame after an arrow.
QString formatEntry(const LogEntry& entry);

// What the view shows: kinds as a mask of LogKind, a channel (-1: all) and a
// text the line must contain (case-insensitive; empty: any).
struct LogFilter {
    int kinds = kAllLogKinds;
    int channel = -1;
    QString search;
    bool matches(const LogEntry& entry) const;
};

// The decoded frame in words.
QString describeFrame(const FrameRecord& frame);

}  // namespace gui
