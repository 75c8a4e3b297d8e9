/*
 * Parses the arguments in two passes: the first takes out the hub options and collects the rest in
 * a new argument vector, the second runs the shared getopt over that vector. The version check
 * sits between them, so it sees no hub option and comes before any usage text or complaint.
 */
#include "gui/startup/CommandLine.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/VersionOption.h"
#include "common/getopt.h"

namespace gui {

void writeUsage(const char* programName) {
    std::fprintf(stderr, "Usage: %s\n", programName ? programName : "");
    std::fprintf(stderr, "\t-c <Configuration name> .. Use configuration name\n");
    std::fprintf(stderr, "\t-h ....................... Print help (this message)\n");
    std::fprintf(stderr, "\t--hub <Socket path> ...... Use the varnod serving this socket\n");
    std::fprintf(stderr, "\t--no-hub ................. Start an own driver even when varnod runs\n");
    std::fprintf(stderr, "\t%s\n", common::kVersionUsage);
    std::fflush(stderr);
}

CommandLine parseCommandLine(int argc, char* argv[]) {
    CommandLine result;
    // The long options of the driver's choice, which the shared parser has
    // not; what is left goes to it as it came.
    std::vector<char*> rest;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
        const char* a = argv[i];
        // Index 0 is always kept, because the program name must stay first for the parser and the
        // usage text.
        if (i > 0 && std::strcmp(a, "--no-hub") == 0) {
            // A "--hub" with nothing after it fails this test and is left to the shared parser.
            result.noHub = true;
        } else if (i > 0 && std::strcmp(a, "--hub") == 0 && i + 1 < argc) {
            result.hub = QString::fromLocal8Bit(argv[++i]);
        } else if (i > 0 && std::strncmp(a, "--hub=", 6) == 0) {
            result.hub = QString::fromLocal8Bit(a + 6);
        } else {
            rest.push_back(argv[i]);
        }
    }
    // The vector ends with a null as argv does, and argc leaves it out: {prog, --hub, /s, -h}
    // becomes {prog, -h, null} with argc 2.
    rest.push_back(nullptr);
    argc = static_cast<int>(rest.size()) - 1;
    argv = rest.data();
    if (common::versionRequested(argc, argv, "c:h")) {
        common::printVersion("VarnoPad");
        result.version = true;
        return result;
    }
    bool usageWritten = false;
    // getopt keeps its position in globals, so both are reset before each parse.
    common::optind = 1;
    common::optreset = 1;
    for (;;) {
        const int option = common::getopt(argc, argv, "c:h");
        if (option < 0) break;
        if (option == 'c') {
            result.configName = QString::fromLocal8Bit(common::optarg ? common::optarg : "");
        } else if (option == 'h') {
            // Help ends the parse at once, so options after it are not read; usage already written
            // for an earlier error is not repeated.
            if (!usageWritten) writeUsage(argv[0]);
            result.help = true;
            return result;
        } else if (!usageWritten) {
            writeUsage(argv[0]);
            usageWritten = true;
        }
    }
    return result;
}

}  // namespace gui
