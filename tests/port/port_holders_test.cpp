// Who else has a serial port open, as /proc shows it: one walk names the
// programs on every port asked about, the port a program has locked names
// that program, and a walk that is told to stop ends at once.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "port/PortHolders.h"
#include "tests/port/Pty.h"
#include "tests/support/PortHolder.h"

namespace {

using porttest::Pty;

std::string processText(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return "process " + std::to_string(pid) + " (" + name + ")";
}

TEST(PortHolders, OneWalkNamesTheProgramsOnEachPort) {
    Pty shared, twice, alone;
    testsupport::UnlockedHolder a(shared.slaveName());
    testsupport::UnlockedHolder b(twice.slaveName());
    testsupport::UnlockedHolder c(twice.slaveName());
    // This process holds every master side, and is never named.
    const std::map<std::string, std::string> found =
        RS232::sharedPorts({shared.slaveName(), twice.slaveName(), alone.slaveName(), "/dev/no-such-port"});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.at(shared.slaveName()), processText(a.pid()));
    const std::string both = found.at(twice.slaveName());
    EXPECT_TRUE(both == processText(b.pid()) + ", " + processText(c.pid()) ||
                both == processText(c.pid()) + ", " + processText(b.pid()))
        << both;
}

TEST(PortHolders, AStoppedWalkEndsWithoutNames) {
    Pty shared;
    testsupport::UnlockedHolder a(shared.slaveName());
    EXPECT_TRUE(RS232::sharedPorts({shared.slaveName()}, [] { return true; }).empty());
}

TEST(PortHolders, TheProgramThatLockedAPortIsItsHolder) {
    Pty locked, open, alone;
    testsupport::PortHolder locker(locked.slaveName());
    testsupport::UnlockedHolder opener(open.slaveName());
    EXPECT_EQ(RS232::portHolders(locked.slaveName()), processText(locker.pid()));
    EXPECT_EQ(RS232::portHolders(open.slaveName()), processText(opener.pid()));
    EXPECT_EQ(RS232::portHolders(alone.slaveName()), "");
    EXPECT_EQ(RS232::portHolders("/dev/no-such-port"), "");
}

}  // namespace
