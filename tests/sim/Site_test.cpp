// Plugging simulated TCUs in and out: what the driver's end of the pty and
// the sysfs tree show of each step, and that a TCU put back is the same
// device on a new port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/Site.h"
#include "harness/DriverPort.h"

using namespace std::chrono_literals;
using harness::DriverPort;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the test.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path entry(const sim::Site& site, int n) { return fs::path(site.root()) / "class/tty" / site.ttyName(n); }

// The USB serial number and the device node that the tree gives the TCU's
// entry, as the port listing reads them.
struct Listed {
    std::string serial, devName;
};

// Needs an entry that is present: fs::canonical throws when the path does not exist.
Listed listed(const sim::Site& site, int n) {
    Listed l;
    const std::string uevent = readFile(entry(site, n) / "uevent");
    const std::size_t at = uevent.find("DEVNAME=");
    // "DEVNAME=" is 8 characters long. With it at 0 and the newline at 13, the length is 13 - 0 -
    // 8 = 5, as for "pts/5", giving "/dev/pts/5".
    if (at != std::string::npos) l.devName = "/dev/" + uevent.substr(at + 8, uevent.find('\n', at) - at - 8);
    // The links are resolved before going up two levels. Taking parents of the unresolved path
    // would stay within class/tty and miss the directory that holds "serial".
    const fs::path usb = fs::canonical(entry(site, n) / "device").parent_path().parent_path();
    l.serial = readFile(usb / "serial");
    if (!l.serial.empty() && l.serial.back() == '\n') l.serial.pop_back();
    return l;
}

// Opens a port of its own and closes it on return, so the TCU has no driver left from this call
// afterwards.
Lines address(const std::string& port) {
    DriverPort p(port);
    EXPECT_TRUE(p.wake());
    p.send("H");
    return p.answer();
}

}  // namespace

TEST(Site, TcusAreListedWithTheirOwnSerialNumbers) {
    sim::Site site;
    EXPECT_EQ(site.add(), 0);
    EXPECT_EQ(site.add("ABC123"), 1);
    EXPECT_EQ(listed(site, 0).serial, "SIM0000");
    EXPECT_EQ(listed(site, 1).serial, "ABC123");
    for (int n : {0, 1}) {
        EXPECT_TRUE(site.plugged(n));
        EXPECT_EQ(listed(site, n).devName, site.tcu(n).portName()) << n;
    }
    EXPECT_THROW(site.tcu(2), std::out_of_range);
}

TEST(Site, UnplugHangsUpAndRemovesTheEntry) {
    sim::Site site;
    site.add();
    // Opened before the unplug, since the hang-up is to be seen from a driver already connected.
    DriverPort driver(site.tcu(0).portName());
    site.unplug(0);
    EXPECT_TRUE(driver.waitHangUp());
    // symlink_status looks at the entry itself. A plain exists() follows links and would also
    // report a dangling one as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry(site, 0))));
    EXPECT_FALSE(site.plugged(0));
    EXPECT_TRUE(site.tcu(0).unplugged());
    site.unplug(0);  // twice is harmless
    EXPECT_FALSE(site.plugged(0));
}

TEST(Site, PluggedBackItIsTheSameDeviceOnANewPort) {
    sim::Site site;
    site.add();
    site.tcu(0).setAddress(7, 9);
    const std::string before = site.tcu(0).portName();
    {
        // The inner block closes the driver's end before the TCU is plugged back in.
        DriverPort driver(before);
        site.unplug(0);
        EXPECT_TRUE(driver.waitHangUp());
    }
    site.plug(0);
    EXPECT_TRUE(site.plugged(0));
    const std::string after = site.tcu(0).portName();
    EXPECT_EQ(listed(site, 0).devName, after);
    EXPECT_EQ(listed(site, 0).serial, "SIM0000");
    // Its settings stayed; it answers on the new port.
    EXPECT_EQ(address(after), (Lines{"007.009.", "#receive"}));
    // The port opened inside address() is closed by now, and the TCU has to notice that within the
    // bound.
    EXPECT_TRUE(site.tcu(0).waitDriverClosed(2s));
    site.plug(0);  // plugged in already: nothing changes
    EXPECT_EQ(site.tcu(0).portName(), after);
}

TEST(Site, PlugWithAnotherSerialNumberKeepsIt) {
    sim::Site site;
    site.add();
    site.unplug(0);
    site.plug(0, "OTHER1");
    EXPECT_EQ(listed(site, 0).serial, "OTHER1");
    EXPECT_EQ(site.serial(0), "OTHER1");
    // The second plug names no serial number, so "OTHER1" must come from what the site kept, not
    // from the default "SIM0000".
    site.unplug(0);
    site.plug(0);
    EXPECT_EQ(listed(site, 0).serial, "OTHER1");
}

TEST(Site, AHungUpTcuGetsItsEntryRenewed) {
    sim::Site site;
    site.add();
    // Hangs up on the TCU directly, bypassing the site, so the tree is not updated. The TCU still
    // counts as not plugged, which lets plug() give it a new port and entry.
    site.tcu(0).hangUp();
    EXPECT_TRUE(fs::exists(entry(site, 0))) << "a hang-up alone leaves the entry";
    EXPECT_FALSE(site.plugged(0));
    site.plug(0);
    EXPECT_TRUE(site.plugged(0));
    EXPECT_EQ(listed(site, 0).devName, site.tcu(0).portName());
    EXPECT_EQ(address(site.tcu(0).portName()).size(), 2u);
}

TEST(Site, ManyRoundsLeaveOnePortEach) {
    sim::Site site;
    site.add();
    site.add();
    for (int round = 0; round < 10; ++round) {
        // Even rounds take TCU 0 and odd ones TCU 1, five rounds each.
        site.unplug(round % 2);
        site.plug(round % 2);
    }
    for (int n : {0, 1}) EXPECT_EQ(address(site.tcu(n).portName()).size(), 2u) << n;
    // Counts the directory entries: an old one left behind by some round would make more than two.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(site.root()) / "class/tty"), fs::directory_iterator()), 2);
}

TEST(Simulator, PlugInWhilePluggedIsRefused) {
    sim::Simulator tcu;
    // The simulator itself throws here, unlike Site::plug, which leaves a TCU that is plugged in
    // as it is.
    EXPECT_THROW(tcu.plugIn(), std::logic_error);
    tcu.unplug();
    tcu.plugIn();
    EXPECT_FALSE(tcu.unplugged());
}
