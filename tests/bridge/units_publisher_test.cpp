// When a TCU's units list goes out: the first once no new unit came for a
// second, then at most every
// ten seconds and only for a change that matters (a unit come or gone, its
// quiet state, a signal step of 3 dB); and which units Home Assistant is
// told about or told to forget.
#include <gtest/gtest.h>

#include <string>

#include "bridge/UnitsPublisher.h"
#include "client/FrameDecoder.h"

namespace {

using namespace std::chrono_literals;
using bridge::UnitsPublisher;

const client::WallClock::time_point kWall0 = client::WallClock::time_point(std::chrono::seconds(1'800'000'000));
const UnitsPublisher::Clock::time_point kSteady0 = UnitsPublisher::Clock::time_point(std::chrono::hours(1));

// A received frame of unit 12.<ip1>.0.<ip3> with a raw signal strength
// (raw 234 is 0 dBm; each 2 raw is about 1 dB); -1: none.
client::FrameRecord frame(int ip1, int ip3, int rssi) {
    client::FrameRecord f;
    f.direction = "RX";
    f.ip = {12, ip1, 0, ip3};
    f.hasValue = true;
    f.value = 100;
    f.hasRssi = true;
    f.rssi = rssi;
    return f;
}

struct Case {
    const char* name;
    client::FrameRecord then;    // heard after the first publication
    std::chrono::seconds after;  // since the first publication
    bool due;
};

class Publication : public ::testing::TestWithParam<Case> {};

TEST_P(Publication, DueOnlyForWhatMattersAndNotWithinTheInterval) {
    const Case& c = GetParam();
    client::UnitTable table(client::UnitTable::Limits{120s, 16});
    UnitsPublisher out;
    EXPECT_FALSE(out.due(table, kWall0, kSteady0)) << "nothing heard, nothing to say";
    table.hear(frame(34, 1, 234), kWall0);
    EXPECT_FALSE(out.due(table, kWall0, kSteady0)) << "the first unit just came";
    table.hear(frame(134, 1, 234), kWall0);
    EXPECT_FALSE(out.due(table, kWall0, kSteady0 + 1s)) << "another came since";
    ASSERT_TRUE(out.due(table, kWall0, kSteady0 + 2s)) << "none for a second: the first list";
    out.published(table, kWall0, kSteady0);
    table.hear(c.then, kWall0 + c.after);
    EXPECT_EQ(out.due(table, kWall0 + c.after, kSteady0 + c.after), c.due);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Publication,
    ::testing::Values(Case{"same_again", frame(34, 1, 234), 11s, false},
                      Case{"two_db_weaker", frame(34, 1, 230), 11s, false},
                      Case{"three_db_weaker", frame(34, 1, 228), 11s, true},
                      Case{"three_db_stronger", frame(134, 1, 240), 11s, true},
                      Case{"three_db_within_the_interval", frame(34, 1, 228), 9s, false},
                      Case{"a_new_unit", frame(34, 2, 200), 10s, true},
                      Case{"a_new_unit_within_the_interval", frame(34, 2, 200), 9s, false},
                      Case{"no_signal_this_time", frame(34, 1, -1), 11s, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnitsPublisher, QuietStateByTimeAloneAndAnAnnouncementPerUnitOnce) {
    client::UnitTable table(client::UnitTable::Limits{120s, 2});
    UnitsPublisher out;
    table.hear(frame(34, 1, 234), kWall0);
    table.hear(frame(134, 1, 234), kWall0 + 100s);
    out.published(table, kWall0 + 100s, kSteady0);
    // Unit 0.1 falls quiet at 120 s with no frame at all.
    EXPECT_FALSE(out.due(table, kWall0 + 119s, kSteady0 + 19s));
    EXPECT_TRUE(out.due(table, kWall0 + 120s, kSteady0 + 20s));
    out.published(table, kWall0 + 120s, kSteady0 + 20s);
    EXPECT_FALSE(out.due(table, kWall0 + 150s, kSteady0 + 50s));
    // Heard again: quiet no more.
    table.hear(frame(34, 1, 234), kWall0 + 151s);
    EXPECT_TRUE(out.due(table, kWall0 + 151s, kSteady0 + 51s));

    UnitsPublisher::Announcements first = out.announce(table);
    EXPECT_EQ(first.add.size(), 2u);
    EXPECT_TRUE(first.remove.empty());
    EXPECT_TRUE(out.announce(table).add.empty()) << "each once";
    // A third unit in a table of two: the one heard longest ago leaves, and
    // is withdrawn as the new one is announced.
    table.hear(frame(134, 2, 234), kWall0 + 152s);
    UnitsPublisher::Announcements next = out.announce(table);
    ASSERT_EQ(next.add.size(), 1u);
    EXPECT_EQ(client::addressText(next.add[0].address), "12.134.0.2");
    ASSERT_EQ(next.remove.size(), 1u);
    EXPECT_EQ(client::addressText(next.remove[0]), "12.134.0.1");
    EXPECT_TRUE(out.due(table, kWall0 + 152s, kSteady0 + 62s)) << "a unit came and one went";
    EXPECT_EQ(out.withdrawAll().size(), 2u);
    EXPECT_TRUE(out.withdrawAll().empty());
    // After a reset the list goes out again, once the table has settled.
    out.reset();
    EXPECT_FALSE(out.due(table, kWall0 + 153s, kSteady0 + 63s));
    EXPECT_TRUE(out.due(table, kWall0 + 154s, kSteady0 + 64s));
}

}  // namespace
