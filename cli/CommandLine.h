// varno's command line read against the command table: which command, its
// values and the global options; and the words the shell may complete. A
// line that does not fit throws UsageError saying, in words, what to give.
#pragma once

#include <string>
#include <vector>

#include "cli/CommandTable.h"

namespace cli {

struct CommandLine {
    GlobalOptions options;
    const Command* command = nullptr;  // the command named (the root for none, with help)
    std::vector<std::string> path;     // its words: {"scenery", "download"}
    Invocation invocation;
    bool help = false;                 // -h or --help: print the command's help
    bool version = false;              // -V or --version
};

// args without the program's name. Global options may stand anywhere, a
// command's own options after its name; "--" ends the options.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The candidate nearest to word when it is near enough to be a slip of the
// keyboard ("scenry" for "scenery"); empty otherwise.
std::string nearestWord(const std::string& word, const std::vector<std::string>& candidates);

// What the shell may offer for the last of words (the word being typed,
// possibly empty), the earlier ones being the line after "varno".
struct Completions {
    std::vector<std::string> words;  // already matched against the typed prefix
    bool files = false;              // a file name is wanted
};
Completions completeCommandLine(const std::vector<std::string>& words);

}  // namespace cli
