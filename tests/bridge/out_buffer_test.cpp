// The bounded queue of messages waiting for the broker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/OutBuffer.h"

namespace {

using bridge::MessageClass;
using bridge::OutMessage;

// Builds a message with the quality of service of its class: monitor lines, gauges and progress go
// out with QoS 0, state and replies with 1. The caller sets coalesce apart from the class, as a
// reply may be either mergeable or final.
OutMessage message(MessageClass kind, const std::string& topic, const std::string& payload, bool coalesce) {
    OutMessage m;
    m.topic = topic;
    m.payload = payload;
    m.kind = kind;
    m.coalesce = coalesce;
    m.qos = kind == MessageClass::Monitor || kind == MessageClass::Gauge || kind == MessageClass::Progress ? 0 : 1;
    return m;
}

// Pops until the buffer is empty and gives topic=payload in sending order, so one comparison
// covers both the order and which payload survived.
std::vector<std::string> drain(bridge::OutBuffer& buffer) {
    std::vector<std::string> out;
    while (auto m = buffer.pop()) out.push_back(m->topic + "=" + m->payload);
    return out;
}

TEST(OutBuffer, StateAndGaugesKeepTheirPlaceAndTakeTheNewestPayload) {
    bridge::OutBuffer buffer(1 << 20);
    buffer.push(message(MessageClass::State, "s/a", "1", true));
    buffer.push(message(MessageClass::Gauge, "g/a", "1", true));
    buffer.push(message(MessageClass::Reply, "r/x", "p10", true));  // progress
    buffer.push(message(MessageClass::State, "s/a", "2", true));
    buffer.push(message(MessageClass::Gauge, "g/a", "2", true));
    buffer.push(message(MessageClass::Reply, "r/x", "p50", true));
    // The p50 waiting under the same topic could be merged, but this message may not be, so it
    // queues behind and p50 is still sent.
    buffer.push(message(MessageClass::Reply, "r/x", "final", false));
    buffer.push(message(MessageClass::Reply, "r/x", "final-again", false));  // never merged
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"s/a=2", "g/a=2", "r/x=p50", "r/x=final", "r/x=final-again"}));
    // Payloads that were replaced must leave the byte count too; otherwise it would creep up and
    // cause drops in a nearly empty buffer.
    EXPECT_EQ(buffer.bytes(), 0u);
}

TEST(OutBuffer, OverBudgetDropsMonitorLinesFirstThenGaugesNeverReplies) {
    const std::string line(900, 'm');
    bridge::OutBuffer buffer(10 * 1024);
    buffer.push(message(MessageClass::Reply, "r/1", "answer", false));
    buffer.push(message(MessageClass::Gauge, "g/a", std::string(2000, 'g'), true));
    buffer.push(message(MessageClass::State, "s/a", "state", true));
    // Beside the gauge's 2000 bytes, 8240 of the 10240 remain, enough for at most nine lines of
    // just over 900. Hence at least 991 of the 1000 are dropped.
    for (int i = 0; i < 1000; ++i) buffer.push(message(MessageClass::Monitor, "m/a", line + std::to_string(i), false));
    EXPECT_LE(buffer.bytes(), buffer.budget());
    auto dropped = buffer.takeDropped();
    EXPECT_GT(dropped.monitor, 990u);
    EXPECT_EQ(dropped.gauges, 0u);
    // Replies and state over the budget push out the gauges and the remaining monitor lines.
    for (int i = 0; i < 20; ++i) buffer.push(message(MessageClass::Reply, "r/" + std::to_string(i + 2), std::string(600, 'r'), false));
    dropped = buffer.takeDropped();
    EXPECT_EQ(dropped.gauges, 1u);
    const auto left = drain(buffer);
    ASSERT_EQ(left.size(), 22u);  // 21 replies and the state: nothing else
    EXPECT_EQ(left[0], "r/1=answer");
    EXPECT_EQ(left[1], "s/a=state");
}

TEST(OutBuffer, OverBudgetProgressGoesAfterMonitorLinesAndBeforeGauges) {
    bridge::OutBuffer buffer(4 * 1024);
    buffer.push(message(MessageClass::Gauge, "g/a", std::string(1000, 'g'), true));
    buffer.push(message(MessageClass::Progress, "p/1", std::string(1000, 'p'), true));
    buffer.push(message(MessageClass::Monitor, "m/a", std::string(1000, 'm'), false));
    // The payloads now add up to 4500 of 4096 bytes. Dropping the monitor line brings them to
    // 3500, so progress and gauge can stay.
    buffer.push(message(MessageClass::Reply, "r/1", std::string(1500, 'r'), false));
    auto dropped = buffer.takeDropped();
    EXPECT_EQ(dropped.monitor, 1u);
    EXPECT_EQ(dropped.progress, 0u);
    // Again 4500 bytes, and no monitor line is left to give up, so the progress goes and the gauge
    // stays.
    buffer.push(message(MessageClass::Reply, "r/2", std::string(1000, 'r'), false));
    dropped = buffer.takeDropped();
    EXPECT_EQ(dropped.progress, 1u);
    EXPECT_EQ(dropped.gauges, 0u);
    const auto left = drain(buffer);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].substr(0, 4), "g/a=");
}

TEST(OutBuffer, NewestMonitorLinesSurvive) {
    bridge::OutBuffer buffer(4096);
    for (int i = 0; i < 100; ++i) buffer.push(message(MessageClass::Monitor, "m", std::to_string(i), false));
    const auto left = drain(buffer);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), "m=99");
    // The survivors are an unbroken run up to the newest: if 40 were left, the first would be
    // m=60. The number itself is left open, as it depends on how many bytes the buffer counts for
    // a message.
    EXPECT_EQ(left.front(), "m=" + std::to_string(100 - left.size()));
}

TEST(OutBuffer, UnpopPutsAMessageBackFirstAndItStillCoalesces) {
    bridge::OutBuffer buffer(1 << 20);
    buffer.push(message(MessageClass::State, "s/a", "1", true));
    buffer.push(message(MessageClass::Monitor, "m", "x", false));
    auto first = buffer.pop();
    ASSERT_TRUE(first);
    // Stands for a message that was taken out but not sent. It has to return to the front and be
    // found again by its topic; otherwise the next push would leave s/a=1 waiting and queue s/a=3
    // behind the monitor line.
    buffer.unpop(std::move(*first));
    buffer.push(message(MessageClass::State, "s/a", "3", true));
    EXPECT_EQ(drain(buffer), (std::vector<std::string>{"s/a=3", "m=x"}));
}

}  // namespace
