/*
 * Ties the harness's driver child to the built VarnoTCU and, at destruction, turns a sanitizer
 * report into a test failure.
 */
#include "tests/support/DriverProcess.h"

#include <gtest/gtest.h>

namespace testsupport {

std::string driverPath() {
    return std::string(VARNO_BIN_DIR) + "/VarnoTCU";
}

std::string simulatorPath() {
    return std::string(VARNO_BIN_DIR) + "/VarnoSim";
}

DriverProcess::DriverProcess(std::map<std::string, std::string> env, std::vector<std::string> args)
    : harness::DriverProcess(driverPath(), env, args) {}

DriverProcess::~DriverProcess() {
    // Must come before the search: LeakSanitizer, for one, reports only as the process exits.
    finish();
    const std::string err = stderrText();
    for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                               "runtime error: "}) {
        if (err.find(marker) != std::string::npos) {
            ADD_FAILURE() << "VarnoTCU reported \"" << marker << "\"; its standard error:\n" << err;
            // One failure is enough, since it already quotes the whole text.
            break;
        }
    }
}

}  // namespace testsupport
