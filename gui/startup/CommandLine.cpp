#include "gui/startup/CommandLine.h"

#include <cstdio>

#include "common/VersionOption.h"
#include "common/getopt.h"

namespace gui {

void writeUsage(const char* programName) {
    std::fprintf(stderr, "Usage: %s\n", programName ? programName : "");
    std::fprintf(stderr, "\t-c <Configuration name> .. Use configuration name\n");
    std::fprintf(stderr, "\t-h ....................... Print help (this message)\n");
    std::fprintf(stderr, "\t%s\n", common::kVersionUsage);
    std::fflush(stderr);
}

CommandLine parseCommandLine(int argc, char* argv[]) {
    CommandLine result;
    if (common::versionRequested(argc, argv, "c:h")) {
        common::printVersion("VarnoPad");
        result.version = true;
        return result;
    }
    bool usageWritten = false;
    common::optind = 1;
    common::optreset = 1;
    for (;;) {
        const int option = common::getopt(argc, argv, "c:h");
        if (option < 0) break;
        if (option == 'c') {
            result.configName = QString::fromLocal8Bit(common::optarg ? common::optarg : "");
        } else if (option == 'h') {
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
