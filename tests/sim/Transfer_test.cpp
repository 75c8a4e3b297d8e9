// The scenery upload ("F", "<", entries with "ACK", ">") and the listings
// ("L" and "K" "R"), with the faults that tests of the driver put into them.
#include <gtest/gtest.h>

#include "sim/Console.h"
#include "sim/Simulator.h"
#include "harness/DriverPort.h"

using namespace std::chrono_literals;
using harness::DriverPort;
using std::chrono::milliseconds;
using Lines = std::vector<std::string>;
using Point = sim::Simulator::Point;
using Fault = sim::Simulator::Fault;

namespace {

const sim::SceneryEntry kMorning{6, 30, 1, 12, 127, 5, 200};
// Takes values near the ends of the fields: 999 fills its three digits, and 0 has to be padded to
// "000".
const sim::SceneryEntry kEvening{22, 0, 31, 1, 0x80, 999, 0};

// As the port is opened on the simulator's name, the simulator must be declared first. It also
// outlives the port on destruction.
struct Tcu : ::testing::Test {
    sim::Simulator sim;
    DriverPort port{sim.portName()};

    // "F", "<" and the given lines, each answered; returns the answers to
    // the lines (one line each, or "-" for none within a short bound).
    Lines upload(const Lines& lines, milliseconds quiet = 300ms) {
        Lines got;
        EXPECT_TRUE(port.wake());
        port.send("F");
        // A missing answer is noted as "-" and the upload goes on, so the result has two more
        // elements than lines, whatever the TCU does. Each "-" costs the full quiet time.
        got.push_back(port.line(quiet).value_or("-"));
        port.send("<");
        got.push_back(port.line(quiet).value_or("-"));
        for (const auto& l : lines) {
            port.send(l);
            got.push_back(port.line(quiet).value_or("-"));
        }
        return got;
    }
    Lines listing(const Lines& texts) {
        EXPECT_TRUE(port.wake());
        // The texts go out without waiting in between, so the answer holds the submenu's ">" as
        // well: "K", "R" gives ">", "STX" and so on.
        for (const auto& t : texts) port.send(t);
        return port.answer();
    }
};

}  // namespace

