#include "jobs/ProgramText.h"

#include <cstdio>

namespace jobs::program {

std::string programText(std::int64_t group, std::int64_t watt) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%llX;%04llX", static_cast<unsigned long long>(group - 1),
                  static_cast<unsigned long long>(watt));
    return buffer;
}

}  // namespace jobs::program
