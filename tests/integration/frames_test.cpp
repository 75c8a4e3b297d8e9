// Radio frames that the TCU reports in the middle of its dialogues, through
// the real VarnoTCU: a frame before, across and after the wake-up's prompt,
// during the initialisation and during a command, and a stream of frames at
// random moments across a thousand commands, and a frame before every line
// the TCU answers in each of its dialogues. The colon of a frame's time is
// never taken for the prompt, and a frame line never for an answer: every
// dialogue goes on, and every frame reaches the host whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "harness/SceneryJson.h"
#include "json/jsonx.h"
#include "sim/Site.h"
#include "tests/integration/CommandRig.h"
#include "tests/support/DriverProcess.h"

namespace {

using namespace std::chrono_literals;
using Place = sim::Simulator::FramePlace;
using jsonx::json;
using rig::isException;
using rig::isResponse;

// A frame as the host sees it, whole: "RX[0]: [#RX/12:05/...]".
const std::regex kWholeFrame(R"(RX\[0\]: \[#[RT]X/\d{2}:\d{2}/[0-9A-F]{2} [0-9A-F]{2} [0-9A-F]{2}/.*\])");

bool isWholeFrame(const json& m) {
    return std::regex_match(m.find("monitor").text(), kWholeFrame);
}
// getRTC's result: the simulator's clock, whole.
bool isClock(const json& result) {
    const json& month = result.find("month");
    return result.size() == 7 && (month.kind() == json::Integer || month.kind() == json::Unsigned) &&
           month.toInt() >= 1 && month.toInt() <= 12;
}
bool isEvent(const json& m, const std::string& name) {
    return m.find("info").find("event").text() == name;
}

// Each replug costs some 30 ms on a busy machine: the simulated site's own
// work (a fresh pty and sysfs entry), the listing, and the link's settle
// pauses at close and open (10 ms each with the tests' time-out divisor);
// on a paced line the initialisation's own wire time, with the frames
// around its answers, adds some 30 ms more. A hundred keep the test to a
// few seconds.
constexpr int kReplugs = 100;

// One simulated TCU on a site and the real driver on it.
class Frames : public ::testing::Test {
protected:
    Frames() {
        site_.add();
        tcu().setAddress(12, 34);
        tcu().setRadioAddress(1, 2, 3, 4);
        tcu().setClockOffset(0s);
    }
    sim::Simulator& tcu() { return site_.tcu(0); }
    // The TCU's line as slow as a real one, so that frames and answers
    // arrive spread over time as on site, not in one read.
    void paceTheLine() { tcu().setWire(sim::WireSettings::at()); }
    testsupport::DriverProcess& start() {
        driver_ = std::make_unique<testsupport::DriverProcess>(site_.environment());
        driver_->waitForEvent("init_done", 30s);
        return *driver_;
    }
    testsupport::DriverProcess& driver() { return *driver_; }

    std::size_t count(const std::function<bool(const json&)>& pred, std::size_t from = 0) const {
        std::size_t n = 0;
        for (std::size_t i = from; i < driver_->history().size(); ++i)
            n += pred(driver_->history()[i]) ? 1 : 0;
        return n;
    }
    std::string dump(std::size_t from = 0) const {
        std::string text;
        for (std::size_t i = from; i < driver_->history().size(); ++i)
            text += "  " + driver_->history()[i].dump() + "\n";
        return text + "stderr: " + driver_->stderrText();
    }
    // The channel came up at once, with the TCU's identity, and nothing went wrong.
    void expectInitialisedOnce() {
        ASSERT_EQ(count([](const json& m) { return isEvent(m, "connect_indication"); }), 1u) << dump();
        for (const json& m : driver_->history()) {
            if (isEvent(m, "connect_indication")) {
                EXPECT_EQ(m.find("info").find("data").find("mac").dump(), "[1,2,3,4]");
            }
        }
        EXPECT_EQ(count([](const json& m) { return m.find("monitor").text() == "Reboot TCU"; }), 0u) << dump();
        EXPECT_EQ(count(isException), 0u) << dump();
    }

