// The --version option that every program understands. It is looked for in
// argv before the classic option parser runs, because that parser reads any
// element beginning with "--" as the end of the options.
#pragma once

namespace common {

// The project version of this build, e.g. "1.1.3".
const char* versionText();

// The line the programs' usage texts list the option with, without the
// leading indentation each program uses.
extern const char* const kVersionUsage;

// True when an element that the option parser would read as an option is
// exactly "--version". optstring is the one the program gives the parser,
// so an option's argument ("-c --version") is not taken for it. Scanning
// stops where the parser stops: at "--", a lone "-" or the first operand.
bool versionRequested(int argc, char* const argv[], const char* optstring);

// Writes "<programName> <version>" and a newline to standard output.
void printVersion(const char* programName);

}  // namespace common
