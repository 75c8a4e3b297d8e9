// Radio-frame lines: their form as the GUI's monitor decodes it, and that
// they come only between dialogues.
#include <gtest/gtest.h>

#include <regex>

#include "sim/Console.h"
#include "sim/Frames.h"
#include "sim/Simulator.h"
#include "harness/DriverPort.h"

using namespace std::chrono_literals;
using harness::DriverPort;
using Lines = std::vector<std::string>;

namespace {

// The monitor's frame pattern, applied to the driver's monitor line for a
// received TCU line.
const std::regex kMonitor(
    "^(\\d{2}\\.\\d{3}): RX\\[0\\]: \\[#(.{2})/(\\d{2}:\\d{2})/([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2})/"
    "(\\d{3})\\.(\\d{3})\\.(\\d{3})\\.(\\d{3}) (\\d{3}) (\\d{3})\\.(\\d{3})\\.(\\d{3})\\.(\\d{3})\\.(\\d{3})\\.(\\d{3})"
    "\\.(\\d{3})\\.(\\d{3})\\[(.*)\\](/(\\d*))?\\]\\s*$");

// The value -1 means "not in the line", so that an rssi of 0 remains a real reading.
struct Decoded {
    bool matched = false;
    std::string direction;
    int ip0 = -1, ip1 = -1, sensorValue = -1, rssi = -1;
    std::string text;
};

// Wraps the line in the text the driver's monitor puts around it and takes the fields from the
// pattern's groups. A line of another form returns with matched false and the defaults, so callers
// check matched first.
Decoded decode(const std::string& tcuLine) {
    Decoded d;
    std::smatch m;
    const std::string monitorLine = "12.345: RX[0]: [" + tcuLine + "]";
    if (!std::regex_match(monitorLine, m, kMonitor)) return d;
    d.matched = true;
    d.direction = m[2];
    d.ip0 = std::stoi(m[7]);
    d.ip1 = std::stoi(m[8]);
    // The sensor value is spread over two three-digit fields: the first holds the value divided by
    // four, the second the remainder in its low two bits. So 77 comes from 19 and 1, and 3999 from
    // 999 and 3, the most that the first field can hold.
    d.sensorValue = std::stoi(m[18]) * 4 + (std::stoi(m[19]) & 3);
    d.text = m[20];
    // The last part is optional, and its digits may be missing too. Both cases give an empty
    // group, on which stoi would throw.
    d.rssi = m[22].length() ? std::stoi(m[22]) : -1;
    return d;
}

struct Tcu : ::testing::Test {
    sim::Simulator sim;
    DriverPort port{sim.portName()};
    void SetUp() override { port.write("\r"); }  // the driver's first byte on open
};

}  // namespace

TEST(FrameLine, DecodesAsTheMonitorReadsIt) {
    // A sensor's frame carries the TCU's second address number plus 100, so 34 is seen as 134 and
    // 255 as 355. A TCU frame has its value in the first sensor field alone, hence the expected
    // value times four.
    struct Case {
        const char* name;
        sim::RadioFrame frame;
        std::string direction;
        int ip1;
        std::string text;
        int sensorValue, rssi;
    } cases[] = {
        {"tcu sent", sim::tcuFrame("TX", 12, 34, 200, 99), "TX", 34, "GI200", 200 * 4, -1},
        {"tcu received", sim::tcuFrame("RX", 12, 34, 5, 180), "RX", 34, "GI005", 5 * 4, 180},
        {"sensor", sim::sensorFrame(12, 34, 77, 0), "RX", 134, "BR077", 77, 0},
        {"sensor at most", sim::sensorFrame(255, 255, 3999, 255), "RX", 355, "BR3999", 3999, 255},
    };
    for (const auto& c : cases) {
        Decoded d = decode(sim::formatFrame(c.frame));
        ASSERT_TRUE(d.matched) << c.name << ": " << sim::formatFrame(c.frame);
        EXPECT_EQ(d.direction, c.direction) << c.name;
        EXPECT_EQ(d.ip1, c.ip1) << c.name;
        EXPECT_EQ(d.text, c.text) << c.name;
        EXPECT_EQ(d.sensorValue, c.sensorValue) << c.name;
        EXPECT_EQ(d.rssi, c.rssi) << c.name;
    }
}

