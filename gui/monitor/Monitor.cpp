/*
 * Turns driver text lines into log entries for the view and into JSON messages for the gauges.
 * Lines come in through addLine, by signal between attach and detach or by direct call, and a line
 * that decodes as a frame is announced first, then filtered and posted if its channel is the
 * followed one. What remains goes through appendLine, which stamps it with the clock.
 */
#include "gui/monitor/Monitor.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "gui/driver/Driver.h"
#include "gui/monitor/LogEntry.h"
#include "gui/monitor/LogView.h"
#include "gui/MessageQueue.h"

namespace gui {

Monitor::Monitor(QObject* parent, MessageQueue* queue)
    : QObject(parent), queue_(queue), nowMs_([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

void Monitor::setView(LogView* view) { view_ = view; }

void Monitor::attach(Driver* driver) {
    // Added before connecting, so this line precedes what the driver reports through the signal;
    // detach mirrors the order.
    addLine(QStringLiteral("EV: Connect"));
    connect(driver, &Driver::monitor, this, &Monitor::addLine);
}

void Monitor::detach(Driver* driver) {
    disconnect(driver, &Driver::monitor, this, &Monitor::addLine);
    addLine(QStringLiteral("EV: Disconnect"));
}

void Monitor::setFilter(int filter1, int filter2) {
    if (filter1 == filter1_ && filter2 == filter2_) return;
    filter1_ = filter1;
    filter2_ = filter2;
    // Goes straight to appendLine, so the notice is neither decoded nor filtered. Filters 5 and 12
    // read "005.012".
    appendLine(tr("<<FILTER>>: %1.%2")
                   .arg(filter1, 3, 10, QLatin1Char('0'))
                   .arg(filter2, 3, 10, QLatin1Char('0')),
               channel_, std::nullopt);
}

std::optional<FrameRecord> Monitor::decodeOnAnyChannel(const QString& line) {
    const int channel = lineChannel(line);
    if (channel <= 0) return decodeFrame(line);
    // The frame pattern knows channel 0's tag; another channel's line is read
    // with its tag put as channel 0's.
    QString asChannel0 = line;
    // For channel 3, "RX[3]: " becomes "RX[0]: "; without that exact tag the line is no frame.
    const QString tag = QStringLiteral("RX[%1]: ").arg(channel);
    const int at = asChannel0.indexOf(tag);
    if (at < 0) return std::nullopt;
    asChannel0.replace(at, tag.size(), QStringLiteral("RX[0]: "));
    return decodeFrame(asChannel0);
}

void Monitor::addLine(const QString& data, int channel) {
    const int ch = channel >= 0 ? channel : lineChannel(data);
    const std::optional<FrameRecord> record = decodeOnAnyChannel(data);
    if (record && ch >= 0) emit frameHeard(ch, *record);
    if (record && ch == channel_) {
        // Returning here keeps a rejected frame out of the view as well as the queue.
        if (!passesFilter(*record, filter1_, filter2_)) return;
        if (queue_) {
            QJsonObject obj = QJsonDocument::fromJson(record->toJson()).object();
            obj.insert(QStringLiteral("ch"), ch);
            queue_->post(Message::MonitorFrame, QJsonDocument(obj).toJson(QJsonDocument::Indented));
        }
    }
    appendLine(data, ch, record);
}

void Monitor::appendLine(const QString& line, int channel, const std::optional<FrameRecord>& frame) {
    // Without a view the line is dropped, but addLine has already announced and posted its frame.
    if (!view_) return;
    view_->append(makeEntry(line, channel, nowMs_(), frame));
}

}  // namespace gui
