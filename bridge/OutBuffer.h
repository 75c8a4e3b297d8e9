// The messages waiting for the broker, within a byte budget: state, gauges
// and progress replace their own older copy; when the budget is spent,
// monitor lines are dropped first, then progress, then gauges; retained
// state and replies are never dropped.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <string>

namespace bridge {

enum class MessageClass { State, Gauge, Reply, Progress, Monitor };

struct OutMessage {
    std::string topic;
    std::string payload;
    int qos = 0;
    bool retain = false;
    MessageClass kind = MessageClass::Monitor;
    // A newer message with the same topic replaces this one where it waits
    // (state, gauges, progress); a final reply never does.
    bool coalesce = false;
    std::optional<std::string> correlation;  // MQTT 5 correlation data to send with it
};

class OutBuffer {
public:
    explicit OutBuffer(std::size_t budgetBytes);

    void push(OutMessage message);
    // The oldest waiting message, taken out; nothing when empty.
    std::optional<OutMessage> pop();
    // Puts a message that could not be handed on back at the front.
    void unpop(OutMessage message);

    bool empty() const { return queue_.empty(); }
    std::size_t size() const { return queue_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t budget() const { return budget_; }
    // Messages dropped for the budget since the last call, by class.
    struct Dropped {
        std::size_t monitor = 0;
        std::size_t progress = 0;
        std::size_t gauges = 0;
    };
    Dropped takeDropped();

private:
    using Queue = std::list<OutMessage>;
    static std::size_t cost(const OutMessage& m);
    void remove(Queue::iterator it);
    bool dropOldest(MessageClass kind);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    Queue queue_;
    std::map<std::string, Queue::iterator> coalescing_;  // topic -> its waiting coalescing message
    Dropped dropped_;
};

}  // namespace bridge