    sim::Site site_;
    std::unique_ptr<testsupport::DriverProcess> driver_;
};

struct PlaceCase {
    const char* name;
    Place place;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

const PlaceCase kPlaces[] = {
    // Begun before the "?" and ended after it: the race seen on site.
    {"BeforeThePrompt", Place::Split},
    {"BeforeTheAck", Place::BeforeAck},
    {"AcrossTheAck", Place::AroundAck},
    {"BetweenAckAndPrompt", Place::AfterAck},
    {"AfterThePrompt", Place::AfterPrompt},
};

class FrameAtThePrompt : public Frames, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(FrameAtThePrompt, DuringTheInitialisation) {
    paceTheLine();
    tcu().frameAtNextPrompt(GetParam().place);
    start();
    expectInitialisedOnce();
    EXPECT_EQ(count(isWholeFrame), 1u) << dump();
}

TEST_P(FrameAtThePrompt, DuringACommand) {
    paceTheLine();
    start();
    ASSERT_TRUE(tcu().waitIdle(5s));
    const std::size_t from = driver().history().size();
    tcu().frameAtNextPrompt(GetParam().place);
    // A split frame's head is on its way before the command's "?".
    ASSERT_TRUE(tcu().waitIdle(5s));
    driver().send(R"({"cmd":"getRTC","id":"rtc","ch":0})");
    const json answer = driver().waitForId("rtc", 20s);
    EXPECT_TRUE(isResponse(answer)) << dump(from);
    EXPECT_TRUE(isClock(answer.find("result"))) << answer.dump();
    EXPECT_EQ(count(isWholeFrame, from), 1u) << dump(from);
    expectInitialisedOnce();
}

INSTANTIATE_TEST_SUITE_P(Places, FrameAtThePrompt, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames at random moments, around every prompt, from the initialisation on:
// a thousand commands, each answered once with the clock. At the pty's own
// speed: a paced line would make it some 15 s; the paced benchmark soak
// plays the same race for minutes.
TEST_F(Frames, AThousandCommandsInAStreamOfFramesAreEachAnsweredOnce) {
    tcu().streamFrames(true);
    start();
    expectInitialisedOnce();
    constexpr int kCommands = 1000;
    constexpr int kBatch = 100;  // well inside the channel's queue
    for (int sent = 0; sent < kCommands; sent += kBatch) {
        std::string batch;
        for (int i = sent; i < sent + kBatch; ++i)
            batch += R"({"cmd":"getRTC","ch":0,"id":"r)" + std::to_string(i) + "\"}\x02";
        driver().sendRaw(batch);
        driver().waitForId("r" + std::to_string(sent + kBatch - 1), 60s);
    }
    std::map<std::string, int> answers;
    for (const json& m : driver().history()) {
        if (!isResponse(m) && !isException(m))
            continue;
        ++answers[m.find("id").text()];
        EXPECT_TRUE(isClock(m.find("result"))) << m.dump();
    }
    for (int i = 0; i < kCommands; ++i)
        EXPECT_EQ(answers["r" + std::to_string(i)], 1) << i;
    EXPECT_EQ(answers.size(), static_cast<std::size_t>(kCommands));
    EXPECT_GE(count(isWholeFrame), static_cast<std::size_t>(kCommands)) << "a frame at every prompt";
    const std::regex anyFrame(R"(RX\[0\]: \[.*#[RT]X/.*)");
    EXPECT_EQ(count([&](const json& m) { return std::regex_match(m.find("monitor").text(), anyFrame) && !isWholeFrame(m); }),
              0u)
        << "a frame cut apart";
}

// A frame line before every line of every answer, the listings' included:
// no dialogue takes one for its answer or fails on it, and each reaches the
// monitor. Each dialogue runs a few times, so that the frames around its
// prompt fall at several places too.
struct DialogueCase {
    const char* name;
    std::function<void(sim::Simulator&)> prepare;
    std::string command;
    std::string result;  // the response's "result", as JSON
    std::function<void(sim::Simulator&)> check;  // the TCU's state afterwards
};

void PrintTo(const DialogueCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<sim::SceneryEntry> threeEntries() {
    std::vector<sim::SceneryEntry> entries(3);
    for (int i = 0; i < 3; ++i) {
        entries[i].hour = 6 + i;
        entries[i].minute = 30;
        entries[i].days = 0x7f - i;
        entries[i].dom = 1 + i;
        entries[i].month = 12 - i;
        entries[i].grNo = 5 + i;
        entries[i].br = 200 + i;
    }
    return entries;
}

const std::string kFixedPercents = "[100,50,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1]";

const DialogueCase kDialogues[] = {
    {"getRTC", nullptr, R"({"cmd":"getRTC"})", "", nullptr},
    {"getIP", nullptr, R"({"cmd":"getIP"})", "[12,34]", nullptr},
    {"getMAC", nullptr, R"({"cmd":"getMAC"})", "[1,2,3,4]", nullptr},
    {"getMode", [](sim::Simulator& t) { t.setMode('R'); }, R"({"cmd":"getMode"})", "true", nullptr},
    {"getCS", [](sim::Simulator& t) { t.setControlSetting(123); }, R"({"cmd":"getCS"})", R"("123")", nullptr},
    {"getFixed",
     [](sim::Simulator& t) {
         t.setFixedValue(1, 255);
         t.setFixedValue(2, 128);
     },
     R"({"cmd":"getFixed"})", kFixedPercents, nullptr},
    {"getMaxBr", [](sim::Simulator& t) { t.setMaxBrightness(128); }, R"({"cmd":"getMaxBr"})", "50", nullptr},
    {"PCdownload",
     [](sim::Simulator& t) {
         std::vector<int> watts(16, 0);
         watts[2] = 250;
         watts[15] = 65535;
         t.setProgramTable(watts);
     },
     R"({"cmd":"PCdownload"})", R"(["03 250","16 65535"])", nullptr},
    {"SceneryDownload", [](sim::Simulator& t) { t.setScenery(threeEntries()); }, R"({"cmd":"SceneryDownload"})",
     harness::sceneryJson(threeEntries()).dump(), nullptr},
    {"SceneryUpload", nullptr, R"({"cmd":"SceneryUpload","data":)" + harness::sceneryJson(threeEntries()).dump() + "}",
     "0", [](sim::Simulator& t) { EXPECT_EQ(t.scenery(), threeEntries()); }},
    {"setRTC", nullptr,
     R"({"cmd":"setRTC","data":{"day":5,"month":3,"year":2024,"dow":2,"hour":14,"min":7,"sec":9}})", "0",
     [](sim::Simulator& t) { EXPECT_TRUE(t.waitReceived("05-03-24-02-14-07-09", 0s)); }},
    {"setFixed", nullptr, R"({"cmd":"setFixed","data":{"grNo":3,"br":50}})", "0",
     [](sim::Simulator& t) { EXPECT_EQ(t.fixedValue(3), 128); }},
    {"setCS", nullptr, R"({"cmd":"setCS","data":"042"})", "0",
     [](sim::Simulator& t) { EXPECT_EQ(t.controlSetting(), 42); }},
    // An answer that begins with "#" is still an answer.
    {"setCSRefused", [](sim::Simulator& t) { t.errForReceive(true); }, R"({"cmd":"setCS","data":"042"})", "-1",
     nullptr},
    {"setMaxBr", nullptr, R"({"cmd":"setMaxBr","data":50})", "0",
     [](sim::Simulator& t) { EXPECT_EQ(t.maxBrightness(), 128); }},
    {"setBR", nullptr, R"({"cmd":"setBR","data":{"ip":[192,168,1,10],"br":200}})", "0",
     [](sim::Simulator& t) { EXPECT_EQ(t.lastBrightnessCommand(), "192.168.001.010 0 GI200"); }},
    {"setPC", nullptr, R"({"cmd":"setPC","data":{"grNo":3,"watt":250}})", "0",
     [](sim::Simulator& t) { EXPECT_EQ(t.programTable()[2], 250); }},
    {"PCclear", [](sim::Simulator& t) { t.setProgramTable(std::vector<int>(16, 100)); }, R"({"cmd":"PCclear"})",
     "0", [](sim::Simulator& t) { EXPECT_EQ(t.programTable(), std::vector<int>(16, 0)); }},
    {"debugOn", nullptr, R"({"cmd":"debugOn"})", "0", [](sim::Simulator& t) { EXPECT_TRUE(t.debug()); }},
    {"restart", nullptr, R"({"cmd":"restart"})", "0", [](sim::Simulator& t) { EXPECT_GE(t.bootCount(), 1); }},
};

class FramesInEveryAnswer : public Frames, public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(FramesInEveryAnswer, LeaveTheDialogueAndItsAnswerWhole) {
    const DialogueCase& c = GetParam();
    paceTheLine();
    tcu().streamFrames(sim::Simulator::FrameStream::BeforeEveryLine);
    start();
    json connected;
    for (const json& m : driver().history())
        if (isEvent(m, "connect_indication"))
            connected = m.find("info").find("data");
    EXPECT_EQ(connected.find("ip").dump(), "[12,34]");
    EXPECT_EQ(connected.find("rm").dump(), "false");
    // The simulated clock runs with the PC's: its clock line was read whole.
    EXPECT_LE(std::llabs(connected.find("clock_offset_s").toInt()), 2) << connected.dump();
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        if (c.prepare)
            c.prepare(tcu());
        const std::size_t from = driver().history().size();
        const std::string id = "d" + std::to_string(round);
        json command = json::parse(c.command);
        command.member("id") = id;
        command.member("ch") = 0;
        driver().send(command.dump());
        const json answer = driver().waitForId(id, 20s);
        ASSERT_TRUE(isResponse(answer)) << dump(from);
        if (c.result.empty())
            EXPECT_TRUE(isClock(answer.find("result"))) << answer.dump();
        else
            EXPECT_EQ(answer.find("result").dump(), c.result) << dump(from);
        if (c.check)
            c.check(tcu());
        EXPECT_GE(count(isWholeFrame, from), 2u) << "frames around the prompt and in the answer\n" << dump(from);
    }
    expectInitialisedOnce();
}

INSTANTIATE_TEST_SUITE_P(Dialogues, FramesInEveryAnswer, ::testing::ValuesIn(kDialogues),
                         [](const auto& info) { return std::string(info.param.name); });

// A TCU unplugged and plugged back over and over while it streams frames:
// each time it comes back it is initialised and announced, never rebooted.
TEST_F(Frames, ReplugsInAStreamOfFramesAreEachAnnouncedWithoutAReboot) {
    paceTheLine();
    tcu().streamFrames(true);
    start();
    expectInitialisedOnce();
    for (int round = 1; round <= kReplugs; ++round) {
        site_.unplug(0);
        driver().waitFor([](const json& m) { return isEvent(m, "disconnect_indication"); }, 20s);
        site_.plug(0);
        driver().waitFor([](const json& m) { return isEvent(m, "connect_indication"); }, 20s);
    }
    EXPECT_EQ(count([](const json& m) { return isEvent(m, "connect_indication"); }), kReplugs + 1u);
    EXPECT_EQ(count([](const json& m) { return isEvent(m, "disconnect_indication"); }), static_cast<std::size_t>(kReplugs));
    EXPECT_EQ(count([](const json& m) { return m.find("monitor").text() == "Reboot TCU"; }), 0u);
    EXPECT_EQ(count(isException), 0u) << dump();
}

}  // namespace
