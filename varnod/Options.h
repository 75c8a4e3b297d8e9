// varnod's command line: where its socket is, which driver it runs, and the
// options it passes on to the driver.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace varnod {

struct Options {
    std::string socket;  // empty: the default (or the socket systemd passes)
    bool system = false;  // the system service's socket, group and mode
    std::string driver;  // empty: VarnoTCU found as the other programs find it
    std::vector<std::string> driverArgs;  // after "--"
};

// Options to run with, or the exit code with the text printed (--help,
// --version: 0; a usage error: 2).
struct ParsedCommandLine {
    std::optional<Options> options;
    int exitCode = 0;
};
ParsedCommandLine parseCommandLine(int argc, char** argv);

// Where the socket goes without --socket; throws std::runtime_error when
// there is no default (XDG_RUNTIME_DIR unset).
std::string defaultSocket(const Options& options);

}  // namespace varnod
