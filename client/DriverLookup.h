// Which executable a driver name means, by VarnoPad's rule: a name with a
// directory part is used as given; a bare name is looked for beside the
// running program first, then on the search path.
#pragma once

#include <string>

namespace client {

// The driver's program name.
inline constexpr const char* kDriverName = "VarnoTCU";

// programDir: the folder of the running program; searchPath: a PATH value
// (colon-separated, an empty entry meaning the current folder; on Windows
// semicolon-separated, either slash a directory part, and a name without
// an extension looked for with ".exe"). Returns the name unchanged when
// nothing is found, so the start fails with the system's reason.
std::string resolveDriverProgram(const std::string& name, const std::string& programDir, const std::string& searchPath);

// resolveDriverProgram for the running program: beside its own executable,
// then on its PATH.
std::string findDriverProgram(const std::string& name = kDriverName);

}  // namespace client
