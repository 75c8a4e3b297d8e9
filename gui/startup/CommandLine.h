// VarnoPad's command line: -c <configuration name>, -h and --version.
#pragma once

#include <QString>

namespace gui {

struct CommandLine {
    QString configName;   // from the last -c; empty when none
    bool help = false;    // -h was reached: usage written, exit 0
    bool version = false; // --version was given: version written, exit 0
};

// Parses with the shared option parser ("c:h"); --version among the
// options wins over everything else. Unrecognised options and a
// missing argument get the parser's complaint and the usage text once;
// parsing goes on. Parsing starts at argv[1] even if an earlier parse ran in
// this process.
CommandLine parseCommandLine(int argc, char* argv[]);

void writeUsage(const char* programName);

}  // namespace gui