TEST_F(Tcu, PeriodicFramesOfTheTcuAndItsSensor) {
    sim.setAddress(7, 21);
    sim.setFramePeriod(10ms);
    sim.emitFrames(true);
    bool tx = false, rx = false, sensor = false;
    // The order of the three kinds is not assumed. The loop stops as soon as each has been seen,
    // and gives up after 30 frames.
    for (int i = 0; i < 30 && !(tx && rx && sensor); ++i) {
        auto l = port.line();
        ASSERT_TRUE(l) << "frame " << i;
        Decoded d = decode(*l);
        ASSERT_TRUE(d.matched) << *l;
        EXPECT_EQ(d.ip0, 7) << *l;
        tx |= d.direction == "TX" && d.ip1 == 21;
        rx |= d.direction == "RX" && d.ip1 == 21 && d.rssi >= 0;
        // The sensor belongs to the TCU at 21, so it reports as 121.
        sensor |= d.direction == "RX" && d.ip1 == 121 && d.rssi >= 0;
    }
    EXPECT_TRUE(tx && rx && sensor);
}

TEST_F(Tcu, NoFramesInsideADialogue) {
    sim.setFramePeriod(10ms);
    sim.emitFrames(true);
    // The first frame proves that the stream is running, without which the silence checked later
    // would mean nothing.
    ASSERT_TRUE(port.line());
    ASSERT_TRUE(port.wake());
    // Frames may still arrive before the menu opens; after ">" none until
    // the dialogue is over.
    port.send("U");
    while (auto l = port.line()) {
        if (*l == ">") break;
        ASSERT_TRUE(decode(*l).matched) << *l;
    }
    // At one frame every 10 ms, about twenty would be due in this time.
    EXPECT_EQ(port.drain(200ms), "");
    port.send("R");
    auto answer = port.answer();
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[1], "#receive");
    // A timeout becomes an empty line, which does not match, so it fails the check instead of
    // reading an empty optional.
    EXPECT_TRUE(decode(port.line().value_or("")).matched) << "frames again after the dialogue";
}

TEST_F(Tcu, QueuedLinesWaitForTheEndOfTheDialogue) {
    const std::string longLine(100000, 'x');
    ASSERT_TRUE(port.wake());
    port.send("B");
    ASSERT_EQ(port.line(), ">");
    // This line starts like a frame but is not one. It must go out exactly as given, so it is
    // compared as text and not decoded.
    sim.queueLine("#RX/bad frame");
    sim.queueLine(longLine);
    sim.sendFrame(sim.sensorFrameNow(80, 150));
    EXPECT_EQ(port.drain(150ms), "");
    port.send("R");
    // The exact comparison shows that none of the three queued lines slipped into the answer. They
    // follow it in the order they were queued.
    EXPECT_EQ(port.answer(), (Lines{"000", "#receive"}));
    EXPECT_EQ(port.line(), "#RX/bad frame");
    // The line has 100000 characters and gets a longer bound than the usual one.
    EXPECT_EQ(port.line(5s), longLine);
    Decoded d = decode(port.line().value_or(""));
    EXPECT_TRUE(d.matched);
    EXPECT_EQ(d.sensorValue, 80);
    // The sensor reports at 100 above the TCU's default second number, 34.
    EXPECT_EQ(d.ip1, 134);
}

TEST_F(Tcu, SilentOrClosedPortsGetNoFrames) {
    sim.setFramePeriod(10ms);
    sim.setSilent(true);
    sim.emitFrames(true);
    // Emission is switched on after silence, so not even a first frame can get out before the
    // check.
    EXPECT_EQ(port.drain(150ms), "");
    sim.setSilent(false);
    EXPECT_TRUE(port.line());
}

