// The program table commands setPC, PCclear and PCdownload (registered by
// addProgramCommands, Commands.h).
#pragma once

#include <string>

#include "json/jsonx.h"

namespace jobs::program {

// setPC: "data" {"grNo": at least 1, "watt": not negative}; the entry text.
std::string entryText(const jsonx::json& command);

}  // namespace jobs::program
