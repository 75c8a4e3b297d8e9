#include "gui/MessageQueue.h"

#include <QTimer>

MessageQueue::MessageQueue(QTimer* timer) : timer_(timer) {}

void MessageQueue::post(Message::Kind kind, const QByteArray& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(Message{kind, text});
    if (timer_ && !timer_->isActive()) timer_->start(10);
}

Message MessageQueue::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    Message front = messages_.front();
    messages_.pop_front();
    return front;
}
