// VarnoBridge: runs VarnoTCU and publishes its TCUs to an MQTT broker.
#include <fcntl.h>
#include <mosquitto.h>
#include <signal.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <optional>

#include "bridge/Bridge.h"
#include "bridge/Credentials.h"
#include "client/DriverLookup.h"
#include "bridge/Options.h"
#include "common/ErrorLine.h"

namespace {

int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char c = 1;
    const ssize_t n = ::write(stopPipe[1], &c, 1);
    (void)n;
}

// Every library call is made from one thread; the library's global set-up
// brackets the program.
struct MosquittoLibrary {
    MosquittoLibrary() { mosquitto_lib_init(); }
    ~MosquittoLibrary() { mosquitto_lib_cleanup(); }
};

}  // namespace

int main(int argc, char** argv) {
    const bridge::ParsedCommandLine parsed = bridge::parseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    const bridge::Options& options = *parsed.options;

    std::optional<bridge::Credentials> credentials;
    if (!options.credentials.empty()) {
        try {
            credentials.emplace(bridge::readCredentials(options.credentials));
        } catch (const std::exception& e) {
            common::ErrorLine() << "VarnoBridge: " << e.what() << "\n";
            return 2;
        }
    }

    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("VarnoBridge: pipe");
        return 1;
    }
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    // A driver or broker that goes away shows as a failed write, not a signal.
    ::signal(SIGPIPE, SIG_IGN);

    const std::string driver = options.driver.empty() ? client::findDriverProgram() : options.driver;
    MosquittoLibrary library;
    try {
        bridge::Bridge bridgeLoop(options, credentials ? &*credentials : nullptr, driver);
        credentials.reset();
        return bridgeLoop.run(stopPipe[0]);
    } catch (const std::exception& e) {
        common::ErrorLine() << "VarnoBridge: " << e.what() << "\n";
        return 1;
    }
}
