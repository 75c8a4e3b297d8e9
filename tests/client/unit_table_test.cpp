// The units table on recorded monitor lines: which lines make a unit and
// what it then shows, the signal-strength figures, quiet units, the bound,
// the per-TCU tables and the JSON form.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "client/FrameDecoder.h"
#include "client/SiteUnits.h"
#include "client/UnitCsv.h"
#include "client/UnitJson.h"
#include "client/UnitTable.h"
#include "common/Time.h"

namespace {

using namespace std::chrono_literals;
using client::UnitTable;

const client::WallClock::time_point kT0 = client::WallClock::time_point(std::chrono::seconds(1'800'000'000));

// Monitor lines as the hosts see them (driver time stamp first), in the
// layout a TCU writes them.
const char* const kSensorLine =
    "12.345: RX[0]: [#RX/10:20/05 02 08/012.134.000.001 000 000.000.000.000.000.000.019.000[BR076]/180]";
const char* const kUnitLine =
    "12.345: RX[0]: [#RX/10:20/06 01 08/012.034.007.002 000 000.000.000.000.000.000.128.000[GI128]/150]";
const char* const kUnitNoSignal =
    "12.346: RX[0]: [#RX/10:20/07 01 08/012.034.007.002 000 000.000.000.000.000.000.064.000[GI064]]";
const char* const kOwnFrame =
    "12.347: RX[0]: [#TX/10:20/08 01 08/012.034.000.001 000 000.000.000.000.000.000.023.000[GI023]]";

std::string sensorLine(int ip3, int high, int low, int rssi) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "01.002: RX[0]: [#RX/10:20/05 02 08/012.134.000.%03d 000 000.000.000.000.000.000.%03d.%03d[BR]/%d]", ip3,
                  high, low, rssi);
    return line;
}

std::string unitLine(int ip2, int ip3, int rssi) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "01.002: RX[0]: [#RX/10:20/05 01 08/012.034.%03d.%03d 000 000.000.000.000.000.000.000.000[GI200]/%d]",
                  ip2, ip3, rssi);
    return line;
}

UnitTable::Heard hearLine(UnitTable& table, const std::string& line, client::WallClock::time_point at) {
    const auto record = client::decodeFrame(line);
    if (!record) return UnitTable::Heard::NotAUnit;
    return table.hear(*record, at);
}

struct LineCase {
    const char* name;
    std::string line;
    bool unit;
    client::UnitAddress address;
    client::UnitKind kind;
    int value;
    const char* valueText;
    int dbm;  // signal strength in dBm; 1: none
};

class UnitLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(UnitLines, OneLine) {
    const LineCase& c = GetParam();
    UnitTable table;
    const UnitTable::Heard heard = hearLine(table, c.line, kT0);
    if (!c.unit) {
        EXPECT_EQ(heard, UnitTable::Heard::NotAUnit);
        EXPECT_TRUE(table.empty()) << c.line;
        return;
    }
    EXPECT_EQ(heard, UnitTable::Heard::Added);
    ASSERT_EQ(table.size(), 1u);
    const client::Unit* unit = table.find(c.address);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->kind, c.kind);
    EXPECT_TRUE(unit->hasValue);
    EXPECT_EQ(unit->value, c.value);
    EXPECT_EQ(client::valueText(*unit), c.valueText);
    EXPECT_EQ(unit->hasSignal, c.dbm != 1);
    if (c.dbm != 1) {
        EXPECT_EQ(unit->signalDbm, c.dbm);
        EXPECT_EQ(unit->lowestDbm, c.dbm);
        EXPECT_DOUBLE_EQ(unit->meanDbm(), c.dbm);
    }
    EXPECT_EQ(unit->frames, 1u);
    EXPECT_EQ(unit->firstSeen, kT0);
    EXPECT_EQ(unit->lastSeen, kT0);
}

