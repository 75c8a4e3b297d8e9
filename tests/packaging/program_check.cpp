// Checks an installed program against what ships with it, one check per
// ctest test:
//   program_check man <program> <page> [COMMAND ...]
//       the page has the sections a man page has, and its OPTIONS are exactly
//       those the program's -h lists together with those of each COMMAND's
//       --help (a COMMAND of several words, such as "scenery download", is
//       one argument)
//   program_check version <program> <name> <version>
//       --version prints "<name> <version>" on standard output and exits 0
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ManPage.h"
#include "ConsoleProgram.h"
#include "harness/WatchedProgram.h"

namespace {

// Each program answers -h and --version at once; a hung one is killed then.
constexpr std::chrono::seconds kBound{20};

// The words come out in the set's sorted order, so the same difference gives the same message on
// each run; an empty set reads "(none)".
std::string joined(const std::set<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text.empty() ? "(none)" : text;
}

// The words of a that b lacks. The order of arguments matters: checkManPage calls it both ways
// round to show each side of a mismatch.
std::set<std::string> without(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> rest;
    for (const std::string& w : a)
        if (!b.count(w)) rest.insert(w);
    return rest;
}

// Splits at whitespace only, so "scenery download" gives two arguments; quotes have no special
// meaning here.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Returns the exit status, 0 or 1. Differences in content are counted so that one run reports them
// all, while an unreadable page or a failing help call ends the check at once, since no sound
// comparison could follow.
int checkManPage(const std::string& program, const std::string& pagePath, const std::vector<std::string>& commands) {
    std::ifstream in(pagePath);
    if (!in) {
        std::cerr << "cannot read " << pagePath << "\n";
        return 1;
    }
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int failures = 0;

    const std::vector<std::string> sections = packaging::manSections(page);
    // Where the search for the next wanted section starts. It moves past each one found, which
    // enforces the order: with A, B, C wanted and A, C, B on the page, B is found at 2, so C is
    // sought from 3 and reported. A section not found leaves it in place, so the later ones are
    // still looked for.
    std::size_t at = 0;
    for (const std::string& wanted : packaging::requiredSections()) {
        std::size_t i = at;
        while (i < sections.size() && sections[i] != wanted) ++i;
        if (i == sections.size()) {
            std::cerr << pagePath << ": no section " << wanted << " (or not in its usual place)\n";
            ++failures;
        } else {
            at = i + 1;
        }
    }

    const std::set<std::string> documented = packaging::manOptions(page);
    const harness::Finished help = harness::runToEnd(packaging::consoleProgram(program, {"-h"}), kBound);
    if (help.code != 0) {
        std::cerr << program << " -h did not exit with 0\n" << help.err;
        return 1;
    }
    // Both streams are read, so it does not matter on which one the program prints its help.
    std::set<std::string> listed = packaging::helpOptions(help.out + help.err);
    // Counted as a failure of its own, because a page without options would otherwise agree with a
    // help text without any.
    if (listed.empty()) {
        std::cerr << program << " -h lists no options:\n" << help.out << help.err;
        ++failures;
    }
    for (const std::string& command : commands) {
        std::vector<std::string> args = words(command);
        args.push_back("--help");
        const harness::Finished commandHelp = harness::runToEnd(packaging::consoleProgram(program, args), kBound);
        // Going on without this command's options would report them as being only in the page.
        if (commandHelp.code != 0) {
            std::cerr << program << " " << command << " --help did not exit with 0\n" << commandHelp.err;
            return 1;
        }
        const std::set<std::string> own = packaging::helpOptions(commandHelp.out + commandHelp.err);
        // A set keeps an option shared by several commands, or by -h and a command, once.
        listed.insert(own.begin(), own.end());
    }
    if (documented != listed) {
        std::cerr << "options of " << program << " -h and of " << pagePath << " differ\n"
                  << "  only in -h:       " << joined(without(listed, documented)) << "\n"
                  << "  only in the page: " << joined(without(documented, listed)) << "\n";
        ++failures;
    } else {
        std::cout << "options agree: " << joined(listed) << "\n";
    }
    return failures == 0 ? 0 : 1;
}

// The output must match exactly, with one newline at the end and nothing on standard error. No
// step returns early, so a single run shows a wrong exit code, wrong text and stray error output
// together.
int checkVersion(const std::string& program, const std::string& name, const std::string& version) {
    const harness::Finished run = harness::runToEnd(packaging::consoleProgram(program, {"--version"}), kBound);
    const std::string expected = name + " " + version + "\n";
    int failures = 0;
    if (run.code != 0) {
        std::cerr << program << " --version: exit "
                  << (run.code >= 0 ? std::to_string(run.code) : std::string("none, killed at the deadline")) << "\n";
        ++failures;
    }
    if (run.out != expected) {
        std::cerr << program << " --version printed [" << run.out << "], expected [" << expected << "]\n";
        ++failures;
    }
    if (!run.err.empty()) {
        std::cerr << program << " --version wrote on standard error: " << run.err << "\n";
        ++failures;
    }
    if (failures == 0) std::cout << run.out;
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // With argc 4 the range from argv + 4 is empty, so a program without commands is checked by
    // its -h alone.
    if (mode == "man" && argc >= 4) return checkManPage(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
    if (mode == "version" && argc == 5) return checkVersion(argv[2], argv[3], argv[4]);
    std::cerr << "Usage: " << argv[0] << " man <program> <page> [COMMAND ...] | version <program> <name> <version>\n";
    // 2 marks a wrong call, apart from the 1 of a failed check.
    return 2;
}
