// varno: every TCU command from the shell. Reads the command line against
// the command table, checks the command's arguments, then runs it against a
// started driver.
#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Failure.h"
#include "cli/Help.h"
#include "cli/Output.h"
#include "cli/Version.h"
#include "common/System.h"

namespace {

// `varno --complete WORD...`: the bash completion's question, answered one
// candidate a line; "@files" asks the shell for file names.
int complete(const std::vector<std::string>& words) {
    const cli::Completions c = cli::completeCommandLine(words);
    std::string text;
    if (c.files) text += "@files\n";
    for (const std::string& w : c.words) text += w + "\n";
    cli::writeOut(text);
    return cli::kSuccess;
}

int run(const std::vector<std::string>& args) {
    if (!args.empty() && args.front() == "--complete") return complete({args.begin() + 1, args.end()});
    cli::CommandLine line;
    cli::Plan plan;
    try {
        line = cli::parseCommandLine(args);
        if (line.version) {
            cli::writeLine(std::string("varno ") + VARNO_VERSION);
            return cli::kSuccess;
        }
        if (line.help) {
            cli::writeOut(cli::helpText(line.path, *line.command));
            return cli::kSuccess;
        }
        plan = line.command->action(line.invocation, line.options);
    } catch (const cli::UsageError& e) {
        cli::complain(e.what());
        return cli::kUsage;
    }
    return cli::runSession(line.options, plan);
}

}  // namespace

int main(int argc, char** argv) {
    // A closed output shows as EPIPE on the write, so that varno quits its
    // driver instead of dying with it holding the port.
    common::ignoreBrokenPipe();
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const cli::OutputClosed&) {
        return cli::kFailed;
    } catch (const std::exception& e) {
        cli::complain(e.what());
        return cli::kFailed;
    }
}