using K = client::UnitKind;
INSTANTIATE_TEST_SUITE_P(
    Recorded, UnitLines,
    ::testing::Values(
        // Reading 19 * 4 + 0 = 76 is the sensor's ok point; raw strength 180 is -29 dBm.
        LineCase{"sensor", kSensorLine, true, {12, 134, 0, 1}, K::Sensor, 0, "ok: 0%", -29},
        LineCase{"sensor_too_dark", sensorLine(1, 15, 0, 8), true, {12, 134, 0, 1}, K::Sensor, -35, "too dark: -35%", -120},
        LineCase{"sensor_too_bright", sensorLine(1, 25, 0, 234), true, {12, 134, 0, 1}, K::Sensor, 52, "too bright: +52%", 0},
        // The low reading byte counts with its two lowest bits only: 19 * 4 + (7 & 3) = 79.
        LineCase{"sensor_low_bits", sensorLine(1, 19, 7, 100), true, {12, 134, 0, 1}, K::Sensor, 7, "too bright: +7%", -71},
        LineCase{"unit", kUnitLine, true, {12, 34, 7, 2}, K::Unit, 50, "50%", -45},
        LineCase{"unit_without_signal", kUnitNoSignal, true, {12, 34, 7, 2}, K::Unit, 25, "25%", 1},
        LineCase{"unit_on_channel_2", unitLine(3, 4, 120).replace(8, 5, "RX[2]"), true, {12, 34, 3, 4}, K::Unit, 78, "78%", -61},
        LineCase{"own_frame", kOwnFrame, false, {}, K::Unit, 0, "", 1},
        LineCase{"other_direction",
                 "12.345: RX[0]: [#EV/10:20/05 02 08/012.134.000.001 000 000.000.000.000.000.000.019.000[BR076]/180]",
                 false, {}, K::Unit, 0, "", 1},
        LineCase{"three_second_digits",
                 "123.345: RX[0]: [#RX/10:20/05 02 08/012.134.000.001 000 000.000.000.000.000.000.019.000[BR076]/180]",
                 false, {}, K::Unit, 0, "", 1},
        LineCase{"two_digit_address",
                 "12.345: RX[0]: [#RX/10:20/05 02 08/12.134.000.001 000 000.000.000.000.000.000.019.000[BR076]/180]",
                 false, {}, K::Unit, 0, "", 1},
        LineCase{"cut_short", std::string(kSensorLine).substr(0, 60), false, {}, K::Unit, 0, "", 1},
        LineCase{"trailing_text", std::string(kSensorLine) + " x", false, {}, K::Unit, 0, "", 1},
        LineCase{"lower_case_hex",
                 "12.345: RX[0]: [#RX/10:20/0a 02 08/012.134.000.001 000 000.000.000.000.000.000.019.000[BR076]/180]",
                 false, {}, K::Unit, 0, "", 1},
        LineCase{"overlong", std::string(kUnitLine).insert(std::string(kUnitLine).find("]/150"), 2000, 'z'), false, {}, K::Unit, 0, "", 1},
        LineCase{"tagged_line", "<<RX>>: {\"ch\":0}", false, {}, K::Unit, 0, "", 1},
        LineCase{"empty", "", false, {}, K::Unit, 0, "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnitTable, LaterFramesUpdateAndAFrameWithoutSignalLeavesIt) {
    UnitTable table;
    EXPECT_EQ(hearLine(table, kUnitLine, kT0), UnitTable::Heard::Added);
    EXPECT_EQ(hearLine(table, kOwnFrame, kT0 + 1s), UnitTable::Heard::NotAUnit);
    EXPECT_EQ(hearLine(table, kUnitNoSignal, kT0 + 5s), UnitTable::Heard::Updated);
    const client::Unit* unit = table.find({12, 34, 7, 2});
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->frames, 2u);
    EXPECT_EQ(unit->value, 25);          // the new value
    EXPECT_TRUE(unit->hasSignal);        // the old signal
    EXPECT_EQ(unit->signalDbm, -45);
    EXPECT_DOUBLE_EQ(unit->meanDbm(), -45);
    EXPECT_EQ(unit->firstSeen, kT0);
    EXPECT_EQ(unit->lastSeen, kT0 + 5s);
    EXPECT_EQ(table.size(), 1u);
}

TEST(UnitTable, AnUnreadableValueLeavesTheLastOne) {
    UnitTable table;
    ASSERT_EQ(hearLine(table, kUnitLine, kT0), UnitTable::Heard::Added);
    // "x" has no number from its third character on.
    std::string unreadable = kUnitLine;
    unreadable.replace(unreadable.find("[GI128]"), 7, "[x]");
    ASSERT_EQ(hearLine(table, unreadable, kT0 + 1s), UnitTable::Heard::Updated);
    EXPECT_EQ(table.find({12, 34, 7, 2})->value, 50);
    EXPECT_EQ(table.find({12, 34, 7, 2})->frames, 2u);
}

TEST(UnitTable, SignalStrengthLastLowestAndMeanOfTheLastTwenty) {
    UnitTable table;
    // 25 frames: raw strengths 234 (0 dBm) except the third, 8 (-120 dBm),
    // which falls out of the last twenty but stays the lowest.
    for (int i = 0; i < 25; ++i) hearLine(table, unitLine(1, 1, i == 2 ? 8 : 234), kT0 + std::chrono::seconds(i));
    const client::Unit* unit = table.find({12, 34, 1, 1});
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->frames, 25u);
    EXPECT_EQ(unit->signalDbm, 0);
    EXPECT_EQ(unit->lowestDbm, -120);
    EXPECT_DOUBLE_EQ(unit->meanDbm(), 0.0);
    // Within the last twenty the weak frame counts: (19 * 0 - 120) / 20.
    hearLine(table, unitLine(2, 2, 8), kT0);
    for (int i = 0; i < 19; ++i) hearLine(table, unitLine(2, 2, 234), kT0);
    EXPECT_DOUBLE_EQ(table.find({12, 34, 2, 2})->meanDbm(), -6.0);
    hearLine(table, unitLine(2, 2, 234), kT0);
    EXPECT_DOUBLE_EQ(table.find({12, 34, 2, 2})->meanDbm(), 0.0);
}

