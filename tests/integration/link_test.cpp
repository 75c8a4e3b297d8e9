// The serial link through the real VarnoTCU: the ports it lists, the monitor
// lines of opening and of the first prompt, a port that another program
// holds, a TCU unplugged, and quit closing every port.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/EventId.h"
#include "json/jsonx.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"
#include "tests/support/DriverProcess.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DriverProcess;

// The "id" expected on the monitor line for opening a port, which comes before the test has sent
// any command.
const std::string E = common::kEventIdText;
const std::string kCp210x = "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)";

// Matches the whole line. The kind is checked first, so a message without a monitor string simply
// does not match.
bool isMonitor(const jsonx::json& m, const std::string& line) {
    return m.find("monitor").kind() == jsonx::json::String && m.find("monitor").text() == line;
}

std::size_t countMonitor(const DriverProcess& driver, const std::string& prefix) {
    const auto& h = driver.history();
    return static_cast<std::size_t>(std::count_if(h.begin(), h.end(), [&](const jsonx::json& m) {
        // Searching backwards from position 0 can match only at the start, so "ER" counts "ER[0]:
        // ..." and "ER[1]: ..." but not a line with ER further in.
        return m.find("monitor").kind() == jsonx::json::String && m.find("monitor").text().rfind(prefix, 0) == 0;
    }));
}

// Simulated TCUs registered as CP210x ports, plus whatever else a test adds
// to the sysfs tree, and the driver started against them.
class LinkThroughDriver : public ::testing::Test {
protected:
    sim::Simulator& addTcu() {
        auto tcu = std::make_unique<sim::Simulator>();
        tcu->setMode('D');
        tcu->setClockOffset(0s);
        // The size is read before push_back, so the first TCU gets 1 and "ttyUSB0", the second 2
        // and "ttyUSB1".
        tcu->setAddress(10, static_cast<int>(tcus_.size() + 1));
        sysfs_.addCp210x("ttyUSB" + std::to_string(tcus_.size()), tcu->portName());
        tcus_.push_back(std::move(tcu));
        // The reference stays valid when later calls grow the vector, because only the owning
        // pointers move, not the simulators.
        return *tcus_.back();
    }
    // The driver finds the fake tree through its environment, so the tests add their ports before
    // calling this.
    DriverProcess& start() {
        driver_ = std::make_unique<DriverProcess>(std::map<std::string, std::string>{{"VARNO_SYSFS_ROOT", sysfs_.root()}});
        return *driver_;
    }
    // The ports the driver will list: the simulators' names in byte order.
    std::vector<std::string> sortedPorts() const {
        std::vector<std::string> names;
        for (const auto& tcu : tcus_)
            names.push_back(tcu->portName());
        // Strings compare byte by byte, so a name ending in "/10" sorts before one ending in "/9".
        // The index in the result is the expected channel number.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Channel numbers follow the sorted names, not the order of addTcu, so a channel's simulator
    // has to be looked up by its port.
    sim::Simulator& tcuOn(const std::string& port) {
        for (auto& tcu : tcus_)
            if (tcu->portName() == port)
                return *tcu;
        throw std::runtime_error("no simulator on " + port);
    }
    // Quit: the driver ends with 0, writes nothing more, and every TCU sees
    // its port closed without a byte after the quit.
    void quitAndCheck() {
        // Dropping the earlier dialogue first means that whatever is in received() at the end
        // arrived after this point.
        for (auto& tcu : tcus_)
            tcu->clearReceived();
        driver_->send(R"({"cmd":"quit"})");
        EXPECT_EQ(driver_->waitExit(20s), std::optional<int>(0)) << driver_->stderrText();
        EXPECT_EQ(driver_->nextRaw(2s), std::nullopt);
        for (auto& tcu : tcus_) {
            EXPECT_TRUE(tcu->waitDriverClosed(10s)) << tcu->portName();
            // The message is built only when the check fails, so front() is never called on an
            // empty list.
            EXPECT_TRUE(tcu->received().empty()) << tcu->portName() << " got " << tcu->received().front();
        }
    }

    // Members are destroyed in reverse order: the driver goes first, then the simulators whose
    // ports it uses, then the sysfs tree.
    sim::FakeSysfs sysfs_;
    std::vector<std::unique_ptr<sim::Simulator>> tcus_;
    std::unique_ptr<DriverProcess> driver_;
};

TEST_F(LinkThroughDriver, OneTcuIsListedOpenedPromptedAndClosedAtQuit) {
    sim::Simulator& tcu = addTcu();
    DriverProcess& driver = start();
    const jsonx::json channels = driver.waitForEvent("channels", 20s);
    // Comparing the dumped text fixes the set of keys, their order and the empty serial along with
    // the values.
    EXPECT_EQ(channels.find("info").find("data").dump(),
              "[{\"channel\":0,\"port\":{\"desc\":\"" + kCp210x + "\",\"name\":\"" + tcu.portName() +
                  "\",\"serial\":\"\"}}]");

    const jsonx::json opened = driver.waitFor([&](const jsonx::json& m) { return isMonitor(m, "EV[0]: Open COM port " + tcu.portName()); }, 20s);
    EXPECT_EQ(opened.find("ch").toInt(), 0);
    EXPECT_EQ(opened.find("id").text(), E);
    driver.waitFor([](const jsonx::json& m) { return isMonitor(m, "TX[0]: [?]"); }, 20s);
    driver.waitFor([](const jsonx::json& m) { return isMonitor(m, "RX[0]: [:]"); }, 20s);
    driver.waitForEvent("init_done", 60s);
    EXPECT_TRUE(tcu.waitReceived("?", 1s));
    EXPECT_EQ(countMonitor(driver, "ER"), 0u) << driver.stderrText();
    quitAndCheck();
}

TEST_F(LinkThroughDriver, TwoTcusAreListedInByteOrderAndOthersAreLeftOut) {
    addTcu();
    addTcu();
    // A USB serial port of another kernel driver: it has a device and a description, yet must not
    // be listed.
    sim::TtyEntry ftdi;
    ftdi.ttyName = "ttyUSB9";
    ftdi.devName = "ttyUSB9";
    ftdi.driver = "ftdi_sio";
    ftdi.manufacturer = "FTDI";
    ftdi.product = "FT232R USB UART";
    sysfs_.add(ftdi);
    sim::TtyEntry console;
    console.ttyName = "tty1";
    console.devName = "tty1";
    // A terminal with no device behind it, the second kind of entry that must be left out.
    console.hasDevice = false;
    sysfs_.add(console);

    DriverProcess& driver = start();
    const jsonx::json channels = driver.waitForEvent("channels", 20s);
    const std::vector<std::string> ports = sortedPorts();
    const jsonx::array_t& listed = channels.find("info").find("data").items();
    // Fatal on a mismatch, because the loop below indexes both entries.
    ASSERT_EQ(listed.size(), 2u) << channels.dump();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(listed[i].find("channel").toInt(), static_cast<std::int64_t>(i));
        EXPECT_EQ(listed[i].find("port").find("name").text(), ports[i]);
        EXPECT_EQ(listed[i].find("port").find("desc").text(), kCp210x);
    }
    driver.waitForEvent("init_done", 60s);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        // Opening must happen exactly once per channel, while the prompt on the next line may be
        // repeated.
        EXPECT_EQ(countMonitor(driver, "EV[" + n + "]: Open COM port " + ports[i]), 1u);
        EXPECT_GE(countMonitor(driver, "TX[" + n + "]: [?]"), 1u);
        // The trace shows only what the driver says it sent; this checks that the "?" reached the
        // simulator on that very port.
        EXPECT_TRUE(tcuOn(ports[i]).waitReceived("?", 1s));
    }
    EXPECT_EQ(countMonitor(driver, "ER"), 0u) << driver.stderrText();
    quitAndCheck();
}

