// The classic command-line option parser, shared by both programs. State is
// kept in process-wide variables as the classic interface does; they live in
// namespace common so that they do not collide with the C library's parser.
#pragma once

namespace common {

extern int optind;    // index in argv of the next element to scan (starts at 1)
extern int opterr;    // non-zero: print diagnostics on standard error
extern int optopt;    // the option character examined last
extern int optreset;  // non-zero: start a new element on the next call
extern char* optarg;  // the argument of the option returned last, or null

// Returns the next option character of optstring ("c:h": c takes an
// argument), '?' for an unrecognised option or a missing argument (':' for
// the latter when optstring begins with ':'), and -1 when the options end.
// Never permutes argv: parsing stops at the first element that is not an
// option, or after "--".
int getopt(int argc, char* const argv[], const char* optstring);

}  // namespace common