TEST(UnitTable, QuietAfterTheSettingAndNeverRemovedForIt) {
    UnitTable table;
    hearLine(table, kUnitLine, kT0);
    const client::Unit unit = *table.find({12, 34, 7, 2});
    EXPECT_FALSE(table.quiet(unit, kT0 + 119s));
    EXPECT_TRUE(table.quiet(unit, kT0 + 120s));
    table.setQuietAfter(10s);
    EXPECT_TRUE(table.quiet(unit, kT0 + 10s));
    EXPECT_FALSE(table.quiet(unit, kT0 + 9s));
    // Long quiet, still listed; a new frame wakes it.
    hearLine(table, kSensorLine, kT0 + 24h);
    EXPECT_EQ(table.size(), 2u);
    hearLine(table, kUnitLine, kT0 + 24h);
    EXPECT_FALSE(table.quiet(*table.find({12, 34, 7, 2}), kT0 + 24h));
}

TEST(UnitTable, UnitsSortedByAddress) {
    UnitTable table;
    for (const auto& line : {unitLine(10, 1, 100), unitLine(2, 30, 100), sensorLine(5, 19, 0, 100), unitLine(2, 4, 100)})
        hearLine(table, line, kT0);
    std::vector<std::string> order;
    for (const client::Unit& u : table.units()) order.push_back(client::addressText(u.address));
    EXPECT_EQ(order, (std::vector<std::string>{"12.34.2.4", "12.34.2.30", "12.34.10.1", "12.134.0.5"}));
}

