// The program table entry as the TCU's "K" menu takes it.
#pragma once

#include <cstdint>
#include <string>

namespace jobs::program {

// (group - 1) in upper-case hexadecimal, at least one digit, ";", the load in
// watts in upper-case hexadecimal, at least four digits: group 3 with 250 W
// gives "2;00FA". The group is at least 1 and the load not negative.
std::string programText(std::int64_t group, std::int64_t watt);

}  // namespace jobs::program
