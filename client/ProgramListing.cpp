/*
 * Recognises a table line by one of two patterns, which cannot both match because only the second
 * has a semicolon.
 */
#include "client/ProgramListing.h"

#include <regex>

namespace client {

std::optional<ProgramLine> parseProgramLine(const std::string& line) {
    static const std::regex decimal(R"(^\s*(\d{1,5})\s+(\d{1,9})\s*$)");
    static const std::regex hex(R"(^\s*([0-9A-Fa-f]{1,4});([0-9A-Fa-f]{1,8})\s*$)");
    std::smatch m;
    if (std::regex_match(line, m, decimal)) return ProgramLine{static_cast<int>(std::stol(m.str(1))), std::stol(m.str(2))};
    // "9;64" gives group 10 and 100 watts: the group is stored from 0, the watts are 0x64.
    if (std::regex_match(line, m, hex))
        return ProgramLine{static_cast<int>(std::stol(m.str(1), nullptr, 16) + 1), std::stol(m.str(2), nullptr, 16)};
    return std::nullopt;
}

}  // namespace client