// The bound: the unit heard longest ago leaves for a new one (a quiet one
// whenever there is one); the table never grows past it.
TEST(UnitTable, BoundDropsTheLongestQuietFirst) {
    UnitTable table;
    const std::size_t capacity = table.limits().capacity;
    ASSERT_EQ(capacity, 4096u);
    // Unit (0, 0) was heard first and again last: it is no longer the
    // oldest. Units (0, 1) and (0, 2) are then the longest unheard.
    for (std::size_t i = 0; i < capacity; ++i)
        hearLine(table, unitLine(static_cast<int>(i / 1000), static_cast<int>(i % 1000), 150),
                 kT0 + std::chrono::seconds(i));
    hearLine(table, unitLine(0, 0, 150), kT0 + std::chrono::seconds(capacity));
    EXPECT_EQ(table.dropped(), 0u);
    EXPECT_TRUE(table.quiet(*table.find({12, 34, 0, 1}), kT0 + std::chrono::seconds(capacity + 1)));

    EXPECT_EQ(hearLine(table, sensorLine(1, 19, 0, 150), kT0 + std::chrono::seconds(capacity + 1)),
              UnitTable::Heard::Added);
    EXPECT_EQ(hearLine(table, sensorLine(2, 19, 0, 150), kT0 + std::chrono::seconds(capacity + 2)),
              UnitTable::Heard::Added);
    EXPECT_EQ(table.size(), capacity);
    EXPECT_EQ(table.dropped(), 2u);
    EXPECT_EQ(table.find({12, 34, 0, 1}), nullptr);
    EXPECT_EQ(table.find({12, 34, 0, 2}), nullptr);
    EXPECT_NE(table.find({12, 34, 0, 0}), nullptr);
    EXPECT_NE(table.find({12, 34, 0, 3}), nullptr);
    EXPECT_NE(table.find({12, 134, 0, 2}), nullptr);
    // A known unit's frame drops nothing.
    hearLine(table, unitLine(0, 3, 150), kT0 + std::chrono::seconds(capacity + 3));
    EXPECT_EQ(table.dropped(), 2u);
}

// Among units heard at the same time, the table drops none that is not
// quiet while a quiet one is there.
TEST(UnitTable, SmallBoundQuietBeforeHeard) {
    UnitTable table(UnitTable::Limits{120s, 3});
    hearLine(table, unitLine(0, 2, 150), kT0);          // quiet by the end
    hearLine(table, unitLine(0, 1, 150), kT0 + 200s);   // heard
    hearLine(table, unitLine(0, 3, 150), kT0 + 200s);   // heard
    hearLine(table, unitLine(0, 4, 150), kT0 + 201s);
    EXPECT_EQ(table.find({12, 34, 0, 2}), nullptr);
    hearLine(table, unitLine(0, 5, 150), kT0 + 202s);
    // Of the two heard at the same time the lower address goes first.
    EXPECT_EQ(table.find({12, 34, 0, 1}), nullptr);
    EXPECT_NE(table.find({12, 34, 0, 3}), nullptr);
    EXPECT_EQ(table.size(), 3u);
}

jsonx::json monitorMessage(int ch, const std::string& line) {
    jsonx::json m = jsonx::json::make(jsonx::json::Object);
    m.member("ch") = ch;
    m.member("tm") = 12345;
    m.member("monitor") = line.substr(8);  // the driver's text, without the host's stamp
    return m;
}

TEST(SiteUnits, ATablePerTcuByTheMessagesChannel) {
    client::SiteUnits site;
    EXPECT_EQ(site.hear(monitorMessage(0, kUnitLine), kT0), UnitTable::Heard::Added);
    EXPECT_EQ(site.hear(monitorMessage(3, kUnitLine), kT0), UnitTable::Heard::Added);
    EXPECT_EQ(site.hear(monitorMessage(3, kSensorLine), kT0), UnitTable::Heard::Added);
    EXPECT_EQ(site.hear(monitorMessage(3, kUnitNoSignal), kT0), UnitTable::Heard::Updated);
    // The TCU's own frames and lines that are no frame make no table.
    EXPECT_EQ(site.hear(monitorMessage(5, kOwnFrame), kT0), UnitTable::Heard::NotAUnit);
    EXPECT_EQ(site.hear(monitorMessage(6, "no frame at all  "), kT0), UnitTable::Heard::NotAUnit);
    jsonx::json notMonitor = jsonx::json::make(jsonx::json::Object);
    notMonitor.member("ch") = 7;
    EXPECT_EQ(site.hear(notMonitor, kT0), UnitTable::Heard::NotAUnit);
    EXPECT_EQ(site.channels(), (std::vector<int>{0, 3}));
    ASSERT_NE(site.find(3), nullptr);
    EXPECT_EQ(site.find(3)->size(), 2u);
    EXPECT_EQ(site.find(0)->size(), 1u);
    EXPECT_EQ(site.find(5), nullptr);
    site.setQuietAfter(5s);
    EXPECT_TRUE(site.find(0)->quiet(*site.find(0)->find({12, 34, 7, 2}), kT0 + 5s));
}

