// VarnoSim's control commands on a site of simulated TCUs: each command does
// what its line says to the right TCU, and every wrong line is refused with
// an error reply, never an exception.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "sim/Control.h"
#include "harness/DriverPort.h"

using namespace std::chrono_literals;
using harness::DriverPort;

namespace {

// The order of the members matters: control refers to site, and its callback writes to prepared,
// so both are declared first and outlive it.
struct Controlled : ::testing::Test {
    sim::Site site;
    std::vector<int> prepared;
    // Records the number of each TCU the callback is run for, so a test can see which ones were
    // prepared.
    sim::Control control{site, [this](sim::Simulator&, int n) { prepared.push_back(n); }};

    // These two go straight into the site, past the control commands, so the callback does not run
    // for them. They become TCUs 0 and 1.
    Controlled() {
        site.add();
        site.add();
    }
    std::string run(const std::string& line) { return control.execute(line); }
};

// Looks at position 0 only, so the prefix is not searched for in the rest of the text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

TEST_F(Controlled, ListAndAdd) {
    // The first line gives the count, then one line per TCU with its number, state, port and
    // serial.
    EXPECT_EQ(run("list"), "ok 2\n0 plugged " + site.tcu(0).portName() + " SIM0000\n1 plugged " +
                               site.tcu(1).portName() + " SIM0001");
    const std::string added = run("add");
    EXPECT_EQ(added, "ok 2 plugged " + site.tcu(2).portName() + " SIM0002");
    // A serial given with the command takes the place of the numbered SIM default.
    const std::string named = run("add XY9");
    EXPECT_EQ(named, "ok 3 plugged " + site.tcu(3).portName() + " XY9");
    // Only the TCUs made by the add command went through the callback, in the order they were
    // added.
    EXPECT_EQ(prepared, (std::vector<int>{2, 3}));
}

TEST_F(Controlled, UnplugAndPlugTheNamedTcu) {
    // Saved before the TCU is unplugged, since the reply is expected to name the port it had until
    // then.
    const std::string before = site.tcu(1).portName();
    EXPECT_EQ(run("unplug 1"), "ok 1 unplugged " + before + " SIM0001");
    EXPECT_TRUE(site.plugged(0));
    EXPECT_FALSE(site.plugged(1));
    EXPECT_TRUE(startsWith(run("plug 1"), "ok 1 plugged "));
    EXPECT_FALSE(site.tcu(1).unplugged());
    run("unplug 1");
    const std::string replugged = run("plug 1 NEW7");
    // The port name is asked for again after plugging in, so the test does not rely on it being
    // the same as before. The new serial replaces SIM0001.
    EXPECT_EQ(replugged, "ok 1 plugged " + site.tcu(1).portName() + " NEW7");
    // hangup answers with the same state as unplug, here for the other TCU.
    EXPECT_TRUE(startsWith(run("hangup 0"), "ok 0 unplugged "));
    EXPECT_TRUE(site.tcu(0).unplugged());
}

// offset counts in seconds and boot in milliseconds. TCU 0 keeps its offset of zero, which shows
// that the setting went to the named TCU alone.
TEST_F(Controlled, SettingsReachTheTcu) {
    run("offset 1 3600");
    run("boot 1 450");
    EXPECT_EQ(site.tcu(1).clockOffset(), std::chrono::seconds(3600));
    EXPECT_EQ(site.tcu(1).bootDelay(), 450ms);
    EXPECT_EQ(site.tcu(0).clockOffset(), std::chrono::seconds(0));
}

TEST_F(Controlled, UnitsAndTheirQuietReachTheTcu) {
    EXPECT_EQ(run("units 1"), "ok 2\n12.34.0.1 unit heard\n12.134.0.1 sensor heard");
    // A count of 3 keeps the first two entries and adds a second unit after the sensor. TCU 0
    // stays at its 2.
    EXPECT_EQ(run("units 1 3"), "ok 3\n12.34.0.1 unit heard\n12.134.0.1 sensor heard\n12.34.0.2 unit heard");
    EXPECT_EQ(site.tcu(1).units(), 3);
    EXPECT_EQ(site.tcu(0).units(), 2);
    EXPECT_TRUE(startsWith(run("quiet 1 12.134.0.1 on"), "ok 1 plugged "));
    EXPECT_NE(site.tcu(1).describeUnits().find("12.134.0.1 sensor quiet"), std::string::npos);
    run("quiet 1 12.134.0.1 off");
    EXPECT_NE(site.tcu(1).describeUnits().find("12.134.0.1 sensor heard"), std::string::npos);
    // Zero is a valid count and leaves just the status line.
    EXPECT_EQ(run("units 1 0"), "ok 0");
}

// Opens the driver's end of the port and checks what really arrives there, one fault at a time.
// Each fault is switched off and its dialogue ended before the next, so that they do not mix.
TEST_F(Controlled, FaultsReachTheDriversEnd) {
    const std::string port0 = site.tcu(0).portName();
    DriverPort port(port0);
    // The hex digits are read in pairs across the space, giving the three bytes 00, B0 and 02. The
    // comparison needs the length because the first byte is NUL.
    EXPECT_EQ(run("garbage 0 00B0 02"), "ok 0 plugged " + port0 + " SIM0000");
    EXPECT_EQ(port.bytes(3), std::string("\x00\xB0\x02", 3));
    run("half 0 #rece");
    EXPECT_EQ(port.bytes(5), "#rece");
    EXPECT_EQ(port.drain(100ms), "") << "half a line has no CR";
    run("line 0 late line");
    EXPECT_EQ(port.line(), "late line");
    run("noack 0 on");
    port.write("?");
    // With noack on, the prompt comes without the byte 06 that otherwise precedes it.
    EXPECT_EQ(port.bytes(1), ":");
    run("noack 0 off");
    port.write("\r");
    run("silent 0 on");
    port.write("?");
    // A silent TCU sends nothing, so the read runs into its 150 ms limit and comes back empty.
    EXPECT_EQ(port.bytes(1, 150ms), "");
    run("silent 0 off");
    // Shows that the TCU answers again before the next fault is set; the empty command then closes
    // the dialogue.
    EXPECT_TRUE(port.wake());
    port.send("");
    run("err 0 on");
    ASSERT_TRUE(port.wake());
    port.send("H");
    EXPECT_EQ(port.answer(), (std::vector<std::string>{"012.034.", "#err"}));
}

TEST_F(Controlled, FramesAroundThePromptReachTheDriversEnd) {
    DriverPort port(site.tcu(1).portName());
    port.write("\r");
    // Puts a frame between the driver's "?" and the acknowledgement, so a whole line starting with
    // "#" is read before the byte 06 and the prompt.
    EXPECT_TRUE(startsWith(run("promptframe 1 before-ack"), "ok 1 plugged "));
    port.write("?");
    const auto frame = port.line();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->rfind("#", 0), 0u) << *frame;
    EXPECT_EQ(port.bytes(2), "\x06:");
    // Ends the dialogue, as the storm below is expected to send while none is open.
    port.write("\r");
    EXPECT_TRUE(startsWith(run("storm 1 on"), "ok 1 plugged "));
    // A frame between dialogues begins at once (it may end only after the
    // driver's next text).
    EXPECT_EQ(port.bytes(1), "#") << "frames between dialogues";
    run("storm 1 off");
    EXPECT_TRUE(startsWith(run("storm 1 every"), "ok 1 plugged "));
    run("storm 1 off");
}

