// Radio frames that the TCU reports in the middle of its dialogues, through
// the real VarnoTCU: a frame before, across and after the wake-up's prompt,
// during the initialisation and during a command, and a stream of frames at
// random moments across a thousand commands. The colon of a frame's time is
// never taken for the prompt: every dialogue goes on, and every frame
// reaches the host whole.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>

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