TEST(SiteUnits, OneNoteWhenATablesBoundIsFirstReached) {
    std::vector<std::pair<int, std::string>> notes;
    client::SiteUnits site(UnitTable::Limits{120s, 2},
                           [&notes](int channel, const std::string& text) { notes.emplace_back(channel, text); });
    for (int i = 0; i < 6; ++i) site.hear(1, *client::decodeFrame(unitLine(0, i, 150)), kT0 + std::chrono::seconds(i));
    for (int i = 0; i < 2; ++i) site.hear(2, *client::decodeFrame(unitLine(0, i, 150)), kT0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].first, 1);
    EXPECT_EQ(notes[0].second, client::SiteUnits::fullNote(1, 2));
    EXPECT_NE(notes[0].second.find("channel 1"), std::string::npos);
    EXPECT_EQ(site.find(1)->dropped(), 4u);
    // The answer varnod gives about them says so too, for its readers.
    const jsonx::json answer = client::siteUnitsJson(site, kT0);
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer.items()[0].find("dropped").toInt(), 4);
    EXPECT_EQ(answer.items()[1].find("dropped").kind(), jsonx::json::Undefined);
}

// The driver's information events as it writes them.
jsonx::json info(const std::string& event, const std::string& data) {
    return jsonx::json::parse(R"({"id":"e","info":{"event":")" + event + R"(","data":)" + data + "}}");
}
jsonx::json channels(const std::string& serial0, const std::string& serial1) {
    return info("channels", R"([{"channel":0,"port":{"name":"/dev/ttyUSB0","serial":")" + serial0 +
                                R"("}},{"channel":1,"port":{"name":"/dev/ttyUSB1","serial":")" + serial1 + R"("}}])");
}
jsonx::json connected(int ch, int lastMac) {
    return info("connect_indication", R"({"ch":)" + std::to_string(ch) + R"(,"ip":[12,34],"mac":[1,2,3,)" +
                                          std::to_string(lastMac) + R"(],"port":"/dev/ttyUSB0","rm":false})");
}

// Channel numbers name TCUs for one run of the driver: in the next, each
// table is found again by its TCU's serial, else its radio address (the
// factory's serial is none), and carries on there.
TEST(SiteUnits, ATableStaysWithItsTcuWhenANewRunNumbersTheChannelsAfresh) {
    client::SiteUnits site;
    const auto hear = [&](int ch, const std::string& line, client::WallClock::time_point at) {
        return site.hear(ch, *client::decodeFrame(line), at);
    };
    // Run 1: TCU "S1" (its own serial) on channel 0, a TCU with the
    // factory's serial and radio address 1-2-3-5 on channel 1, and a third
    // on channel 2 that is never known by anything.
    site.observe(info("greeter", R"({"version":"1"})"));
    site.observe(channels("S1", "0001"));
    site.observe(connected(1, 5));
    hear(0, unitLine(0, 1, 100), kT0);
    hear(1, unitLine(0, 2, 100), kT0);
    hear(1, unitLine(0, 2, 100), kT0 + 1s);
    hear(2, unitLine(0, 3, 100), kT0);

    // Run 2 numbers them the other way round; the third has gone.
    site.observe(info("greeter", R"({"version":"1"})"));
    EXPECT_TRUE(site.channels().empty());
    site.observe(channels("0001", "S1"));
    // The serial is known at once: S1's table is on channel 1 now.
    ASSERT_NE(site.find(1), nullptr);
    EXPECT_EQ(site.find(1)->size(), 1u);
    EXPECT_NE(site.find(1)->find({12, 34, 0, 1}), nullptr);
    // Channel 0 hears before its TCU is known by its radio address; then
    // the earlier table joins what it heard.
    EXPECT_EQ(hear(0, unitLine(0, 2, 102), kT0 + 10s), UnitTable::Heard::Added);
    EXPECT_EQ(hear(0, unitLine(0, 4, 102), kT0 + 10s), UnitTable::Heard::Added);
    site.observe(connected(0, 5));
    const UnitTable* table = site.find(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->size(), 2u);
    const client::Unit* unit = table->find({12, 34, 0, 2});
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->frames, 3u);
    EXPECT_EQ(unit->firstSeen, kT0);
    EXPECT_EQ(unit->lastSeen, kT0 + 10s);
    EXPECT_EQ(unit->signalDbm, -70);
    EXPECT_EQ(unit->lowestDbm, -71);
    EXPECT_NEAR(unit->meanDbm(), (-71 - 71 - 70) / 3.0, 1e-9);
    // The table of the TCU known by nothing went with its run.
    for (const int ch : site.channels())
        EXPECT_EQ(site.find(ch)->find({12, 34, 0, 3}), nullptr) << ch;
    // A third run before channel 1 was heard again still finds S1.
    site.newRun();
    site.identify(4, "S1");
    ASSERT_NE(site.find(4), nullptr);
    EXPECT_NE(site.find(4)->find({12, 34, 0, 1}), nullptr);
}

