// The main window's queue of messages for the operator and the gauges,
// worked off by the window's single-shot timer.
#pragma once

#include <QByteArray>
#include <deque>
#include <mutex>

class QTimer;

namespace gui {

struct Message {
    enum Kind { Warning, Error, ConnectionLost, MonitorFrame };
    Kind kind = Warning;
    QByteArray text;
};

class MessageQueue {
public:
    // timer: the single-shot timer whose timeout works the queue off.
    explicit MessageQueue(QTimer* timer);

    // Appends at the back and arms the timer (10 ms) unless it is already
    // armed: re-arming on every post would let a steady stream of posts keep
    // it from ever firing.
    void post(Message::Kind kind, const QByteArray& text);
    // The front message; the queue must not be empty.
    Message take();
    std::size_t size() const { return messages_.size(); }
    bool empty() const { return messages_.empty(); }

private:
    QTimer* timer_;
    std::deque<Message> messages_;
    std::mutex mutex_;
};

}  // namespace gui
