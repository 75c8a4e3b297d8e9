#include "common/Env.h"

#include <cstdlib>
#include <iostream>

namespace common {

namespace {

int readDivisor() {
    const char* text = std::getenv("VARNO_TIMEOUT_DIVISOR");
    if (text == nullptr)
        return 1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 1 || value > 100) {
        std::cerr << "VARNO_TIMEOUT_DIVISOR \"" << text << "\" is not an integer 1 to 100; using 1" << std::endl;
        return 1;
    }
    std::cerr << "VARNO_TIMEOUT_DIVISOR: time-outs divided by " << value << std::endl;
    return static_cast<int>(value);
}

}  // namespace

int timeoutDivisor() {
    static const int divisor = readDivisor();
    return divisor;
}

std::string sysfsRoot() {
    const char* root = std::getenv("VARNO_SYSFS_ROOT");
    if (root == nullptr || *root == '\0')
        return "/sys";
    return root;
}

}  // namespace common
