// Test-only environment settings of the driver (not part of its user interface).
#pragma once

#include <string>
#include <vector>

namespace common {

// VARNO_TIMEOUT_DIVISOR: an integer 1 to 100 that divides every channel-timer
// interval, the ACK wait and the link's settle pauses around opening and
// closing a port, so tests run the real dialogue at a fraction of its time. Read once; anything else gives 1. When the variable is set, one
// line on standard error says what is in force.
int timeoutDivisor();

// VARNO_SYSFS_ROOT when set and not empty, else the system's device root
// ("/sys" on Linux).
std::string sysfsRoot();

// VARNO_TEST_PORTS: a comma-separated list of port names that the Windows
// port listing reports as CP210x bridges instead of asking the system, for
// tests on machines (wine) whose device set cannot show such a port. Empty
// when the variable is not set.
std::vector<std::string> testPorts();

}  // namespace common
