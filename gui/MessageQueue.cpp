#include "gui/MessageQueue.h"

#include <QTimer>

namespace gui {

namespace {
// How soon a post is worked off: soon enough to feel immediate, late
// enough that a burst of posts is worked off in one run.
constexpr int kArmMs = 10;
}  // namespace

MessageQueue::MessageQueue(QTimer* timer) : timer_(timer) {}

void MessageQueue::post(Message::Kind kind, const QByteArray& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(Message{kind, text});
    if (timer_ && !timer_->isActive()) timer_->start(kArmMs);
}

Message MessageQueue::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    Message front = messages_.front();
    messages_.pop_front();
    return front;
}

}  // namespace gui
