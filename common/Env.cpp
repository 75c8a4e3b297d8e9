/*
 * Reads the driver's test settings from environment variables, with a default for each. The
 * divisor is kept after its first use, while the other two are read again on each call.
 */
#include "common/Env.h"

#include <cstdlib>
#include <iostream>

#include "common/System.h"

namespace common {

namespace {

int readDivisor() {
    const char* text = std::getenv("VARNO_TIMEOUT_DIVISOR");
    if (text == nullptr)
        return 1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be the number: for "10x" strtol stops at the x, and 1 is used. A number
    // too large for long comes back as its limit and fails the range check.
    if (*text == '\0' || *end != '\0' || value < 1 || value > 100) {
        std::cerr << "VARNO_TIMEOUT_DIVISOR \"" << text << "\" is not an integer 1 to 100; using 1" << std::endl;
        return 1;
    }
    std::cerr << "VARNO_TIMEOUT_DIVISOR: time-outs divided by " << value << std::endl;
    return static_cast<int>(value);
}

}  // namespace

int timeoutDivisor() {
    // The static is initialised once even when threads race here, so the message appears at most
    // once.
    static const int divisor = readDivisor();
    return divisor;
}

std::string sysfsRoot() {
    const char* root = std::getenv("VARNO_SYSFS_ROOT");
    if (root == nullptr || *root == '\0')
        return systemDeviceRoot();
    return root;
}

std::vector<std::string> testPorts() {
    std::vector<std::string> ports;
    const char* text = std::getenv("VARNO_TEST_PORTS");
    if (text == nullptr)
        return ports;
    std::string rest = text;
    std::size_t start = 0;
    // A start equal to the size is still valid for substr and gives an empty name, which is
    // skipped: "COM3,,COM4," yields two ports.
    while (start <= rest.size()) {
        const std::size_t comma = rest.find(',', start);
        const std::string name = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty())
            ports.push_back(name);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return ports;
}

}  // namespace common