TEST_F(LinkThroughDriver, APortHeldByAnotherProgramIsReportedWithItsReason) {
    sim::Simulator& tcu = addTcu();
    // This test process is the other program.
    const int held = ::open(tcu.portName().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock must be held before the driver starts. LOCK_NB makes a conflict fail the test at
    // once instead of blocking it, and the lock lasts until the descriptor is closed.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    DriverProcess& driver = start();
    driver.waitFor([&](const jsonx::json& m) { return isMonitor(m, "ER[0]: Unable to open file: " + tcu.portName()); }, 20s);
    // Initialisation still has to finish when the only port could not be opened.
    driver.waitForEvent("init_done", 60s);
    // The prefix stops before the port name, so an opening line for whichever port on channel 0
    // would be counted.
    EXPECT_EQ(countMonitor(driver, "EV[0]: Open"), 0u);
    // The monitor line above ends with the port name; the reason follows in parentheses on stderr.
    // Only the opening bracket is checked, not the wording.
    EXPECT_NE(driver.stderrText().find("Unable to open file: " + tcu.portName() + " ("), std::string::npos)
        << driver.stderrText();
    ::close(held);
    driver.send(R"({"cmd":"quit"})");
    EXPECT_EQ(driver.waitExit(20s), std::optional<int>(0));
}

TEST_F(LinkThroughDriver, AnUnpluggedTcuIsReportedAndTheDriverGoesOn) {
    sim::Simulator& tcu = addTcu();
    DriverProcess& driver = start();
    // Waiting here makes the unplugging hit a channel that is already initialised, not one still
    // in its first dialogue.
    driver.waitForEvent("init_done", 60s);
    tcu.hangUp();
    // The text after the prefix is the system's message for EIO.
    const jsonx::json line = driver.waitFor([](const jsonx::json& m) { return isMonitor(m, "ER[0]: Input/output error"); }, 20s);
    EXPECT_EQ(line.find("ch").toInt(), 0);
    // The host hears of it as the channel's loss.
    const jsonx::json lost = driver.waitFor(
        [](const jsonx::json& m) { return m.find("info").find("event").text() == "disconnect_indication"; }, 20s);
    EXPECT_EQ(lost.find("info").find("data").find("reason").text(), "unplugged (input/output error)");
    EXPECT_EQ(lost.find("ch").toInt(), 0);
    // Still serving: a command on the default channel gets its answer.
    driver.send(R"({"cmd":"nosuch","id":"n1"})");
    // The command carries no "ch", so its answer is found by "id". An unknown name is enough to
    // prove the driver still replies, with no working TCU needed.
    const jsonx::json answer = driver.waitForId("n1", 20s);
    EXPECT_EQ(answer.find("exception").text(), "Command \"nosuch\" not found");
    driver.send(R"({"cmd":"quit"})");
    // A channel lost earlier must not change the exit status.
    EXPECT_EQ(driver.waitExit(20s), std::optional<int>(0)) << driver.stderrText();
}

}  // namespace
