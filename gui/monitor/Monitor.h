// The driver's log in the monitor tab, and the radio-frame decoder that
// feeds the gauges of the selected TCU through the main window's queue.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "gui/monitor/FrameDecoder.h"

namespace gui {

class Driver;
class LogView;
class MessageQueue;

class Monitor : public QObject {
    Q_OBJECT
public:
    // parent: the main window; queue: where decoded frames are posted.
    Monitor(QObject* parent, MessageQueue* queue);

    void setView(gui::LogView* view);
    gui::LogView* view() const { return view_; }
    void attach(Driver* driver);
    void detach(Driver* driver);
    // The address filter for the selected channel's frames (0: off).
    void setFilter(int filter1, int filter2);
    // The channel whose frames feed the gauges; frames of the others are
    // decoded and shown, never posted.
    void setChannel(int channel) { channel_ = channel; }

    int filter1() const { return filter1_; }
    int filter2() const { return filter2_; }
    int channel() const { return channel_; }

    // The frame a line reports on whatever channel it names.
    static std::optional<gui::FrameRecord> decodeOnAnyChannel(const QString& line);

    // The clock the log's entries are stamped with; tests fix it.
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }

    // One log line of the driver client: shown, and when it is a frame of
    // the followed channel that passes the filter, posted for the gauges.
    // channel: the message's channel, -1 to take the one the line names.
    void addLine(const QString& data, int channel = -1);

signals:
    // Every frame a line reports, on any channel and before any filter: what
    // the Units tab's tables are fed with.
    void frameHeard(int channel, const gui::FrameRecord& record);

private:
    void appendLine(const QString& line, int channel, const std::optional<gui::FrameRecord>& frame);

    MessageQueue* queue_;
    gui::LogView* view_ = nullptr;
    int filter1_ = 0;
    int filter2_ = 0;
    int channel_ = 0;
    std::function<qint64()> nowMs_;
};

}  // namespace gui
