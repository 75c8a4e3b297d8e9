/*
 * Reads the words of a command line against the command table, once to run them and once to
 * complete them. Both readers move a Walk from the root down to a command and look up options with
 * optionsAt, so they agree on which options stand where. parseCommandLine throws UsageError at the
 * first option or command it does not know, and checks for missing and surplus arguments only
 * after the last word. completeCommandLine never reports a misfit; it offers nothing or skips the
 * word. Neither one runs a command's action.
 */
#include "cli/CommandLine.h"

#include <algorithm>

#include "cli/Failure.h"
#include "cli/Help.h"

namespace cli {

namespace {

// A lone "-" is too short to count and is read as an argument. "--" does count, so callers must
// test for it before they call this.
bool isOptionWord(const std::string& word) {
    // "-5" is a (bad) value, not an option: the argument's check says why.
    return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9');
}

// Help and version are told apart by name, since in the table they look like any flag without an
// apply.
bool isHelp(const Option& o) { return std::find(o.names.begin(), o.names.end(), "--help") != o.names.end(); }
bool isVersion(const Option& o) { return std::find(o.names.begin(), o.names.end(), "--version") != o.names.end(); }

// The options that stand at the command reached by path: those of each
// command on the way (innermost first), then the global ones.
std::vector<const Option*> optionsAt(const std::vector<const Command*>& path) {
    // The order matters because findOption returns the first match: a command's own option wins
    // over a global one with the same name.
    std::vector<const Option*> options;
    for (auto c = path.rbegin(); c != path.rend(); ++c)
        for (const Option& o : (*c)->options) options.push_back(&o);
    for (const Option& o : globalOptions()) options.push_back(&o);
    return options;
}

const Option* findOption(const std::vector<const Option*>& options, const std::string& name) {
    for (const Option* o : options)
        if (std::find(o->names.begin(), o->names.end(), name) != o->names.end()) return o;
    return nullptr;
}

// Relies on the table listing the long name last. {"-o", "--output"} gives "--output", the key
// under which a command's action asks for the value, whichever spelling was typed.
std::string longName(const Option& o) { return o.names.back(); }

std::string spelledPath(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

// Puts last before the final name only: three names a, b, c with " or " give "a, b or c", and a
// single name stands alone.
std::string joinedNames(const std::vector<std::string>& names, const char* last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
    return text;
}

std::vector<std::string> commandNames(const Command& parent) {
    std::vector<std::string> names;
    for (const Command& c : parent.commands) names.push_back(c.name);
    return names;
}

// path holds the commands entered so far, so a slip below rtc is quoted and corrected with its
// prefix: "rtc gte" brings up "rtc get".
[[noreturn]] void unknownCommand(const Command& parent, const std::vector<std::string>& path, const std::string& word) {
    std::string prefix = spelledPath(path);
    if (!prefix.empty()) prefix += " ";
    std::string text = "unknown command \"" + prefix + word + "\"";
    const std::string near = nearestWord(word, commandNames(parent));
    if (!near.empty()) text += "; did you mean \"" + prefix + near + "\"?";
    text += "\n  the commands" + (path.empty() ? std::string() : " of " + spelledPath(path)) + ": " +
            joinedNames(commandNames(parent), ", ");
    text += "\n  `varno " + prefix + "--help` describes them";
    throw UsageError(text);
}

[[noreturn]] void unknownOption(const std::vector<const Option*>& options, const std::vector<std::string>& path,
                                const std::string& name) {
    std::vector<std::string> names;
    for (const Option* o : options) names.insert(names.end(), o->names.begin(), o->names.end());
    std::string text = "unknown option \"" + name + "\"";
    const std::string near = nearestWord(name, names);
    if (!near.empty()) text += "; did you mean \"" + near + "\"?";
    std::string prefix = spelledPath(path);
    if (!prefix.empty()) prefix += " ";
    text += "\n  `varno " + prefix + "--help` lists the options";
    throw UsageError(text);
}

// d[i][j] is the cost of turning the first i letters of a into the first j of b. From "scenry" to
// "scenery" it is 1, for the one inserted letter.
std::size_t editDistance(const std::string& a, const std::string& b) {
    // Optimal string alignment: a swap of two neighbours counts one.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Against an empty prefix each letter costs one removal or one insertion; the loops below
    // build on this first column and row.
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Without this step "gte" for "get" would cost 2 as two replaced letters; as one swap
            // it costs 1 and stays within what nearestWord allows for three letters.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// Walks the words of a line through the table; the parser and the
// completion share it, the completion with errors turned off.
struct Walk {
    // The root is there from the start, so here() always has a command to return. path leaves the
    // root out and is one entry shorter than commands.
    std::vector<const Command*> commands{&commandTree()};
    std::vector<std::string> path;
    std::size_t argumentsTaken = 0;
    bool onlyArguments = false;  // after "--"

    const Command& here() const { return *commands.back(); }
    bool expectsCommand() const { return !here().commands.empty(); }
    // Keeps the address of c, so c must outlive the walk; the commands of the static tree do. The
    // argument count starts again because it belongs to the innermost command.
    void enter(const Command& c) {
        commands.push_back(&c);
        path.push_back(c.name);
        argumentsTaken = 0;
    }
};

}  // namespace

std::string nearestWord(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string& c : candidates) {
        const std::size_t d = editDistance(word, c);
        // The strict comparison keeps the earlier of two equally near candidates, so the order of
        // the table decides a tie.
        if (best.empty() || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    // A slip of one or two keys in a word long enough to tell them apart.
    const std::size_t allowed = std::min<std::size_t>(2, std::max<std::size_t>(1, word.size() / 3));
    // Up to five letters allow one slip, six or more allow two. The distance must also be below
    // the word's length: a one-letter word at distance 1 gets no suggestion, as nothing typed
    // would be left in common.
    return !best.empty() && bestDistance <= allowed && bestDistance < word.size() ? best : std::string();
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    Walk walk;
    std::vector<std::string> extra;  // arguments beyond the command's
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Only the first "--" is dropped; a second one is an ordinary argument.
        if (!walk.onlyArguments && word == "--") {
            walk.onlyArguments = true;
            continue;
        }
        if (!walk.onlyArguments && isOptionWord(word)) {
            std::string name = word, value;
            bool inlineValue = false;
            const std::size_t eq = word.find('=');
            // Only long options are split, at the first "=", so "--port=a=b" has the value "a=b".
            // "-o=x" is looked up whole and ends as an unknown option.
            if (word.rfind("--", 0) == 0 && eq != std::string::npos) {
                name = word.substr(0, eq);
                value = word.substr(eq + 1);
                inlineValue = true;
            }
            // Collected anew for each option because the walk may have gone deeper since. A
            // command's own option typed before the command's name is therefore unknown.
            const std::vector<const Option*> options = optionsAt(walk.commands);
            const Option* option = findOption(options, name);
            if (!option) unknownOption(options, walk.path, name);
            if (option->value.empty()) {
                // Tests inlineValue rather than the text, so "--json=" is refused too, although
                // its value is empty.
                if (inlineValue) throw UsageError(name + " takes no value, not \"" + value + "\"");
                // Only noted here, so the rest of the line is still read: an unknown option after
                // --help still throws.
                if (isHelp(*option)) line.help = true;
                else if (isVersion(*option)) line.version = true;
                else if (option->apply) option->apply(line.options, value);
                else line.invocation.raise(longName(*option));
                continue;
            }
            if (!inlineValue) {
                if (i + 1 >= args.size()) throw UsageError(name + " needs " + option->needs);
                // Takes the next word whatever it looks like, even "--" or another option, and
                // moves i past it so that it is not read twice.
                value = args[++i];
            }
            // Global options carry an apply that writes to line.options. A command's own option
            // has none and is kept in the invocation until the action asks for it.
            if (option->apply) option->apply(line.options, value);
            else line.invocation.set(longName(*option), value);
            continue;
        }
        // A command with subcommands takes no arguments, so the word must name one of them. This
        // holds after "--" as well, which turns off options only.
        if (walk.expectsCommand()) {
            const Command* next = findCommand(walk.here(), word);
            if (!next) unknownCommand(walk.here(), walk.path, word);
            walk.enter(*next);
            continue;
        }
        const std::vector<Argument>& arguments = walk.here().arguments;
        // Surplus words are collected rather than refused at once, so that a --help later on the
        // line can still win.
        if (walk.argumentsTaken < arguments.size()) line.invocation.set(arguments[walk.argumentsTaken++].name, word);
        else extra.push_back(word);
    }

    // Set before the return below, because help needs to know which command it was asked for.
    line.path = walk.path;
    line.command = &walk.here();
    // Help and version come before the checks that follow, so they work on a line without a
    // command or its arguments.
    if (line.help || line.version) return line;

    if (walk.path.empty())
        throw UsageError("a command is needed\n  the commands: " + joinedNames(commandNames(commandTree()), ", ") +
                         "\n  `varno --help` describes them");
    // The line stopped at a command with subcommands: "varno rtc" goes on as "varno rtc get",
    // while "varno scenery" has no fallback and is refused.
    if (walk.expectsCommand()) {
        const Command* fallback = walk.here().fallback.empty() ? nullptr : findCommand(walk.here(), walk.here().fallback);
        if (!fallback)
            throw UsageError(spelledPath(walk.path) + " needs a command: " + joinedNames(commandNames(walk.here()), " or ") +
                             "\n  usage: " + synopsis(walk.path, walk.here()));
        walk.enter(*fallback);
        // Both were taken before the fallback was entered and must be read again, or the checks
        // below would look at the parent.
        line.path = walk.path;
        line.command = &walk.here();
    }
    const std::vector<Argument>& arguments = line.command->arguments;
    std::vector<std::string> missing;
    // Arguments fill from the left, so those from argumentsTaken on were not given. "fixed set 3"
    // has taken one and is told that it needs PERCENT.
    for (std::size_t a = walk.argumentsTaken; a < arguments.size(); ++a)
        if (!arguments[a].optional) missing.push_back(arguments[a].name + " (" + arguments[a].help + ")");
    if (!missing.empty())
        throw UsageError(spelledPath(walk.path) + " needs " + joinedNames(missing, " and ") + "\n  usage: " +
                         synopsis(walk.path, *line.command));
    if (!extra.empty()) {
        std::string text = spelledPath(walk.path) + " takes ";
        text += arguments.empty() ? std::string("no arguments") : "only " + std::to_string(arguments.size()) + " argument" +
                                                                   (arguments.size() == 1 ? "" : "s");
        text += ", not \"" + extra.front() + "\"\n  usage: " + synopsis(walk.path, *line.command);
        throw UsageError(text);
    }
    return line;
}

Completions completeCommandLine(const std::vector<std::string>& words) {
    Completions result;
    if (words.empty()) return result;
    const std::string& typed = words.back();
    Walk walk;
    const Option* wantsValue = nullptr;
    // Stops before the last word, which is still being typed and must not move the walk.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string& word = words[i];
        // The word after an option that wants a value is that value, even if it looks like an
        // option or a command.
        if (wantsValue) {
            wantsValue = nullptr;
            continue;
        }
        if (!walk.onlyArguments && word == "--") {
            walk.onlyArguments = true;
            continue;
        }
        if (!walk.onlyArguments && isOptionWord(word)) {
            // The value is part of the word, so the next word is not one; a short option written
            // with "=" is passed over as well.
            if (word.find('=') != std::string::npos) continue;
            const Option* option = findOption(optionsAt(walk.commands), word);
            if (option && !option->value.empty()) wantsValue = option;
            continue;
        }
        if (walk.expectsCommand()) {
            const Command* next = findCommand(walk.here(), word);
            if (!next) return result;  // nothing sensible follows an unknown command
            walk.enter(*next);
            continue;
        }
        // May run past the command's arguments; the comparison with their number further down then
        // offers nothing.
        ++walk.argumentsTaken;
    }

    auto offer = [&](const std::vector<std::string>& candidates) {
        // An empty typed word is a prefix of every candidate, so all of them are offered.
        for (const std::string& c : candidates)
            if (c.compare(0, typed.size(), typed) == 0) result.words.push_back(c);
    };
    if (wantsValue) {
        // For an option such as --ch neither words nor files are offered, rather than commands
        // that would be taken as its value.
        result.files = wantsValue->completion == Completion::Files;
        return result;
    }
    // A lone "-" is enough to list the options here, although isOptionWord does not count it as
    // one.
    if (!walk.onlyArguments && !typed.empty() && typed[0] == '-') {
        std::vector<std::string> names;
        for (const Option* o : optionsAt(walk.commands)) names.insert(names.end(), o->names.begin(), o->names.end());
        offer(names);
        return result;
    }
    if (walk.expectsCommand()) {
        offer(commandNames(walk.here()));
        return result;
    }
    const std::vector<Argument>& arguments = walk.here().arguments;
    if (walk.argumentsTaken < arguments.size()) {
        const Argument& a = arguments[walk.argumentsTaken];
        if (a.completion == Completion::Words) offer(a.words);
        result.files = a.completion == Completion::Files;
    }
    return result;
}

}  // namespace cli
