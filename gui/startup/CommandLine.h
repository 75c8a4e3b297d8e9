// VarnoPad's command line: -c <configuration name>, -h, --version, and
// --hub PATH or --no-hub for the driver it uses.
#pragma once

#include <QString>

namespace gui {

struct CommandLine {
    QString configName;   // from the last -c; empty when none
    bool help = false;    // -h was reached: usage written, exit 0
    bool version = false; // --version was given: version written, exit 0
    QString hub;          // --hub PATH: varnod's socket; empty: varnod's when one runs
    bool noHub = false;   // --no-hub: a driver of its own even when varnod runs
};

// Takes --hub PATH (or --hub=PATH) and --no-hub out first, then parses the
// rest with the shared option parser ("c:h"); --version among the
// options wins over everything else. Unrecognised options and a
// missing argument get the parser's complaint and the usage text once;
// parsing goes on. Parsing starts at argv[1] even if an earlier parse ran in
// this process.
CommandLine parseCommandLine(int argc, char* argv[]);

void writeUsage(const char* programName);

}  // namespace gui
