/*
 * Turns the command line into options and settles which socket path they mean. The arguments are
 * split at the first "--": CLI11 parses what comes before it, and the rest is copied for the
 * driver unread. The caller gets either options or an exit code with no options.
 */
#include "varnod/Options.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <stdexcept>

#include "client/HubPath.h"
#include "common/VersionOption.h"

namespace varnod {

ParsedCommandLine parseCommandLine(int argc, char** argv) {
    CLI::App app{
        "varnod runs one VarnoTCU for every program of this PC and serves it on a Unix socket: varno,\n"
        "VarnoPad and VarnoBridge connect to it and share the TCUs, each speaking the driver's own\n"
        "protocol. Options after -- go to the driver. See varnod(8).",
        "varnod"};
    Options options;
    app.add_option("--socket", options.socket,
                   "The socket to serve (default: $XDG_RUNTIME_DIR/varno/varnod.sock, or the one systemd passes)")
        ->type_name("PATH");
    app.add_flag("--system", options.system,
                 std::string("Serve the site PC's socket ") + client::kSystemHubPath + " (owner root, group " +
                     client::kSystemHubGroup + ", mode 0660)");
    app.add_option("--driver", options.driver, "The driver program (default: VarnoTCU beside varnod, else on PATH)")
        ->type_name("PATH");
    app.set_version_flag("--version", std::string("varnod ") + common::versionText());
    app.footer("Exit status: 0 after SIGTERM or SIGINT, 1 when the driver cannot be run or ends too often, 2 usage.");

    // Everything after the first "--" belongs to the driver.
    int own = argc;
    // For "varnod --system -- -x 1", own becomes 2 and the driver gets "-x" and "1". Without a
    // "--", own stays argc and the copying loop below has nothing to do.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            own = i;
            break;
        }
    }
    for (int i = own + 1; i < argc; ++i) options.driverArgs.emplace_back(argv[i]);
    try {
        app.parse(own, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help, version or error text and returns 0 for the first two; CLI11's
        // various error codes all become 2.
        const int code = app.exit(e);
        return ParsedCommandLine{std::nullopt, code == 0 ? 0 : 2};
    }
    if (options.system && !options.socket.empty()) {
        std::cerr << "varnod: --system and --socket name two sockets; give one\n";
        return ParsedCommandLine{std::nullopt, 2};
    }
    return ParsedCommandLine{options, 0};
}

std::string defaultSocket(const Options& options) {
    // A path given by name comes first, then the system's, then the user's; an empty user path
    // means there is no default to fall back on.
    if (!options.socket.empty()) return options.socket;
    if (options.system) return client::kSystemHubPath;
    const std::string user = client::userHubPath();
    if (user.empty())
        throw std::runtime_error("XDG_RUNTIME_DIR is not set: name the socket with --socket PATH, or serve the system's with --system");
    return user;
}

}  // namespace varnod