// Steady frames keep coming while the driver never pauses: between the
// answers of back-to-back clock readings on a paced line, each answer
// whole, and none while a submenu is open.
TEST_F(Tcu, SteadyFramesComeBetweenAnswersOfABusyDriver) {
    sim.setWire(sim::WireSettings::at());
    sim.setFramesPerSecond(100);
    int frames = 0;
    // How many frames fall between answers depends on timing, so the loop runs until five have
    // been seen, with 200 rounds as the limit.
    for (int round = 0; round < 200 && frames < 5; ++round) {
        ASSERT_TRUE(port.wake()) << round;
        port.send("T");
        const Lines answer = port.answer();
        ASSERT_GE(answer.size(), 2u) << round;
        EXPECT_EQ(answer.back(), "#receive") << round;
        // The last line is left out because "#receive" is neither a frame nor a clock line. What
        // remains is sorted by decode, and anything that is not a frame must have the 20
        // characters of "dd.mm.yy-ww hh:mm:ss".
        for (const std::string& l : Lines(answer.begin(), answer.end() - 1)) {
            if (decode(l).matched)
                ++frames;
            else
                EXPECT_EQ(l.size(), 20u) << "the clock line: " << l;
        }
    }
    EXPECT_GE(frames, 5) << "frames while the driver was busy";
    ASSERT_TRUE(port.wake());
    port.send("B");
    // Frames sent before the menu opened may still be on their way, so they are read off up to the
    // prompt. A timeout also ends the loop.
    for (auto l = port.line(); l && *l != ">"; l = port.line()) ASSERT_TRUE(decode(*l).matched) << *l;
    EXPECT_EQ(port.drain(100ms), "");
    port.send("R");
    EXPECT_EQ(port.answer().back(), "#receive");
}

namespace {

// A frame line as the TCU reports it, its time "hh:mm" holding a colon.
const std::string kFrame = R"(#[RT]X/\d{2}:\d{2}/[0-9A-F]{2} [^\r\x06]*)";

// The bytes up to the wake-up's prompt: a ":" that is not inside a line
// that began with "#", as the driver's link reads them; empty when none
// came within bound.
std::string untilPrompt(DriverPort& port, std::chrono::milliseconds bound = 2s) {
    // Reads byte by byte so that nothing after the prompt is taken from the port. The bound holds
    // for each byte, not for the whole wait, so a steady stream of frames can make the call last
    // longer.
    std::string got;
    std::string line;
    for (;;) {
        const std::string b = port.bytes(1, bound);
        if (b.empty()) return {};
        got += b;
        if (b == "\r" || b == "\n") {
            line.clear();
        } else if (b == ":" && (line.empty() || line[0] != '#')) {
            return got;
        } else if (b != "\x06") {
            line += b;
        }
    }
}

}  // namespace

