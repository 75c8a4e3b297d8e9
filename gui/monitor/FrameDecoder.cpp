/*
 * Adapts the client library's frame decoding to Qt types. decodeFrame rejects lines in order of
 * cost: a substring test, the length limit, then the full decoder. passesFilter goes the other
 * way, wrapping the address in a client record, and toJson writes the form the main window's queue
 * takes.
 */
#include "gui/monitor/FrameDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace gui {

std::optional<FrameRecord> decodeFrame(const QString& line) {
    // Most lines are no frame: they are told apart without the pattern.
    if (!line.contains(QLatin1String(": [#"))) return std::nullopt;
    const QByteArray utf8 = line.toUtf8();
    // The limit counts UTF-8 bytes, not QString characters, so it is tested after the conversion.
    if (utf8.size() > kMaxFrameLineLength) return std::nullopt;
    const auto shared = client::decodeFrame(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    // The monitor follows the TCU on the driver's channel 0.
    if (!shared || shared->channel != 0) return std::nullopt;
    FrameRecord record;
    record.direction = QString::fromStdString(shared->direction);
    record.ip = shared->ip;
    record.hasValue = shared->hasValue;
    record.value = shared->value;
    record.hasRssi = shared->hasRssi;
    record.rssi = shared->rssi;
    return record;
}

bool passesFilter(const FrameRecord& record, int filter1, int filter2) {
    client::FrameRecord shared;
    shared.ip = record.ip;
    return client::passesFilter(shared, filter1, filter2);
}

QByteArray FrameRecord::toJson() const {
    QJsonObject obj;
    obj.insert(QStringLiteral("direction"), direction);
    QJsonArray address;
    for (const int n : ip) address.append(n);
    obj.insert(QStringLiteral("ip"), address);
    // Optional members are left out when the frame has none; an unreadable value is still written,
    // as -1.
    if (hasValue) obj.insert(QStringLiteral("value"), value);
    if (hasRssi) obj.insert(QStringLiteral("rssi"), rssi);
    return QJsonDocument(obj).toJson(QJsonDocument::Indented);
}

}  // namespace gui
