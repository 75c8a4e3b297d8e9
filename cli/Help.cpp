/*
 * Builds the usage line and the full help from the command tree. helpText starts with the synopsis
 * and adds a section for arguments, options and subcommands where there are such; each is
 * collected as rows of two texts and laid out by table. An empty path stands for the root, which
 * gets the global options in full and the footer, while other commands just list the names of
 * those options.
 */
#include "cli/Help.h"

namespace cli {

namespace {

// The numbers repeat ExitCode in cli/Failure.h and must change with it.
const char* const kFooter =
    "Exit status: 0 success, 1 the TCU or the driver failed, 2 usage or invalid input, 3 no TCU found.\n"
    "`varno COMMAND --help` describes a command; man varno has examples.\n";

// The test also keeps the unsigned subtraction from wrapping when text is longer than width.
std::string pad(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

std::string optionTag(const Option& o) {
    std::string tag;
    for (const std::string& n : o.names) tag += (tag.empty() ? "" : ", ") + n;
    if (!o.value.empty()) tag += " " + o.value;
    return tag;
}

// The options and arguments after a command's words: "[-o FILE] GROUP [TIME]".
std::string tail(const Command& c) {
    // Each piece brings its own leading space, so callers append the result directly, even when it
    // is empty.
    std::string text;
    for (const Option& o : c.options)
        text += " [" + o.names.front() + (o.value.empty() ? "" : " " + o.value) + "]";
    for (const Argument& a : c.arguments) text += a.optional ? " [" + a.name + "]" : " " + a.name;
    return text;
}

// One line per command that can run below c, "rtc [get]" for a fallback.
void leaves(const Command& c, const std::string& prefix, std::vector<std::pair<std::string, std::string>>& rows) {
    for (const Command& sub : c.commands) {
        const std::string words = prefix.empty() ? sub.name : prefix + " " + sub.name;
        if (sub.commands.empty()) {
            // With prefix "rtc" and fallback "get" the row reads "rtc [get]". At the root the
            // prefix is empty and no brackets are used.
            const std::string shown = sub.name == c.fallback && !prefix.empty() ? prefix + " [" + sub.name + "]" : words;
            rows.emplace_back(shown + tail(sub), sub.help);
        } else {
            // A group gets no row of its own; its words become the prefix of the rows below it.
            leaves(sub, words, rows);
        }
    }
}

std::string table(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::size_t width = 0;
    // If the longest left text has 10 characters, all are padded to 12, so the help texts line up.
    for (const auto& r : rows) width = std::max(width, r.first.size());
    std::string text;
    for (const auto& r : rows) text += "  " + pad(r.first, width + 2) + r.second + "\n";
    return text;
}

}  // namespace

std::string synopsis(const std::vector<std::string>& path, const Command& command) {
    std::string text = "varno [OPTIONS]";
    if (!path.empty()) text += " " + joined(path);
    // A leaf shows its options and arguments, the root "COMMAND [ARGS]", and a group such as rtc
    // just "COMMAND".
    text += command.commands.empty() ? tail(command) : path.empty() ? " COMMAND [ARGS]" : " COMMAND";
    return text;
}

std::string helpText(const std::vector<std::string>& path, const Command& command) {
    std::string text = "Usage: " + synopsis(path, command) + "\n" + command.help + "\n";
    if (!command.arguments.empty()) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const Argument& a : command.arguments) rows.emplace_back(a.name, a.help);
        text += "\nArguments:\n" + table(rows);
    }
    std::vector<std::pair<std::string, std::string>> options;
    for (const Option& o : command.options) options.emplace_back(optionTag(o), o.help);
    // Added to the same rows as the root's own options, so both share one column width.
    if (path.empty())
        for (const Option& o : globalOptions()) options.emplace_back(optionTag(o), o.help);
    if (!options.empty()) text += "\nOptions:\n" + table(options);
    if (!command.commands.empty()) {
        std::vector<std::pair<std::string, std::string>> rows;
        leaves(command, joined(path), rows);
        text += "\nCommands:\n" + table(rows);
    }
    if (path.empty()) {
        text += "\n" + std::string(kFooter);
    } else {
        std::string globals;
        // Names are listed short first, so the last is the long one.
        for (const Option& o : globalOptions()) globals += (globals.empty() ? "" : ", ") + o.names.back();
        text += "\nGlobal options (`varno --help`): " + globals + "\n";
    }
    return text;
}

}  // namespace cli
