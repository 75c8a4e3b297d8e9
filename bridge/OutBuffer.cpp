/*
 * Keeps messages in sending order and their estimated size within a budget. The list holds the
 * messages, the map leads from a topic to the one waiting copy that a newer message may overwrite,
 * and bytes_ is the sum of cost() over the list. Every change to the list must keep all three in
 * step.
 */
#include "bridge/OutBuffer.h"

namespace bridge {

namespace {
// Book-keeping per waiting message beside its text (list node, strings).
constexpr std::size_t kOverhead = 128;
}  // namespace

OutBuffer::OutBuffer(std::size_t budgetBytes) : budget_(budgetBytes) {}

std::size_t OutBuffer::cost(const OutMessage& m) {
    return kOverhead + m.topic.size() + m.payload.size() + (m.correlation ? m.correlation->size() : 0);
}

void OutBuffer::remove(Queue::iterator it) {
    // After unpop the map may point to a newer message of this topic, so the entry goes only if it
    // is this very one.
    if (it->coalesce) {
        auto c = coalescing_.find(it->topic);
        if (c != coalescing_.end() && c->second == it) coalescing_.erase(c);
    }
    bytes_ -= cost(*it);
    queue_.erase(it);
}

bool OutBuffer::dropOldest(MessageClass kind) {
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->kind == kind) {
            remove(it);
            return true;
        }
    }
    return false;
}

void OutBuffer::push(OutMessage message) {
    if (message.coalesce) {
        auto c = coalescing_.find(message.topic);
        if (c != coalescing_.end()) {
            // The new content takes over the old one's place in the queue. Its cost is taken off
            // before the change and added after it, since the lengths may differ.
            OutMessage& waiting = *c->second;
            bytes_ -= cost(waiting);
            waiting.payload = std::move(message.payload);
            waiting.correlation = std::move(message.correlation);
            waiting.qos = message.qos;
            waiting.retain = message.retain;
            bytes_ += cost(waiting);
        } else {
            bytes_ += cost(message);
            queue_.push_back(std::move(message));
            coalescing_[queue_.back().topic] = std::prev(queue_.end());
        }
    } else {
        bytes_ += cost(message);
        queue_.push_back(std::move(message));
    }
    // The message just added can itself be dropped here, when it is the only one of its class.
    while (bytes_ > budget_) {
        if (dropOldest(MessageClass::Monitor)) {
            ++dropped_.monitor;
        } else if (dropOldest(MessageClass::Progress)) {
            ++dropped_.progress;
        } else if (dropOldest(MessageClass::Gauge)) {
            ++dropped_.gauges;
        } else {
            break;  // state and replies are bounded by the number of TCUs and of open commands
        }
    }
}

std::optional<OutMessage> OutBuffer::pop() {
    if (queue_.empty()) return std::nullopt;
    auto it = queue_.begin();
    OutMessage m = std::move(*it);
    if (m.coalesce) {
        auto c = coalescing_.find(m.topic);
        if (c != coalescing_.end() && c->second == it) coalescing_.erase(c);
    }
    bytes_ -= cost(m);
    queue_.erase(it);
    return m;
}

void OutBuffer::unpop(OutMessage message) {
    bytes_ += cost(message);
    // When a newer message of the topic already waits, it stays the one that later pushes
    // overwrite; this older one just goes out before it.
    const bool coalesce = message.coalesce && coalescing_.count(message.topic) == 0;
    queue_.push_front(std::move(message));
    if (coalesce) coalescing_[queue_.front().topic] = queue_.begin();
}

OutBuffer::Dropped OutBuffer::takeDropped() {
    Dropped d = dropped_;
    dropped_ = {};
    return d;
}

}  // namespace bridge
