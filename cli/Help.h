// The help texts of varno, made from the command table: the usage of the
// whole program and of each command.
#pragma once

#include <string>
#include <vector>

#include "cli/CommandTable.h"

namespace cli {

// "varno [OPTIONS] fixed set GROUP PERCENT" for the command at path.
std::string synopsis(const std::vector<std::string>& path, const Command& command);

// The whole help of the command at path (the root for an empty path).
std::string helpText(const std::vector<std::string>& path, const Command& command);

}  // namespace cli
