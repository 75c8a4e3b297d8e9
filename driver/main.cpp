// VarnoTCU: the driver's entry. Parses the command line and runs the main
// loop; everything meant for a human goes to standard error, because
// standard output carries the host protocol.
#include <exception>
#include <iostream>
#include <string>

#include "common/System.h"
#include "common/ErrorLine.h"
#include "common/VersionOption.h"
#include "common/getopt.h"
#include "driver/MainLoop.h"

namespace {

void printUsage(const char* program) {
    common::ErrorLine() << "Usage: " << program << std::endl;
    common::ErrorLine() << "\t-c <Configuration name> .. Use configuration name" << std::endl;
    common::ErrorLine() << "\t-h ....................... Print help (this message)" << std::endl;
    common::ErrorLine() << "\t-k ....................... Keep the TCUs' clocks: read them, never correct them" << std::endl;
    common::ErrorLine() << "\t" << common::kVersionUsage << std::endl;
}

// -c is accepted for compatibility and reads nothing.
constexpr const char* kOptions = "c:hk";

}  // namespace

int main(int argc, char* argv[]) {
    if (common::versionRequested(argc, argv, kOptions)) {
        common::printVersion("VarnoTCU");
        return 0;
    }
    driver::MainLoopSetup setup;
    bool usagePrinted = false;
    int option;
    while ((option = common::getopt(argc, argv, kOptions)) >= 0) {
        if (option == 'c') {
            // The configuration name changes nothing.
        } else if (option == 'k') {
            setup.keepClock = true;
        } else if (option == 'h') {
            if (!usagePrinted)
                printUsage(argv[0]);
            return 0;
        } else if (!usagePrinted) {
            printUsage(argv[0]);
            usagePrinted = true;
        }
    }
    driver::ignoreBrokenPipe();
    common::useBinaryStandardStreams();
    try {
        driver::MainLoop loop(setup);
        return loop.run();
    } catch (const std::exception& e) {
        common::ErrorLine() << "Fatal Error: " << e.what() << std::endl;
        return 1;
    } catch (...) {
        common::ErrorLine() << "Fatal Error: ..." << std::endl;
        return 1;
    }
}
