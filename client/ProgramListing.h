// The TCU's program table as PCdownload lists it: each line read as a group
// and its load in watts, for every host that shows the table.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace client {

struct ProgramLine {
    int group = 0;  // 1-based luminaire group
    long watts = 0;
};

// A listing line: "GG WATTS" in decimal, or the "G;WWWW" form that setPC
// writes (group - 1 and watts in hexadecimal). Nothing for another line.
std::optional<ProgramLine> parseProgramLine(const std::string& line);

}  // namespace client
