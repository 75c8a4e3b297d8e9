// A program started as from a console without a display (standard input
// from /dev/null, no display in its environment), where an installed
// program must answer -h and --version; harness::runToEnd runs it.
#pragma once

#include <string>
#include <vector>

#include "client/ChildProcess.h"

namespace packaging {

client::ChildOptions consoleProgram(const std::string& path, const std::vector<std::string>& args);

}  // namespace packaging