// A unit heard in two runs: what it said last, both runs' frames, first
// sighting and lowest strength, the mean over the last twenty of both.
TEST(UnitTable, AnEarlierTableJoinsUnitByUnit) {
    UnitTable earlier, later;
    hearLine(earlier, unitLine(0, 1, 8), kT0);  // -120 dBm, the lowest, soon out of the last twenty
    for (int i = 1; i < 25; ++i) hearLine(earlier, unitLine(0, 1, 234), kT0 + std::chrono::seconds(i));  // 0 dBm
    hearLine(earlier, kUnitLine, kT0);           // 12.34.7.2 at 50 %
    hearLine(earlier, sensorLine(9, 19, 0, 100), kT0);
    for (int i = 0; i < 10; ++i) hearLine(later, unitLine(0, 1, 46), kT0 + 100s);  // -100 dBm
    hearLine(later, kUnitNoSignal, kT0 + 100s);  // 12.34.7.2 at 25 %, no strength
    later.absorb(earlier);
    EXPECT_EQ(later.size(), 3u);
    const client::Unit* u = later.find({12, 34, 0, 1});
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->frames, 35u);
    EXPECT_EQ(u->firstSeen, kT0);
    EXPECT_EQ(u->lastSeen, kT0 + 100s);
    EXPECT_EQ(u->signalDbm, -100);
    EXPECT_EQ(u->lowestDbm, -120);
    EXPECT_DOUBLE_EQ(u->meanDbm(), (10 * 0 + 10 * -100) / 20.0);
    const client::Unit* v = later.find({12, 34, 7, 2});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value, 25);
    EXPECT_TRUE(v->hasSignal);
    EXPECT_EQ(v->signalDbm, -45);
    EXPECT_EQ(v->lowestDbm, -45);
    EXPECT_EQ(v->frames, 2u);
    // Joined the other way round the newer frames still count as the last.
    UnitTable reversed;
    hearLine(reversed, kUnitNoSignal, kT0 - 100s);
    reversed.absorb(earlier);
    EXPECT_EQ(reversed.find({12, 34, 7, 2})->value, 50);
    EXPECT_EQ(reversed.find({12, 34, 7, 2})->firstSeen, kT0 - 100s);
    // The bound holds: the units heard longest ago go, and count as dropped.
    UnitTable small(UnitTable::Limits{120s, 2});
    hearLine(small, unitLine(0, 5, 100), kT0 + 200s);
    small.absorb(earlier);
    EXPECT_EQ(small.size(), 2u);
    EXPECT_EQ(small.dropped(), 2u);
    EXPECT_NE(small.find({12, 34, 0, 5}), nullptr);
    EXPECT_NE(small.find({12, 34, 0, 1}), nullptr);
}