TEST_F(Tcu, AFrameAtEachPlaceAroundThePrompt) {
    using Place = sim::Simulator::FramePlace;
    struct Case {
        const char* name;
        Place place;
        std::string beforeQuestion;  // what comes before the "?" is sent
        std::string answer;          // the answer to "?", up to the prompt and after it
    };
    // The patterns must match every byte received, so a frame at the wrong place, a second frame
    // or a cut one fails the row.
    const Case cases[] = {
        {"none", Place::None, "", "\x06:"},
        {"before the ACK", Place::BeforeAck, "", kFrame + "\r\x06:"},
        {"between ACK and prompt", Place::AfterAck, "", "\x06" + kFrame + "\r:"},
        {"the ACK inside the frame", Place::AroundAck, "", R"(#[RT]X/\d{2}\x06:\d{2}/[^\r\x06]*\r:)"},
        {"after the prompt", Place::AfterPrompt, "", "\x06:" + kFrame + "\r"},
        // Begun between dialogues, up to its time's colon; ended after "?".
        {"split across the question", Place::Split, R"(#[RT]X/\d{2})", R"(:\d{2}/[^\r\x06]*\r\x06:)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.frameAtNextPrompt(c.place);
        if (!c.beforeQuestion.empty()) {
            // With a split frame the first half comes before any question. It is read here so that
            // it does not end up in the answer.
            const std::string head = port.drain(100ms);
            EXPECT_TRUE(std::regex_match(head, std::regex(c.beforeQuestion))) << head;
        }
        port.write("?");
        // The first byte gets the port's normal bound, then the drain collects whatever follows
        // it.
        std::string answer = port.bytes(1);
        answer += port.drain(100ms);
        EXPECT_TRUE(std::regex_match(answer, std::regex(c.answer))) << ::testing::PrintToString(answer);
        port.write("\r");
        EXPECT_EQ(port.drain(50ms), "") << "one frame, once";
    }
}

TEST_F(Tcu, StreamedFramesMeetEveryWakeUpAndLeaveTheAnswersWhole) {
    sim.streamFrames(true, 7);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        port.write("?");
        const std::string answer = untilPrompt(port);
        ASSERT_FALSE(answer.empty());
        // A frame may meet the wake-up or the clock's answer. The flag collects both, and one
        // frame in either is enough for the round.
        bool frames = answer.find('#') != std::string::npos;
        port.write("\r");
        // The clock's answer comes whole, whatever frames come around it.
        port.send("T");
        std::vector<std::string> lines;
        for (auto l = port.line(); l; l = port.line()) {
            if (l->rfind("#receive", 0) == 0) break;
            // Everything that starts with "#" is set aside as a frame, since "#receive" has
            // already ended the loop. Exactly one line, the clock's, may be left.
            if (!l->empty() && (*l)[0] != '#') lines.push_back(*l);
            frames |= !l->empty() && (*l)[0] == '#';
        }
        EXPECT_TRUE(frames) << "no frame in this round";
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{2}\.\d{2}\.\d{2}-\d{2} \d{2}:\d{2}:\d{2})"))) << lines[0];
    }
}

// Before every line of every answer, a listing's included; each line whole.
TEST_F(Tcu, FramesBeforeEveryLineCutNoLineOfAListing) {
    std::vector<sim::SceneryEntry> entries(3);
    // The entries differ in hour and number (6 and 1, 7 and 2, 8 and 3), so a swapped or repeated
    // line would show in the comparison.
    for (int i = 0; i < 3; ++i) {
        entries[i].hour = 6 + i;
        entries[i].grNo = 1 + i;
        entries[i].dom = entries[i].month = 1;
    }
    sim.setScenery(entries);
    sim.streamFrames(sim::Simulator::FrameStream::BeforeEveryLine, 7);
    port.write("?");
    ASSERT_FALSE(untilPrompt(port).empty());
    port.write("\r");
    port.send("L");
    // The pattern goes beyond the leading "#" because "#receive" starts with it too and has to
    // count as a line of the answer.
    const std::regex frame(R"(#[RT]X/\d{2}:\d{2}/[0-9A-F]{2} [0-9A-F]{2} [0-9A-F]{2}/.*)");
    Lines answer;
    bool framed = false;  // the line before was a frame
    for (auto l = port.line(); l; l = port.line()) {
        if (std::regex_match(*l, frame)) {
            framed = true;
            continue;
        }
        EXPECT_TRUE(framed) << "no frame before " << *l;
        // Cleared after each answer line, so every line needs a frame of its own before it.
        // Several frames in a row are accepted.
        framed = false;
        answer.push_back(*l);
        if (*l == "#receive") break;
    }
    // In a listing "<" and ">" enclose the entries, so this ">" is a line of the answer and does
    // not end the reading. With three entries six lines are expected.
    Lines expected{"<"};
    for (const sim::SceneryEntry& e : entries) expected.push_back(sim::sceneryLine(e));
    expected.push_back(">");
    expected.push_back("#receive");
    EXPECT_EQ(answer, expected);
}
