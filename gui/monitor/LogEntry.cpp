/*
 * Builds and renders the entries of the monitor log. makeEntry sorts a raw line by its tag, takes
 * the channel from the caller or the tag, and turns the driver's stamp into wall-clock time;
 * LogFilter::matches then tests those finished fields. formatEntry replaces the stamp with the
 * local clock and adds the frame's words. A stamp as stampPattern matches it is exactly 8
 * characters long, the number the mid(8) calls cut off.
 */
#include "gui/monitor/LogEntry.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <limits>

namespace gui {

namespace {

// "ss.mmm: " as the driver client writes a stamp.
const QRegularExpression& stampPattern() {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2})\\.(\\d{3}): "));
    return pattern;
}

// "TX[3]: " after an optional stamp.
const QRegularExpression& tagPattern() {
    // At most six digits, so the channel number always fits the int that lineChannel converts it
    // to.
    static const QRegularExpression pattern(QStringLiteral("^(?:\\d{2}\\.\\d{3}: )?(TX|RX|EV|ER)\\[(\\d{1,6})\\]: "));
    return pattern;
}

// The bracketed tags are tried first, then the <<...>> tags. Whatever fits none, such as an
// <<INFO>> line or a plain monitor text, counts as EV.
LogKind kindOf(const QString& line) {
    const QRegularExpressionMatch tag = tagPattern().match(line);
    if (tag.hasMatch()) {
        const QString t = tag.captured(1);
        if (t == QLatin1String("TX")) return LogKind::TX;
        if (t == QLatin1String("RX")) return LogKind::RX;
        if (t == QLatin1String("ER")) return LogKind::ER;
        return LogKind::EV;
    }
    if (line.startsWith(QLatin1String("<<EXCEPTION>>")) || line.startsWith(QLatin1String("<<ERROR>>")))
        return LogKind::ER;
    if (line.startsWith(QLatin1String("<<TX>>"))) return LogKind::TX;
    // A response: stamped or not, tagged "<<RX>>: ".
    const QString unstamped = stampPattern().match(line).hasMatch() ? line.mid(8) : line;
    if (unstamped.startsWith(QLatin1String("<<RX>>"))) return LogKind::RX;
    return LogKind::EV;
}

}  // namespace

int lineChannel(const QString& line) {
    const QRegularExpressionMatch tag = tagPattern().match(line);
    return tag.hasMatch() ? tag.captured(2).toInt() : -1;
}

// Example: now is 12:01:00.500 and tm is 59800. The first guess, 12:01:59.800, lies more than a
// second ahead, so a minute comes off and the result is 12:00:59.800.
qint64 wallTimeOfStamp(qint64 nowMs, int tm) {
    // The doubled remainder keeps the offset within 0 to 59999 even for a negative nowMs, where %
    // alone would give a negative result.
    const qint64 minuteStart = nowMs - ((nowMs % 60000) + 60000) % 60000;
    qint64 t = minuteStart + tm;
    if (t > nowMs + 1000) t -= 60000;
    return t;
}

LogEntry makeEntry(const QString& line, int channel, qint64 nowMs, const std::optional<FrameRecord>& frame) {
    LogEntry entry;
    entry.text = line;
    // A channel given by the caller wins over the one in the line's tag.
    entry.channel = channel >= 0 ? channel : lineChannel(line);
    entry.kind = frame ? LogKind::Frame : kindOf(line);
    if (frame) entry.decoded = describeFrame(*frame);
    // The arrival time stands unless the line opens with a stamp; an exception line, whose tag
    // comes first, keeps it.
    entry.wallMs = nowMs;
    const QRegularExpressionMatch stamp = stampPattern().match(line);
    if (stamp.hasMatch())
        entry.wallMs = wallTimeOfStamp(nowMs, stamp.captured(1).toInt() * 1000 + stamp.captured(2).toInt());
    return entry;
}

QString localClockText(qint64 wallMs) {
    // The local time's offset, asked of the system once a minute: asking it
    // for every line of a busy log costs more than all else the line needs.
    thread_local qint64 cachedMinute = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    // Rounds down for negative times as well: -1 gives (-1 - 59999) / 60000 = -1, where plain
    // division would give minute 0.
    const qint64 minute = wallMs >= 0 ? wallMs / 60000 : (wallMs - 59999) / 60000;
    if (minute != cachedMinute) {
        cachedMinute = minute;
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(minute * 60000).offsetFromUtc()) * 1000;
    }
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    // Milliseconds since local midnight, kept non-negative: with an offset of -1 hour, wallMs 0
    // gives -3600000, which becomes 82800000, shown as 23:00:00.000.
    const qint64 ofDay = (((wallMs + offsetMs) % kDayMs) + kDayMs) % kDayMs;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ofDay / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ofDay / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ofDay / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ofDay % 1000, 3, 10, QLatin1Char('0'));
}

QString formatEntry(const LogEntry& entry) {
    QString text = entry.text;
    if (stampPattern().match(text).hasMatch()) text = text.mid(8);
    QString shown = localClockText(entry.wallMs) + QStringLiteral("  ") + text;
    if (!entry.decoded.isEmpty()) shown += QStringLiteral("   \u2192 ") + entry.decoded;
    return shown;
}

bool LogFilter::matches(const LogEntry& entry) const {
    if ((kinds & static_cast<int>(entry.kind)) == 0) return false;
    if (channel >= 0 && entry.channel != channel) return false;
    // The search covers the raw line and the frame's words, but not the clock text that
    // formatEntry puts in front.
    if (!search.isEmpty() && !entry.text.contains(search, Qt::CaseInsensitive) &&
        !entry.decoded.contains(search, Qt::CaseInsensitive))
        return false;
    return true;
}

QString describeFrame(const FrameRecord& frame) {
    const QString address = QStringLiteral("%1.%2.%3.%4")
                                .arg(frame.ip[0], 3, 10, QLatin1Char('0'))
                                .arg(frame.ip[1], 3, 10, QLatin1Char('0'))
                                .arg(frame.ip[2], 3, 10, QLatin1Char('0'))
                                .arg(frame.ip[3], 3, 10, QLatin1Char('0'));
    QString text;
    if (frame.direction == QLatin1String("TX"))
        text = QCoreApplication::translate("LogEntry", "sent by the TCU %1").arg(address);
    else if (frame.direction == QLatin1String("RX"))
        text = frame.isSensor() ? QCoreApplication::translate("LogEntry", "from the sensor %1").arg(address)
                                : QCoreApplication::translate("LogEntry", "received by the TCU %1").arg(address);
    else
        text = QCoreApplication::translate("LogEntry", "frame %1 %2").arg(frame.direction, address);
    // An unreadable value is said in words, while a missing signal strength is passed over in
    // silence.
    if (frame.hasValue)
        text += frame.value < 0 ? QCoreApplication::translate("LogEntry", ", value unreadable")
                                : QCoreApplication::translate("LogEntry", ", value %1").arg(frame.value);
    if (frame.hasRssi && frame.rssi >= 0)
        text += QCoreApplication::translate("LogEntry", ", signal %1").arg(frame.rssi);
    return text;
}

}  // namespace gui
