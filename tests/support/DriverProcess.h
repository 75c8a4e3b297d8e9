// The driver harness as the tests use it: the VarnoTCU built beside the test
// programs, and a sanitizer report of the child fails the test that ran it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "harness/DriverProcess.h"

namespace testsupport {

// Paths of the built VarnoTCU and VarnoSim (beside the test binaries in bin/).
std::string driverPath();
std::string simulatorPath();

class DriverProcess : public harness::DriverProcess {
public:
    // env entries are added to (or replace) the test's environment.
    explicit DriverProcess(std::map<std::string, std::string> env = {}, std::vector<std::string> args = {});
    // Ends the driver, then fails the running test when its standard error
    // holds a sanitizer report, whether or not the test looked at it.
    ~DriverProcess() override;
};

}  // namespace testsupport
