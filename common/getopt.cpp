#include "common/getopt.h"

#include <cstdio>
#include <cstring>

namespace common {

int optind = 1;
int opterr = 1;
int optopt = 0;
int optreset = 0;
char* optarg = nullptr;

namespace {

char kEmpty[] = "";
// Where in the current argv element the next option character lies; the
// empty string means the next call takes the next element.
char* place = kEmpty;

// Diagnostics go to standard error: the driver's standard output carries
// only protocol messages.
void diagnose(const char* format, int option) {
    std::fprintf(stderr, format, option);
    std::fflush(stderr);
}

}  // namespace

int getopt(int argc, char* const argv[], const char* optstring) {
    if (optreset || *place == '\0') {
        optreset = 0;
        if (optind >= argc || argv[optind][0] != '-') {
            place = kEmpty;
            return -1;
        }
        place = argv[optind];
        if (place[1] != '\0') {
            ++place;
            if (*place == '-') {  // "--" ends the options
                ++optind;
                place = kEmpty;
                return -1;
            }
        }
        // A lone "-" leaves place at its dash, which is then examined below.
    }

    optopt = static_cast<signed char>(*place++);
    const char* option = optopt == ':' ? nullptr : std::strchr(optstring, optopt);
    if (option == nullptr) {
        if (optopt == '-') return -1;
        if (*place == '\0') ++optind;
        if (opterr && *optstring != ':') diagnose("illegal option -- %c\n", optopt);
        return '?';
    }

    if (option[1] != ':') {
        optarg = nullptr;
        if (*place == '\0') ++optind;
        return optopt;
    }

    if (*place != '\0') {
        optarg = place;  // -cname
    } else if (++optind >= argc) {
        place = kEmpty;
        if (*optstring == ':') return ':';
        if (opterr) diagnose("option requires an argument -- %c\n", optopt);
        return '?';
    } else {
        optarg = argv[optind];  // -c name
    }
    place = kEmpty;
    ++optind;
    return optopt;
}

}  // namespace common
