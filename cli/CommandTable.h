// varno's command line as data: the global options and the tree of
// subcommands, each with its help, arguments, own options and action. The
// parser, the help texts and the shell completion all read this table, so a
// new command is one entry in CommandTable.cpp.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Options.h"

namespace cli {

// What the shell may complete a value with.
enum class Completion { None, Words, Files };

// A positional argument of a command, such as GROUP.
struct Argument {
    Argument(std::string name, std::string help, bool optional = false)
        : name(std::move(name)), help(std::move(help)), optional(optional) {}

    std::string name;                 // upper case, as the help shows it
    std::string help;
    bool optional = false;            // only the last arguments may be optional
    Completion completion = Completion::None;
    std::vector<std::string> words;   // the values to offer with Completion::Words
};

// The values a command line gave one command: its arguments by name, its
// options by their long name ("--output"), its flags.
class Invocation {
public:
    // The argument's or option's value; fallback when it was not given.
    std::string value(const std::string& name, const std::string& fallback = std::string()) const;
    bool has(const std::string& name) const { return values_.count(name) > 0; }
    bool flag(const std::string& name) const { return flags_.count(name) > 0; }

    void set(const std::string& name, std::string value) { values_[name] = std::move(value); }
    void raise(const std::string& name) { flags_.insert(name); }

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
};

// An option: "-o, --output" with a value FILE, or a flag when value is
// empty. A global option has apply, which converts its value into the
// global options (throwing UsageError in words); a command's own option
// lands in its Invocation.
struct Option {
    Option(std::vector<std::string> names, std::string value, std::string help, std::string needs = {})
        : names(std::move(names)), value(std::move(value)), help(std::move(help)), needs(std::move(needs)) {}

    std::vector<std::string> names;   // short first: {"-o", "--output"}
    std::string value;                // empty: a flag
    std::string help;
    std::string needs;                // what a missing value should be, in words: "a channel number"
    Completion completion = Completion::None;
    std::function<void(GlobalOptions&, const std::string&)> apply;
};

struct Command {
    Command(std::string name, std::string help) : name(std::move(name)), help(std::move(help)) {}

    std::string name;
    std::string help;
    std::vector<Argument> arguments;
    std::vector<Option> options;
    std::vector<Command> commands;    // subcommands; then no arguments and no action
    std::string fallback;             // the subcommand run when none is named ("get")
    // Checks the arguments and returns the work to do; may adjust the global
    // options (raw's "ch").
    std::function<Plan(const Invocation&, GlobalOptions&)> action;
};

// The root: varno itself, its subcommands below it.
const Command& commandTree();
// The options every command takes, -h and -V among them.
const std::vector<Option>& globalOptions();

// Finds a subcommand of parent by name; null when there is none.
const Command* findCommand(const Command& parent, const std::string& name);

}  // namespace cli
