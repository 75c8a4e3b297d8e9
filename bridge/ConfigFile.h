// The bridge's configuration file, as a service unit gives it: one
// "name = value" a line, the names those of the long options without "--".
#pragma once

#include <string>
#include <vector>

namespace bridge {

struct ConfigEntry {
    std::string name;
    std::string value;
    int line = 0;
};

// Reads path: blank lines and lines whose first non-blank character is '#'
// are skipped; around the name and the value white space is dropped, and a
// value wholly in double quotes loses them. Throws std::runtime_error
// "PATH:LINE: what is wrong" for a line without '=', an empty name, a name
// given twice, or a file that cannot be read or is larger than 64 KiB.
std::vector<ConfigEntry> readConfigFile(const std::string& path);

}  // namespace bridge
