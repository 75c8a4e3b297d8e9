// Reads what a program's manual page and its -h text say about its options,
// so that the two can be compared.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace packaging {

// The section names of a man page (.SH lines), in order, quotes removed.
std::vector<std::string> manSections(const std::string& page);

// The options the OPTIONS section lists: the tag line of each .TP (and each
// .TQ), with roff escapes such as \- and \fB taken out, gives every word
// that starts with - or --, as in "\fB\-c\fR \fIname\fR" or
// "\fB\-p\fR, \fB\-\-port\fR=\fIPORT\fR".
std::set<std::string> manOptions(const std::string& page);

// The options a usage text lists: each indented line that starts with an
// option gives it and those after a comma ("  -h, --help", "  -h,--help").
std::set<std::string> helpOptions(const std::string& text);

// The pages the SEE ALSO section names, as "name(section)": each
// ".BR name (N)" line, and any "name(N)" in its text.
std::set<std::string> seeAlso(const std::string& page);

// The sections every page must have, in the order man pages have them.
const std::vector<std::string>& requiredSections();

}  // namespace packaging
