// Brightness and program menus: what a set stores, a get returns, and what
// the TCU refuses.
#include <gtest/gtest.h>

#include "sim/Simulator.h"
#include "harness/DriverPort.h"

using namespace std::chrono_literals;
using harness::DriverPort;
using Lines = std::vector<std::string>;

namespace {

// The simulator is declared before the port because the port is opened on its name. Destruction
// runs in reverse, so the driver's end closes before the TCU goes. A test starts with a fresh TCU,
// but the rows of a table inside one test share its state.
struct Tcu : ::testing::Test {
    sim::Simulator sim;
    DriverPort port{sim.portName()};

    // Wakes the TCU, sends each text and collects the answer to the last one:
    // the lines up to ">" or the acknowledgement.
    Lines dialogue(const Lines& texts) {
        EXPECT_TRUE(port.wake());
        Lines got;
        for (const auto& t : texts) {
            port.send(t);
            // Keeps the answer to the last text alone: the ">" that opens a submenu is read, so
            // that the next text is not sent too early, and then dropped.
            got.clear();
            while (auto l = port.line()) {
                got.push_back(*l);
                // The rfind(..., 0) == 0 calls test for a prefix. Without a closing line the loop
                // ends when line() comes back empty.
                if (*l == ">" || l->rfind("#receive", 0) == 0 || l->rfind("#err", 0) == 0) break;
            }
        }
        return got;
    }
};

}  // namespace

// The rows build on one another: "7" is stored and shown as "007", and the two refused rows after
// it must still read back "007".
TEST_F(Tcu, ControlSettingRoundTrip) {
    struct Case {
        const char* sent;
        Lines answer;
        const char* readBack;
    } cases[] = {
        {"123", {"#receive"}, "123"},
        {"7", {"#receive"}, "007"},
        {"abc", {"#err"}, "007"},
        {"1234", {"#err"}, "007"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dialogue({"B", c.sent}), c.answer) << c.sent;
        EXPECT_EQ(dialogue({"B", "R"}), (Lines{c.readBack, "#receive"})) << c.sent;
    }
    EXPECT_EQ(sim.controlSetting(), 7);
}

TEST_F(Tcu, FixedValuesRoundTrip) {
    EXPECT_EQ(dialogue({"U", "R"}),
              (Lines{"AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA", "#receive"}));
    // The group in a row is the one inspected afterwards, not always the one sent. "17.100" and
    // "00.100" name no group, so their rows look at the nearest ones, 16 and 1, which must keep
    // 255 and 0 from earlier rows. -1 stands for "AAA".
    struct Case {
        const char* text;
        const char* answer;
        int group, value;
    } cases[] = {
        {"03.128", "#receive", 3, 128}, {"01.000", "#receive", 1, 0},  {"16.255", "#receive", 16, 255},
        {"03.AAA", "#receive", 3, -1},  {"17.100", "#err", 16, 255},   {"00.100", "#err", 1, 0},
        {"05.256", "#err", 5, -1},      {"5.100", "#err", 5, -1},      {"05.aaa", "#err", 5, -1},
    };
    for (const auto& c : cases) {
        // The dialogue stops at ">", leaving the submenu open for the value, which is therefore
        // sent without another wake-up.
        EXPECT_EQ(dialogue({"U", "C"}), Lines{">"}) << c.text;
        port.send(c.text);
        EXPECT_EQ(port.answer(), Lines{c.answer}) << c.text;
        EXPECT_EQ(sim.fixedValue(c.group), c.value) << c.text;
    }
    // What the accepted rows leave behind: group 1 at 000, group 16 at 255, and group 3 back at
    // AAA because "03.AAA" undid its 128.
    EXPECT_EQ(dialogue({"U", "R"}),
              (Lines{"000,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,AAA,255", "#receive"}));
}

TEST_F(Tcu, MaximumBrightnessRoundTrip) {
    // "7" comes last so that the read below also shows a short number padded to "007".
    for (const char* text : {"000", "128", "255", "7"}) {
        EXPECT_EQ(dialogue({"Z", "S"}), Lines{">"}) << text;
        port.send(text);
        EXPECT_EQ(port.answer(), Lines{"#receive"}) << text;
        EXPECT_EQ(sim.maxBrightness(), std::stoi(text)) << text;
    }
    EXPECT_EQ(dialogue({"Z", "R"}), (Lines{"007", "#receive"}));
    // Cut down to a byte, 256 would become 0 and 383 would become 127, so these two show that a
    // value too large is refused and not wrapped.
    for (const char* text : {"256", "383", "-12", "abc"}) {
        dialogue({"Z", "S"});
        port.send(text);
        EXPECT_EQ(port.answer(), Lines{"#err"}) << text;
    }
    EXPECT_EQ(sim.maxBrightness(), 7);
}

