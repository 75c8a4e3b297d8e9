// The radio units a simulated TCU hears: their addresses, the turns their
// frames take, the quiet spells by themselves and by hand, and the frames a
// TCU sends from them over its pseudo-terminal.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "harness/DriverPort.h"
#include "sim/Frames.h"
#include "sim/RadioUnits.h"
#include "sim/Simulator.h"

using namespace std::chrono_literals;
using sim::RadioUnits;

namespace {

std::string text(const RadioUnits::Address& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

TEST(RadioUnits, AddressesUnitsAndSensorsInTurn) {
    const struct {
        int index;
        const char* address;
    } cases[] = {{0, "12.34.0.1"}, {1, "12.134.0.1"}, {2, "12.34.0.2"}, {3, "12.134.0.2"},
                 {197, "12.134.0.99"}, {198, "12.34.1.1"}, {9999, "12.134.50.50"}};
    RadioUnits units(RadioUnits::kMaxCount);
    for (const auto& c : cases) {
        const RadioUnits::Address a = RadioUnits::address(c.index, 12, 34);
        EXPECT_EQ(text(a), c.address) << c.index;
        EXPECT_EQ(RadioUnits::isSensor(c.index), a[1] == 134) << c.index;
        EXPECT_EQ(units.indexOf(a, 12, 34), c.index) << c.address;
    }
    RadioUnits few(4);
    EXPECT_EQ(few.indexOf({12, 34, 0, 3}, 12, 34), std::nullopt) << "index 4 is past the count";
    EXPECT_EQ(few.indexOf({12, 35, 0, 1}, 12, 34), std::nullopt) << "another TCU's";
    EXPECT_EQ(few.indexOf({12, 34, 0, 0}, 12, 34), std::nullopt);
}

TEST(RadioUnits, FramesComeFromEachHeardUnitInTurn) {
    RadioUnits units(5);  // units .0.1 .0.2 .0.3, sensors .0.1 .0.2
    std::map<std::string, int> seen;
    for (int i = 0; i < 30; ++i) {
        const auto frame = units.next(i % 2 == 1, 12, 34, 0s);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->direction, "RX");
        EXPECT_GE(frame->rssi, 8);
        ++seen[text(frame->address)];
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"12.34.0.1", 5}, {"12.34.0.2", 5}, {"12.34.0.3", 5},
                                                {"12.134.0.1", 8}, {"12.134.0.2", 7}}));
    // The first unit and sensor send what a TCU's frames always carried:
    // reading 76 + 40 sin(2/6), brightness 23, strengths 170 - 13 and 150 + 7.
    RadioUnits two(2);
    const sim::RadioFrame sensor = *two.next(true, 12, 34, 0s);
    EXPECT_EQ(sensor.payload[6] * 4 + sensor.payload[7], 89);
    EXPECT_EQ(sensor.rssi, 157);
    EXPECT_EQ(sim::formatFrame(*two.next(false, 12, 34, 0s)).substr(18),
              "/012.034.000.001 000 000.000.000.000.000.000.023.000[GI023]/157");
}

TEST(RadioUnits, QuietSpellsByThemselvesAndByHand) {
    RadioUnits units(RadioUnits::kDefaultCount);
    // Index 2 (unit .0.2) and 5 (sensor .0.3) fall quiet by themselves.
    const auto heardFirst = [](int index) { return RadioUnits::kHeardFirst + std::chrono::seconds(10 * index); };
    for (int index = 0; index < units.count(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(units.quiet(index, 0s));
        EXPECT_FALSE(units.quiet(index, heardFirst(index) - 1s));
        EXPECT_EQ(units.quiet(index, heardFirst(index)), RadioUnits::fallsQuiet(index));
        EXPECT_EQ(units.quiet(index, heardFirst(index) + RadioUnits::kQuietSpan - 1s), RadioUnits::fallsQuiet(index));
        EXPECT_FALSE(units.quiet(index, heardFirst(index) + RadioUnits::kQuietSpan)) << "back";
        EXPECT_EQ(units.quiet(index, heardFirst(index) + 2 * RadioUnits::kQuietSpan), RadioUnits::fallsQuiet(index));
    }
    EXPECT_TRUE(RadioUnits::fallsQuiet(2) && RadioUnits::fallsQuiet(5));
    // A quiet unit sends nothing while the others go on.
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) seen.insert(text(units.next(i % 2 == 1, 12, 34, heardFirst(2) + 1s)->address));
    EXPECT_EQ(seen, (std::set<std::string>{"12.34.0.1", "12.34.0.3", "12.134.0.1", "12.134.0.2", "12.134.0.3"}));
    // By hand; all quiet, no frame at all.
    units.setCount(2);
    units.setQuietByHand(1, true);
    EXPECT_EQ(text(units.next(true, 12, 34, 0s)->address), "12.34.0.1") << "a unit where no sensor is heard";
    units.setQuietByHand(0, true);
    EXPECT_FALSE(units.next(false, 12, 34, 0s));
    units.setQuietByHand(0, false);
    EXPECT_TRUE(units.next(false, 12, 34, 0s));
    EXPECT_FALSE(RadioUnits(0).next(false, 12, 34, 0s));
}

// Frame lines from a simulated TCU: its own, and those of its units; a unit
// made quiet sends none until it is heard again.
TEST(RadioUnitsOnTheLine, EveryUnitSendsAndAQuietOneStops) {
    sim::Simulator tcu;
    harness::DriverPort port(tcu.portName());
    port.write("\r");
    tcu.setUnits(6);
    tcu.setFramePeriod(2ms);
    tcu.emitFrames(true);
    // Lines up to a mark sent now went out before it: what follows it was
    // made after any change before it.
    auto pastAMark = [&] {
        tcu.sendLine("MARK");
        for (auto line = port.line(); line; line = port.line())
            if (*line == "MARK") return true;
        return false;
    };
    auto addressesIn = [&port](int frames) {
        std::map<std::string, int> seen;
        for (int i = 0; i < frames; ++i) {
            const auto line = port.line();
            if (!line) break;
            // "#RX/hh:mm/cc tt ll/AAA.BBB.CCC.DDD ..."
            if (line->size() < 34 || (*line)[0] != '#') continue;
            seen[line->substr(1, 2) + " " + line->substr(19, 15)]++;
        }
        return seen;
    };
    const auto all = addressesIn(36);
    EXPECT_EQ(all.size(), 7u);
    for (const char* key : {"TX 012.034.000.001", "RX 012.034.000.001", "RX 012.134.000.001", "RX 012.034.000.002",
                            "RX 012.134.000.002", "RX 012.034.000.003", "RX 012.134.000.003"})
        EXPECT_GT(all.count(key), 0u) << key;
    ASSERT_TRUE(tcu.setUnitQuiet({12, 134, 0, 2}, true));
    EXPECT_FALSE(tcu.setUnitQuiet({12, 134, 0, 4}, true)) << "no such unit";
    ASSERT_TRUE(pastAMark());
    const auto without = addressesIn(36);
    EXPECT_EQ(without.count("RX 012.134.000.002"), 0u);
    EXPECT_GT(without.count("RX 012.134.000.001"), 0u);
    EXPECT_NE(tcu.describeUnits().find("\n12.134.0.2 sensor quiet"), std::string::npos) << tcu.describeUnits();
    tcu.setUnitQuiet({12, 134, 0, 2}, false);
    ASSERT_TRUE(pastAMark());
    EXPECT_GT(addressesIn(36).count("RX 012.134.000.002"), 0u) << "heard again";
}

}  // namespace