TEST_F(Controlled, WrongLinesAreRefused) {
    // Covers unknown commands, missing arguments, TCU numbers that do not exist, values outside
    // the allowed words or ranges, an odd number of hex digits, and unit addresses that are
    // malformed or belong to no unit of TCU 0.
    for (const char* line : {"fly", "fly 0", "silent", "silent 9 on", "silent -1 on", "silent 0 maybe", "delay 0 x",
                             "garbage 0 0", "garbage 0 zz", "garbage 0", "half 0", "ignore 0 EE 1",
                             "fault 0 nowhere 1 silent", "fault 0 entry 1 loud", "fault 0 entry", "insert 0 2",
                             "storm 0 maybe", "storm 0", "promptframe 0 inside", "promptframe 0", "units 0 x",
                             "units 0 10001", "units 0 -1", "quiet 0", "quiet 0 12.34.0.2", "quiet 0 12.34.0 on",
                             "quiet 0 12.34.0.2.1 on", "quiet 0 12.34.0.x on", "quiet 0 12.34.0.2 maybe",
                             "quiet 0 12.34.0.3 on", "quiet 0 12.35.0.1 on"}) {
        const std::string reply = run(line);
        EXPECT_TRUE(startsWith(reply, "error: ")) << line << " -> " << reply;
    }
    // Empty lines and notes get an empty reply, neither ok nor error.
    EXPECT_EQ(run(""), "");
    EXPECT_EQ(run("# a note"), "");
    EXPECT_NE(run("help").find("unplug N"), std::string::npos);
}

