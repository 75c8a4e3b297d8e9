// A port that cannot be opened, through the real VarnoTCU: the host's
// exceptions keep their fixed texts and carry the "reason" (who holds the
// port, what to do about a permission), and a port that another program has
// open without a lock is opened all the same, with one monitor line naming
// that program.
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/capability.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "json/jsonx.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"
#include "tests/support/DriverProcess.h"
#include "tests/support/PortHolder.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DriverProcess;

std::string commandName(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string processText(int pid) {
    return "process " + std::to_string(pid) + " (" + commandName(pid) + ")";
}

class PortReason : public ::testing::Test {
protected:
    PortReason() {
        tcu_.setMode('D');
        tcu_.setClockOffset(0s);
        sysfs_.addCp210x("ttyUSB0", tcu_.portName());
    }
    DriverProcess& start() {
        driver_ = std::make_unique<DriverProcess>(std::map<std::string, std::string>{{"VARNO_SYSFS_ROOT", sysfs_.root()}});
        return *driver_;
    }
    // The start-up's exception and then the channel's own one, both with
    // their fixed texts and the same reason; the driver still ends cleanly.
    void expectRefusedWith(const std::string& reason) {
        DriverProcess& driver = *driver_;
        const jsonx::json connect =
            driver.waitFor([](const jsonx::json& m) { return m.find("exception").text() == "Unable to connect"; }, 30s);
        EXPECT_EQ(connect.find("reason").text(), reason) << connect.dump();
        driver.waitForEvent("init_done", 60s);
        const auto& history = driver.history();
        const auto own = std::find_if(history.begin(), history.end(), [](const jsonx::json& m) {
            return m.find("exception").text() == "COM port not attached" && m.find("ch").toInt() == 0;
        });
        ASSERT_NE(own, history.end()) << "no exception of channel 0";
        EXPECT_EQ(own->find("reason").text(), reason) << own->dump();
        driver.send(R"({"cmd":"quit"})");
        EXPECT_EQ(driver.waitExit(20s), std::optional<int>(0)) << driver.stderrText();
    }

    sim::Simulator tcu_;
    sim::FakeSysfs sysfs_;
    std::unique_ptr<DriverProcess> driver_;
};

TEST_F(PortReason, APortLockedByAnotherProcessNamesThatProcess) {
    testsupport::PortHolder holder(tcu_.portName());
    start();
    expectRefusedWith("in use by " + processText(holder.pid()));
}

TEST_F(PortReason, APortOpenedWithoutALockIsSharedWithOneLineNamingTheOther) {
    testsupport::UnlockedHolder shell(tcu_.portName());
    DriverProcess& driver = start();
    const std::string line =
        "EV[0]: Port " + tcu_.portName() + " is also open, without a lock, in " + processText(shell.pid());
    driver.waitForEvent("init_done", 60s);
    // The look for other programs runs beside the start-up: its line may
    // come after "init_done".
    auto isLine = [&](const jsonx::json& m) { return m.find("monitor").text() == line; };
    if (std::none_of(driver.history().begin(), driver.history().end(), isLine))
        driver.waitFor(isLine, 30s);
    const auto& history = driver.history();
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [&](const jsonx::json& m) { return m.find("monitor").text() == line; }),
              1)
        << line;
    EXPECT_EQ(std::count_if(history.begin(), history.end(),
                            [](const jsonx::json& m) { return m.find("info").find("event").text() == "connect_indication"; }),
              1);
    driver.send(R"({"cmd":"quit"})");
    EXPECT_EQ(driver.waitExit(20s), std::optional<int>(0)) << driver.stderrText();
}

// A TCU plugged back in, or a new one plugged in, on a port that another
// program holds: the refusal names the channel and says who holds the port,
// as at start-up.
TEST_F(PortReason, APortThatComesLockedIsRefusedWithItsReason) {
    // A serial number, so that the TCU is known again on whatever port.
    sysfs_.remove("ttyUSB0");
    sysfs_.addCp210x("ttyUSB0", tcu_.portName(), "TCU-A");
    DriverProcess& driver = start();
    driver.waitForEvent("init_done", 60s);
    tcu_.unplug();
    sysfs_.remove("ttyUSB0");
    driver.waitForEvent("disconnect_indication", 20s);
    tcu_.plugIn();
    sim::Simulator other;
    struct Case {
        const char* what;
        sim::Simulator& tcu;
        const char* tty;
        const char* serial;
        int channel;
    };
    const Case cases[] = {{"plugged back", tcu_, "ttyUSB0", "TCU-A", 0}, {"a new one", other, "ttyUSB1", "TCU-B", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::PortHolder holder(c.tcu.portName());
        sysfs_.addCp210x(c.tty, c.tcu.portName(), c.serial);
        const jsonx::json refused = driver.waitFor(
            [&](const jsonx::json& m) {
                return m.find("exception").text() == "Unable to connect" && m.find("ch").toInt() == c.channel;
            },
            30s);
        EXPECT_EQ(refused.find("reason").text(), "in use by " + processText(holder.pid())) << refused.dump();
    }
    driver.send(R"({"cmd":"quit"})");
    EXPECT_EQ(driver.waitExit(20s), std::optional<int>(0)) << driver.stderrText();
}

// Root passes every permission check through its capabilities; without
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH in the bounding set, the driver
// this process starts is held to the file's mode like anyone else.
TEST_F(PortReason, AnUnreadablePortSaysWhatToDo) {
    if (::geteuid() == 0 && (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                             ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
        GTEST_SKIP() << "running as root without the right to drop capabilities, so no permission check can bite";
    struct stat before {};
    ASSERT_EQ(::stat(tcu_.portName().c_str(), &before), 0);
    ASSERT_EQ(::chmod(tcu_.portName().c_str(), 0), 0);
    start();
    expectRefusedWith(
        "permission denied: add the user to the dialout group (sudo adduser $USER dialout, then log in again)");
    ::chmod(tcu_.portName().c_str(), before.st_mode & 07777);
}

TEST_F(PortReason, APortThatIsGoneSaysSo) {
    sysfs_.remove("ttyUSB0");
    sim::TtyEntry gone;
    gone.ttyName = "ttyUSB1";
    gone.devName = "varno-no-such-port";
    gone.driver = "cp210x";
    gone.manufacturer = "Silicon Labs";
    gone.product = "CP2102 USB to UART Bridge Controller";
    sysfs_.add(gone);
    start();
    expectRefusedWith("no such device");
}

}  // namespace
