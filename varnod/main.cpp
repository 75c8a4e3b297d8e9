// varnod: one driver per PC, shared by every program on a Unix socket.
#include <csignal>
#include <exception>

#include "client/DriverLookup.h"
#include "client/HubPath.h"
#include "client/Interrupt.h"
#include "varnod/Hub.h"
#include "varnod/Journal.h"
#include "varnod/Listener.h"
#include "varnod/Options.h"

int main(int argc, char** argv) {
    const varnod::ParsedCommandLine parsed = varnod::parseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    const varnod::Options& options = *parsed.options;
    // A client that goes away shows as a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        // SIGTERM (systemd's stop) and SIGINT quit the driver cleanly.
        client::InterruptSignals signals;
        std::optional<varnod::Listener> listener = varnod::Listener::inherited();
        if (!listener) {
            varnod::Listener::Setup setup;
            setup.path = varnod::defaultSocket(options);
            if (options.system) {
                setup.group = client::kSystemHubGroup;
                setup.mode = 0660;
            }
            listener.emplace(varnod::Listener::bind(setup));
        }
        varnod::DriverSetup driver;
        driver.program = options.driver.empty() ? client::findDriverProgram() : options.driver;
        driver.args = options.driverArgs;
        const std::string served = listener->activated() ? "the socket systemd passed" : listener->path();
        varnod::Hub hub(std::move(*listener), driver);
        listener.reset();
        // One line for the journal, and the sign for whoever waits that
        // clients may connect.
        varnod::tell("serving " + served + " with " + driver.program);
        return hub.run(signals.fd());
    } catch (const std::exception& e) {
        varnod::tell(e.what());
        return 1;
    }
}