// Every command of the table answers a line without its TCU or with a TCU
// that is not there by saying so, before its own arguments are looked at.
TEST_F(Controlled, EveryCommandThatNamesATcuChecksItFirst) {
    for (const sim::ControlCommand& c : sim::Control::commands()) {
        // A command names a TCU when its argument text starts with N; the others are skipped.
        if (c.arguments.rfind("N", 0) != 0) continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.name), "error: " + c.name + ": which TCU?");
        // The site holds TCUs 0 and 1, so 2 is the first number that is missing. The surplus words
        // must not change the error, which shows that the number is checked first.
        EXPECT_EQ(run(c.name + " 2 x y z"), "error: bad TCU number: 2");
        EXPECT_EQ(run(c.name + " one"), "error: bad TCU number: one");
    }
}

// help and VarnoSim -h list the table; so does the manual page.
TEST(ControlTable, HelpAndTheManualPageListEveryCommand) {
    std::ifstream in(VARNO_SIM_MAN_PAGE);
    ASSERT_TRUE(in) << VARNO_SIM_MAN_PAGE;
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t from = page.find(".SH CONTROL COMMANDS");
    ASSERT_NE(from, std::string::npos);
    // Cuts the page down to this one section, so a command mentioned elsewhere does not count as
    // documented.
    const std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
    // roff writes a minus sign as \-; a command is a bold word in a tag line.
    auto roff = [](std::string name) {
        // Steps over both the new backslash and the minus sign; a smaller step would find the same
        // minus again without end. For a-b the match is at 1 and the next search starts at 3.
        for (std::size_t at = 0; (at = name.find('-', at)) != std::string::npos; at += 2) name.insert(at, "\\");
        return name;
    };
    std::set<std::string> names;
    for (const sim::ControlCommand& c : sim::Control::commands()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(names.insert(c.name).second) << "listed twice";
        // The line feed and indent before the name keep "plug" from being found in "unplug". A
        // command without arguments is looked for without a trailing space.
        EXPECT_NE(sim::Control::help().find("\n  " + c.name + (c.arguments.empty() ? "" : " " + c.arguments)),
                  std::string::npos);
        const std::string r = roff(c.name);
        // The accepted forms are a bold name alone, a bold name followed by arguments in italic or
        // roman, and bold set within a line. What stands around the name keeps it from matching
        // part of another.
        const bool tagged = section.find("\n.B " + r + "\n") != std::string::npos ||
                            section.find("\n.BI " + r + " ") != std::string::npos ||
                            section.find("\n.BR " + r + " ") != std::string::npos ||
                            section.find("\\fB" + r + "\\fR") != std::string::npos;
        EXPECT_TRUE(tagged) << "not in the CONTROL COMMANDS section of " << VARNO_SIM_MAN_PAGE;
    }
}