TEST(SceneryLine, WrittenAndReadBack) {
    // Lines are written with upper-case hex, while reading takes either case, as the first two
    // rows below show.
    EXPECT_EQ(sim::sceneryLine(kMorning), "06.30-7F-01.12-000.000.005.255-200");
    struct Case {
        const char* line;
        bool valid;
    } cases[] = {
        {"06.30-7f-01.12-000.000.005.255-200", true},
        {"06.30-7F-01.12-000.000.005.255-200", true},
        {"06.30-7G-01.12-000.000.005.255-200", false},
        {"6.30-7f-01.12-000.000.005.255-200", false},
        {"06.30-7f-01.12-000.000.005.255-2000", false},
        {"06.30-7f-01.12-000.000.005.255", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto e = sim::parseSceneryLine(c.line);
        EXPECT_EQ(e.has_value(), c.valid) << c.line;
        // Guards the dereference: a line that wrongly failed to parse is reported above and must
        // not be read through an empty optional.
        if (e) {
            EXPECT_TRUE(*e == kMorning) << c.line;
        }
    }
}

TEST_F(Tcu, UploadReplacesTheTableWhenClosed) {
    sim.setScenery({kEvening});
    EXPECT_EQ(upload({"06.30-7f-01.12-000.000.005.255-200", "22.00-80-31.01-000.000.999.255-000"}),
              (Lines{">", "ACK", "ACK", "ACK"}));
    EXPECT_EQ(sim.scenery().size(), 1u) << "the old table stays until \">\"";
    port.send(">");
    EXPECT_EQ(port.answer(), Lines{"#receive"});
    EXPECT_EQ(sim.scenery(), (std::vector<sim::SceneryEntry>{kMorning, kEvening}));
}

TEST_F(Tcu, EmptyUploadClearsTheTable) {
    sim.setScenery({kMorning});
    // Here ">" is passed as one of the lines, so its "#receive" is the third answer, after those
    // to "F" and "<".
    EXPECT_EQ(upload({">"}), (Lines{">", "ACK", "#receive"}));
    EXPECT_TRUE(sim.scenery().empty());
}

TEST_F(Tcu, ABadEntryAbortsTheUploadAndKeepsTheTable) {
    sim.setScenery({kEvening});
    // The first entry was acknowledged, yet it is lost with the rest of the upload: the table
    // below still holds the old entry alone.
    EXPECT_EQ(upload({"06.30-7f-01.12-000.000.005.255-200", "garbage"}), (Lines{">", "ACK", "ACK", "#err"}));
    port.send(">");  // no upload open any more: not a top-menu letter
    EXPECT_EQ(port.drain(100ms), "");
    EXPECT_EQ(sim.scenery(), std::vector<sim::SceneryEntry>{kEvening});
}

TEST_F(Tcu, DownloadListsTheTable) {
    EXPECT_EQ(listing({"L"}), (Lines{"<", ">", "#receive"}));
    sim.setScenery({kMorning, kEvening});
    EXPECT_EQ(listing({"L"}), (Lines{"<", "06.30-7F-01.12-000.000.005.255-200", "22.00-80-31.01-000.000.999.255-000",
                                     ">", "#receive"}));
}

TEST_F(Tcu, UploadedSceneryComesBackInTheListing) {
    std::vector<sim::SceneryEntry> entries;
    Lines lines;
    for (int i = 0; i < 50; ++i) {
        sim::SceneryEntry e{i % 24, i % 60, i % 28 + 1, i % 12 + 1, i * 5 % 256, i, i * 3 % 256};
        entries.push_back(e);
        lines.push_back(sim::sceneryLine(e));
    }
    // 50 entries give 52 answers: ">" for "F", then "ACK" for "<" and for each entry.
    Lines acks(lines.size() + 2, "ACK");
    acks[0] = ">";
    EXPECT_EQ(upload(lines), acks);
    port.send(">");
    EXPECT_EQ(port.answer(), Lines{"#receive"});
    Lines expected{"<"};
    expected.insert(expected.end(), lines.begin(), lines.end());
    expected.push_back(">");
    expected.push_back("#receive");
    EXPECT_EQ(listing({"L"}), expected);
    EXPECT_EQ(sim.scenery(), entries);
}

TEST_F(Tcu, FaultsAtPointsOfTheUpload) {
    const std::string e1 = sim::sceneryLine(kMorning), e2 = sim::sceneryLine(kEvening);
    struct Case {
        const char* name;
        Point point;
        int k;
        // The fault strikes before the answer at its point, so "entry 1" already lacks the first
        // entry's "ACK". Entries are counted from 1, and k is 0 at the two points that have no
        // count.
        Lines answers;  // to "F", "<", e1, e2
    } cases[] = {
        {"after F", Point::AfterF, 0, {"-", "-", "-", "-"}},
        {"after <", Point::AfterLessThan, 0, {">", "-", "-", "-"}},
        {"entry 1", Point::AfterEntry, 1, {">", "ACK", "-", "-"}},
        {"entry 2", Point::AfterEntry, 2, {">", "ACK", "ACK", "-"}},
    };
    for (const auto& c : cases) {
        sim.faultAt(c.point, c.k, Fault::Silent);
        // The shorter bound matters because silence is waited out once per missing answer: four
        // times in the first row, 600 ms in all.
        EXPECT_EQ(upload({e1, e2}, 150ms), c.answers) << c.name;
        // Silence lasts until the next wake-up; the fault was used up.
        EXPECT_EQ(upload({e1, e2, ">"}), (Lines{">", "ACK", "ACK", "ACK", "#receive"})) << c.name;
    }
}

// Kept apart from the silent faults because the fixture's port is of no use after a hang-up. As no
// ">" closed the upload, the table stays empty.
TEST_F(Tcu, HangUpAtAPointOfTheUpload) {
    sim.faultAt(Point::AfterEntry, 1, Fault::HangUp);
    EXPECT_EQ(upload({sim::sceneryLine(kMorning)}, 150ms), (Lines{">", "ACK", "-"}));
    EXPECT_TRUE(port.waitHangUp());
    EXPECT_TRUE(sim.unplugged());
    EXPECT_TRUE(sim.scenery().empty());
}

TEST_F(Tcu, ListingFaults) {
    sim.setScenery({kMorning, kEvening});
    sim.setProgramTable({10, 20, 30});
    const std::string m = "06.30-7F-01.12-000.000.005.255-200", e = "22.00-80-31.01-000.000.999.255-000";
    // Stops after k lines; the next dialogue is whole again.
    sim.faultAt(Point::AfterListingLines, 1, Fault::Silent);
    EXPECT_TRUE(port.wake());
    port.send("L");
    EXPECT_EQ(port.line(), "<");
    EXPECT_EQ(port.line(), m);
    EXPECT_EQ(port.line(150ms), std::nullopt);
    // Five lines make a whole listing here: "<", two entries, ">" and "#receive".
    EXPECT_EQ(listing({"L"}).size(), 5u);

    // With 0 the silence begins right after "STX", before the first table line.
    sim.faultAt(Point::AfterListingLines, 0, Fault::Silent);
    EXPECT_TRUE(port.wake());
    port.send("K");
    EXPECT_EQ(port.line(), ">");
    port.send("R");
    EXPECT_EQ(port.line(), "STX");
    EXPECT_EQ(port.line(150ms), std::nullopt);

    // Position 1 is after the first data line. The insertion serves one listing: the next one does
    // not show "foreign line".
    sim.insertListingLine(1, "foreign line");
    EXPECT_EQ(listing({"L"}), (Lines{"<", m, "foreign line", e, ">", "#receive"}));
    // A position past the end puts the line after the last data line, still ahead of "ETX".
    sim.insertListingLine(99, "late");
    EXPECT_EQ(listing({"K", "R"}), (Lines{">", "STX", "01 10", "02 20", "03 30", "late", "ETX", "#receive"}));
    // "Data line" leaves out the opening "<", so the first entry is the one replaced.
    sim.replaceNextDataLine("replaced");
    EXPECT_EQ(listing({"L"}), (Lines{"<", "replaced", e, ">", "#receive"}));

    // This comes last because the hang-up ends the connection that the steps above share.
    sim.faultAt(Point::AfterListingLines, 2, Fault::HangUp);
    EXPECT_TRUE(port.wake());
    port.send("L");
    EXPECT_EQ(port.line(), "<");
    EXPECT_EQ(port.line(), m);
    EXPECT_EQ(port.line(), e);
    EXPECT_TRUE(port.waitHangUp());
}