TEST_F(Tcu, AddressedBrightnessAndDebug) {
    EXPECT_EQ(dialogue({"S"}), Lines{">"});
    port.send("192.168.001.010 0 GI200");
    EXPECT_EQ(port.answer(), Lines{"#receive"});
    EXPECT_EQ(sim.lastBrightnessCommand(), "192.168.001.010 0 GI200");
    // The same address without its padding zeros is refused, and the last accepted command stays
    // in place.
    EXPECT_EQ(dialogue({"S", "192.168.1.10 0 GI200"}), Lines{"#err"});
    EXPECT_EQ(sim.lastBrightnessCommand(), "192.168.001.010 0 GI200");

    EXPECT_EQ(dialogue({"D"}), Lines{"#receive"});
    EXPECT_TRUE(sim.debug());
    EXPECT_EQ(dialogue({"O"}), Lines{"#receive"});
    EXPECT_FALSE(sim.debug());
}

TEST_F(Tcu, ProgramTableSetListClear) {
    struct Case {
        const char* text;
        const char* answer;
    } cases[] = {
        {"2;00FA", "#receive"}, {"0;0001", "#receive"}, {"F;FFFF", "#receive"},
        {"10;FFFF", "#err"},    {"2;FA", "#err"},       {"2;00fa", "#err"}, {"-1;0001", "#err"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dialogue({"K", "S"}), Lines{">"}) << c.text;
        port.send(c.text);
        EXPECT_EQ(port.answer(), Lines{c.answer}) << c.text;
    }
    // A set counts entries from 0 in hex, while the listing counts from 1 in decimal. "2;00FA"
    // therefore lands in table[2] as 250 and is listed as "03 250". Entries holding 0 are left out
    // of the listing, so a cleared table gives just "STX" and "ETX".
    std::vector<int> table(16, 0);
    table[0] = 1;
    table[2] = 250;
    table[15] = 65535;
    EXPECT_EQ(sim.programTable(), table);
    EXPECT_EQ(dialogue({"K", "R"}), (Lines{"STX", "01 1", "03 250", "16 65535", "ETX", "#receive"}));
    EXPECT_EQ(dialogue({"K", "C"}), Lines{"#receive"});
    EXPECT_EQ(sim.programTable(), std::vector<int>(16, 0));
    EXPECT_EQ(dialogue({"K", "R"}), (Lines{"STX", "ETX", "#receive"}));
}

TEST_F(Tcu, StateSetFromTheTestIsWhatTheMenusShow) {
    sim.setControlSetting(42);
    sim.setFixedValue(2, 64);
    sim.setMaxBrightness(100);
    // A table shorter than 16 entries is accepted here. Its leading 0 is not listed, but still
    // counts for the numbering, so 40 appears as "02 40".
    sim.setProgramTable({0, 40});
    EXPECT_EQ(dialogue({"B", "R"}), (Lines{"042", "#receive"}));
    EXPECT_EQ(dialogue({"U", "R"}).at(0).substr(0, 8), "AAA,064,");
    EXPECT_EQ(dialogue({"Z", "R"}), (Lines{"100", "#receive"}));
    EXPECT_EQ(dialogue({"K", "R"}), (Lines{"STX", "02 40", "ETX", "#receive"}));
}

TEST_F(Tcu, UnknownInputInASubmenuIsRefusedAndClosesIt) {
    for (const char* menu : {"G", "K", "U", "Z"}) {
        EXPECT_EQ(dialogue({menu, "Q"}), Lines{"#err"}) << menu;
        port.send("H");  // back in the top menu without a new "?"
        // Two lines are the address and "#receive", which shows that "H" was taken as a top-menu
        // letter.
        EXPECT_EQ(port.answer().size(), 2u) << menu;
    }
    // An unknown top-menu letter is not answered.
    EXPECT_TRUE(port.wake());
    port.send("Q");
    EXPECT_EQ(port.drain(100ms), "");
}
