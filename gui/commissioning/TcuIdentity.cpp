/*
 * Converts between the driver's JSON and what the window shows of a TCU: its clock read and
 * written, the clock's difference from the PC in words, and its mode as a letter. The functions
 * keep no state.
 */
#include "gui/commissioning/TcuIdentity.h"

#include <QCoreApplication>
#include <QJsonArray>

#include "gui/driver/JsonValues.h"

namespace gui {

namespace {
// The TCU's clock counts years within the century from 2000.
constexpr int kClockCentury = 2000;
}  // namespace

std::optional<TcuClockReading> clockFromResult(const QJsonValue& result, const QDateTime& readAt) {
    const QJsonObject c = result.toObject();
    // All seven values must be numbers. A missing one would otherwise be converted like a real
    // value and could pass for a reading.
    for (const char* key : {"day", "month", "year", "dow", "hour", "min", "sec"})
        if (!c.value(QLatin1String(key)).isDouble()) return std::nullopt;
    auto v = [&](const char* key) { return jsonInt(c.value(QLatin1String(key))); };
    const QDate date(kClockCentury + v("year"), v("month"), v("day"));
    const QTime time(v("hour"), v("min"), v("sec"));
    // Catches numbers that form no date or time, such as 30 February or hour 24. The day of the
    // week is taken as read, not compared with the date.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    TcuClockReading reading;
    reading.tcuTime = QDateTime(date, time, Qt::LocalTime);
    reading.dow = v("dow");
    reading.readAt = readAt;
    return reading;
}

QJsonObject clockData(const QDateTime& localTime) {
    // A time given in UTC or another zone is converted first, so the fields sent are the PC's
    // local time.
    const QDateTime t = localTime.toLocalTime();
    QJsonObject data;
    data.insert(QStringLiteral("year"), t.date().year());
    data.insert(QStringLiteral("month"), t.date().month());
    data.insert(QStringLiteral("day"), t.date().day());
    data.insert(QStringLiteral("dow"), t.date().dayOfWeek());
    data.insert(QStringLiteral("hour"), t.time().hour());
    data.insert(QStringLiteral("min"), t.time().minute());
    data.insert(QStringLiteral("sec"), t.time().second());
    return data;
}

QString clockDifferenceText(qint64 seconds) {
    if (seconds == 0) return QCoreApplication::translate("TcuIdentity", "the same as this PC");
    const qint64 a = seconds < 0 ? -seconds : seconds;
    QString amount;
    // Each unit starts at two of itself, so the text never says "1 min" or "1 days": 119 gives
    // "119 s", 125 "2 min 5 s", 7322 "2 h 2 min" and 200000 "2 days", the rest being cut off.
    if (a < 120) amount = QCoreApplication::translate("TcuIdentity", "%1 s").arg(a);
    else if (a < 3600) amount = QCoreApplication::translate("TcuIdentity", "%1 min %2 s").arg(a / 60).arg(a % 60);
    else if (a < 172800) amount = QCoreApplication::translate("TcuIdentity", "%1 h %2 min").arg(a / 3600).arg(a % 3600 / 60);
    else amount = QCoreApplication::translate("TcuIdentity", "%1 days").arg(a / 86400);
    return seconds > 0 ? QCoreApplication::translate("TcuIdentity", "%1 ahead of this PC").arg(amount)
                       : QCoreApplication::translate("TcuIdentity", "%1 behind this PC").arg(amount);
}

// Anything but a JSON true, a missing result included, gives "D".
QString modeText(const QJsonValue& result) { return result.toBool() ? QStringLiteral("R") : QStringLiteral("D"); }

}  // namespace gui