TEST(UnitJson, MembersOfASensorAndOfAUnitNotYetMeasured) {
    UnitTable table;
    hearLine(table, kSensorLine, kT0 + 1234ms);
    hearLine(table, sensorLine(1, 15, 0, 100), kT0 + 61s);
    hearLine(table, kUnitNoSignal, kT0);
    const jsonx::json all = client::unitsJson(table, kT0 + 150s);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.items()[0].dump(),
              R"({"address":"12.34.7.2","first_seen":"2027-01-15T08:00:00.000Z","frames":1,"ip":[12,34,7,2],)"
              R"("kind":"unit","last_seen":"2027-01-15T08:00:00.000Z","quiet":true,"value":25,"value_text":"25%"})");
    EXPECT_EQ(all.items()[1].dump(),
              R"({"address":"12.134.0.1","first_seen":"2027-01-15T08:00:01.234Z","frames":2,"ip":[12,134,0,1],)"
              R"("kind":"sensor","last_seen":"2027-01-15T08:01:01.000Z","quiet":false,"rssi_dbm":-71,)"
              R"("rssi_mean_dbm":-50,"rssi_min_dbm":-71,"value":-35,"value_text":"too dark: -35%","verdict":"too dark"})");
}

TEST(UnitCsv, HeaderAndLinesWithAndWithoutSignal) {
    UnitTable table;
    hearLine(table, sensorLine(1, 15, 0, 100), kT0);
    hearLine(table, kUnitNoSignal, kT0 + 1500ms);
    EXPECT_EQ(client::unitCsvHeader(),
              "address,kind,value,value_text,rssi_dbm,rssi_min_dbm,rssi_mean_dbm,frames,first_seen,last_seen,quiet");
    EXPECT_EQ(client::unitCsvLine(*table.find({12, 134, 0, 1}), true),
              "12.134.0.1,sensor,-35,too dark: -35%,-71,-71,-71.0,1,2027-01-15T08:00:00.000Z,2027-01-15T08:00:00.000Z,true");
    EXPECT_EQ(client::unitCsvLine(*table.find({12, 34, 7, 2}), false),
              "12.34.7.2,unit,25,25%,,,,1,2027-01-15T08:00:01.500Z,2027-01-15T08:00:01.500Z,false");
}

// VarnoPad runs in the user's locale, where a decimal point may be a comma:
// the mean keeps its point, or the line would have a field too many.
TEST(UnitCsv, TheMeanKeepsItsPointInADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    bool commaLocale = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            commaLocale = true;
            break;
        }
    if (!commaLocale) GTEST_SKIP() << "no decimal-comma locale installed";
    UnitTable table;
    hearLine(table, unitLine(0, 1, 100), kT0);  // -71 dBm
    hearLine(table, unitLine(0, 1, 102), kT0);  // -70 dBm: the mean is -70.5
    const std::string line = client::unitCsvLine(*table.find({12, 34, 0, 1}), false);
    const std::string mean = client::meanText(*table.find({12, 34, 0, 1}));
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(mean, "-70.5");
    EXPECT_EQ(line, "12.34.0.1,unit,78,78%,-70,-71,-70.5,2,2027-01-15T08:00:00.000Z,2027-01-15T08:00:00.000Z,false");
}

TEST(IsoUtc, CivilDates) {
    using std::chrono::milliseconds;
    const struct {
        long long ms;
        const char* text;
    } cases[] = {{0, "1970-01-01T00:00:00.000Z"},
                 {951782400000LL + 86399999, "2000-02-29T23:59:59.999Z"},
                 {1800000000000LL, "2027-01-15T08:00:00.000Z"},
                 {-1, "1969-12-31T23:59:59.999Z"}};
    for (const auto& c : cases) {
        const client::WallClock::time_point at(milliseconds(c.ms));
        EXPECT_EQ(common::isoUtc(at), c.text) << c.ms;
        client::WallClock::time_point back;
        ASSERT_TRUE(common::parseIsoUtc(c.text, back)) << c.text;
        EXPECT_EQ(back, at) << c.text;
    }
    client::WallClock::time_point t;
    EXPECT_TRUE(common::parseIsoUtc("2027-01-15T08:00:00Z", t));
    EXPECT_EQ(t, kT0);
    for (const char* bad : {"", "2027-01-15T08:00:00", "2027-01-15 08:00:00Z", "2027-13-15T08:00:00Z",
                            "2027-01-15T08:00:00.12Z", "2027-01-15T08:00:00.123Zx", "2027-1-15T08:00:00Z"})
        EXPECT_FALSE(common::parseIsoUtc(bad, t)) << bad;
}

}  // namespace
