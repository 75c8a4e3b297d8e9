#include "common/VersionOption.h"

#include <cstdio>
#include <cstring>

#include "common/Version.h"

namespace common {

const char* const kVersionUsage = "--version ................ Print the version and exit";

const char* versionText() { return VARNO_VERSION; }

namespace {

// Whether option character c takes an argument in optstring.
bool takesArgument(char c, const char* optstring) {
    if (c == ':') return false;
    const char* at = std::strchr(optstring, c);
    return at != nullptr && at[1] == ':';
}

}  // namespace

bool versionRequested(int argc, char* const argv[], const char* optstring) {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const char* element = argv[i];
        if (std::strcmp(element, "--version") == 0) return true;
        if (element[0] != '-' || element[1] == '\0' || element[1] == '-') return false;
        // A cluster of option letters; the first one that takes an argument
        // uses the rest of the element, or the next element when none is left.
        for (const char* c = element + 1; *c != '\0'; ++c) {
            if (takesArgument(*c, optstring)) {
                if (c[1] == '\0') ++i;
                break;
            }
        }
    }
    return false;
}

void printVersion(const char* programName) {
    std::printf("%s %s\n", programName, VARNO_VERSION);
    std::fflush(stdout);
}

}  // namespace common
