/*
 * Holds the table that the parser, the completion and the help read: a tree of commands with their
 * arguments and options, and the list of global options. buildTree gives each command that can run
 * an action, which takes the values from an Invocation and returns a Plan. buildGlobals gives most
 * global options an apply, which writes to GlobalOptions while the line is still being read. Both
 * are built once, on first use, and stay unchanged, so pointers into them remain valid. The names
 * passed to Invocation in an action must match those declared beside it, as nothing else ties them
 * together.
 */
#include "cli/CommandTable.h"

#include "cli/Arguments.h"
#include "cli/Failure.h"

namespace cli {

namespace {

using Words = std::vector<std::string>;

Argument argument(std::string name, std::string help) { return {std::move(name), std::move(help)}; }

// The third member makes the argument optional, so the parser does not count it as missing.
// Without words the completion is left as it is by default.
Argument optionalArgument(std::string name, std::string help, Words words = {}) {
    Argument a{std::move(name), std::move(help), true};
    if (!words.empty()) {
        a.completion = Completion::Words;
        a.words = std::move(words);
    }
    return a;
}

// The words serve the completion only. The parser does not compare a value with them, so PERCENT
// can list just "off" and still take numbers.
Argument wordArgument(std::string name, std::string help, Words words) {
    Argument a{std::move(name), std::move(help)};
    a.completion = Completion::Words;
    a.words = std::move(words);
    return a;
}

Argument fileArgument(std::string name, std::string help) {
    Argument a{std::move(name), std::move(help)};
    a.completion = Completion::Files;
    return a;
}

// The empty second member is what makes it a flag: the parser then takes no value and leaves the
// next word alone.
Option flag(Words names, std::string help) { return {std::move(names), {}, std::move(help)}; }

// The last text completes the parser's sentence, as in "--output needs a file name".
Option fileOption(Words names, std::string help) {
    Option o{std::move(names), "FILE", std::move(help), "a file name"};
    o.completion = Completion::Files;
    return o;
}

// A command whose work needs nothing from the command line.
Command simple(std::string name, std::string help, Plan (*plan)()) {
    // Aggregate initialisation sets the name and the help; the other members keep their defaults.
    Command c{std::move(name), std::move(help)};
    // Captures the function pointer by value, since the action is called long after simple has
    // returned.
    c.action = [plan](const Invocation&, GlobalOptions&) { return plan(); };
    return c;
}

// The TCU chosen one way only.
void choose(GlobalOptions& g, TcuChoice::By by, const std::string& option) {
    // By::Only stands for no choice yet. Repeating one option is allowed and the later value wins,
    // so "--ch 1 --ch 2" chooses 2, while "--ch 1 --serial X" throws. Callers must call this
    // before they store their value: --serial and --port share tcu.text, and the message would
    // otherwise show the new text for the earlier option.
    if (g.tcu.by != TcuChoice::By::Only && g.tcu.by != by)
        throw UsageError(g.tcu.spelled() + " and " + option + " both choose the TCU; give one of --ch, --tcu, --serial, --port");
    g.tcu.by = by;
}

std::vector<Command> buildTree() {
    std::vector<Command> top;
    top.push_back(simple("ports", "list the TCUs: channel, port, USB serial, address, mode, clock and state", portsPlan));
    top.push_back(simple("ip", "print the TCU's network address", ipPlan));
    top.push_back(simple("mac", "print the TCU's radio address", macPlan));
    top.push_back(simple("mode", "print the TCU's mode (R or D)", modePlan));

    {
        Command rtc{"rtc", "read (default) or set the TCU's clock"};
        // Must be the name of one of the subcommands pushed below, because the parser looks it up
        // by name; a name not found is treated as no fallback.
        rtc.fallback = "get";
        rtc.commands.push_back(simple("get", "print the TCU's clock and its difference to this PC", rtcGetPlan));
        Command set{"set", "set the TCU's clock to this PC's time or to TIME"};
        set.arguments = {optionalArgument("TIME", "now (default) or a local time YYYY-MM-DDTHH:MM:SS", {"now"})};
        // Supplies the "now" that the help promises: a TIME left out is not in the invocation, so
        // the fallback is passed on.
        set.action = [](const Invocation& i, GlobalOptions&) { return rtcSetPlan(i.value("TIME", "now")); };
        rtc.commands.push_back(std::move(set));
        top.push_back(std::move(rtc));
    }

    top.push_back(simple("restart", "restart the TCU through its menu", restartPlan));
    top.push_back(simple("reboot", "force a restart of the TCU (also one that did not come up)", rebootPlan));

    {
        Command cs{"cs", "read (default) or set the control setting"};
        cs.fallback = "get";
        cs.commands.push_back(simple("get", "print the control setting", csGetPlan));
        Command set{"set", "set the control setting"};
        // One argument is one word of the shell, so a text with spaces has to be quoted; otherwise
        // its second word is refused as surplus.
        set.arguments = {argument("TEXT", "the control setting")};
        set.action = [](const Invocation& i, GlobalOptions&) { return csSetPlan(i.value("TEXT")); };
        cs.commands.push_back(std::move(set));
        top.push_back(std::move(cs));
    }

    {
        Command fixed{"fixed", "read (default) or set the fixed brightness of the 16 groups"};
        fixed.fallback = "get";
        fixed.commands.push_back(simple("get", "print the fixed value of every group in percent", fixedGetPlan));
        Command set{"set", "fix a group at a brightness, or release it with off"};
        // The ranges here are help text. The action hands both words to fixedSetPlan as they were
        // typed.
        set.arguments = {argument("GROUP", "group 1-16"), wordArgument("PERCENT", "0-100, or off", {"off"})};
        set.action = [](const Invocation& i, GlobalOptions&) { return fixedSetPlan(i.value("GROUP"), i.value("PERCENT")); };
        fixed.commands.push_back(std::move(set));
        top.push_back(std::move(fixed));
    }

    {
        Command maxbr{"maxbr", "read (default) or set the maximum brightness"};
        maxbr.fallback = "get";
        maxbr.commands.push_back(simple("get", "print the maximum brightness in percent", maxbrGetPlan));
        Command set{"set", "set the maximum brightness"};
        set.arguments = {argument("PERCENT", "0-100")};
        set.action = [](const Invocation& i, GlobalOptions&) { return maxbrSetPlan(i.value("PERCENT")); };
        maxbr.commands.push_back(std::move(set));
        top.push_back(std::move(maxbr));
    }

    {
        Command br{"br", "set the brightness of one luminaire"};
        br.arguments = {argument("ADDRESS", "the luminaire's address a.b.c.d"), argument("VALUE", "brightness 0-255")};
        br.action = [](const Invocation& i, GlobalOptions&) { return brPlan(i.value("ADDRESS"), i.value("VALUE")); };
        top.push_back(std::move(br));
    }

    {
        Command debug{"debug", "switch the TCU's debug output on or off"};
        // Both accepted words are listed so that the shell can complete them; what to do with
        // another word is left to debugPlan.
        debug.arguments = {wordArgument("STATE", "on or off", {"on", "off"})};
        debug.action = [](const Invocation& i, GlobalOptions&) { return debugPlan(i.value("STATE")); };
        top.push_back(std::move(debug));
    }

    {
        Command program{"program", "read (default), add to or clear the program table"};
        // The reading subcommand is called download here, not get, so the fallback has to differ
        // from that of rtc, cs, fixed and maxbr.
        program.fallback = "download";
        program.commands.push_back(simple("download", "print the program table as group and watts", programDownloadPlan));
        Command set{"set", "assign a load to a group"};
        set.arguments = {argument("GROUP", "group 1-16"), argument("WATTS", "load 0-65535 W")};
        set.action = [](const Invocation& i, GlobalOptions&) { return programSetPlan(i.value("GROUP"), i.value("WATTS")); };
        program.commands.push_back(std::move(set));
        program.commands.push_back(simple("clear", "clear the program table", programClearPlan));
        top.push_back(std::move(program));
    }

    {
        // Has no fallback, unlike the other commands with subcommands: "varno scenery" alone is
        // told that it needs "download or upload".
        Command scenery{"scenery", "copy the scenery table from or to a file"};
        Command download{"download", "read the scenery (CSV on standard output, or to FILE)"};
        download.options = {fileOption({"-o", "--output"}, "write it to FILE (.csv or .json)")};
        // The value is asked for by the long name even when -o was typed, because the parser files
        // it under the last name in the list; asking for "-o" would find nothing.
        download.action = [](const Invocation& i, GlobalOptions&) { return sceneryDownloadPlan(i.value("--output")); };
        scenery.commands.push_back(std::move(download));
        Command upload{"upload", "send the scenery of FILE, every row checked first"};
        // A file argument, so the shell is told to offer file names at this place.
        upload.arguments = {fileArgument("FILE", "a .csv or .json scenery file")};
        upload.action = [](const Invocation& i, GlobalOptions&) { return sceneryUploadPlan(i.value("FILE")); };
        scenery.commands.push_back(std::move(upload));
        top.push_back(std::move(scenery));
    }

    {
        Command raw{"raw", "send any command object; \"ch\" and \"id\" are filled in"};
        raw.arguments = {argument("JSON", "the command, e.g. '{\"cmd\":\"getMaxBr\"}'")};
        // Also passes on the global options. Actions do not run while the line is read, so options
        // that stand after the JSON are already in g.
        raw.action = [](const Invocation& i, GlobalOptions& g) { return rawPlan(i.value("JSON"), g); };
        top.push_back(std::move(raw));
    }

    {
        Command monitor{"monitor", "show the driver's monitor lines until Ctrl-C or until the reader goes"};
        // The order of the options here is also the order in which the completion offers them.
        monitor.options = {flag({"--timestamps"}, "start each line with its wall-clock time (ISO 8601, milliseconds)"),
                           flag({"--decode"}, "add the decoded radio frames"),
                           fileOption({"-o", "--output"}, "append the lines to FILE as well")};
        monitor.action = [](const Invocation& i, GlobalOptions&) {
            // Flags are raised in the invocation without a value, so they are asked for with flag;
            // --output carries a value and is asked for with value.
            return monitorPlan(i.flag("--timestamps"), i.flag("--decode"), i.value("--output"));
        };
        top.push_back(std::move(monitor));
    }

    {
        Command units{"units", "list the radio units the TCUs hear: kind, value, signal strength, frames, first and last seen"};
        // The four texts are the names, the placeholder for the value, the help, and the words
        // that follow "needs" when the value is missing.
        Option seconds{{"--seconds"}, "N", "listen N seconds (default 10), then print", "a number of seconds, 1 to 86400"};
        Option quiet{{"--quiet-after"}, "S", "a unit unheard S seconds counts as quiet (default 120)",
                     "a number of seconds, 1 to 86400"};
        units.options = {std::move(seconds),
                         flag({"--since-start"}, "what varnod's clients have heard since varnod started, at once"),
                         std::move(quiet)};
        units.action = [](const Invocation& i, GlobalOptions& g) {
            // The defaults of 10 and 120 seconds stand only in the help texts above. No fallback
            // is given here, so unitsPlan has to deal with an option left out.
            return unitsPlan(i.value("--seconds"), i.flag("--since-start"), i.value("--quiet-after"), g);
        };
        top.push_back(std::move(units));
    }
    return top;
}

std::vector<Option> buildGlobals() {
    std::vector<Option> g;
    Option ch{{"--ch"}, "N", "the TCU on channel N (see `varno ports`)", "a channel number (see `varno ports`)"};
    // Runs as soon as the parser meets the option, so clashes between options are found in the
    // order in which they were typed.
    ch.apply = [](GlobalOptions& o, const std::string& v) {
        choose(o, TcuChoice::By::Channel, "--ch");
        o.tcu.channel = channelArgument(v);
    };
    g.push_back(std::move(ch));
    Option tcu{{"--tcu"}, "ADDRESS", "the TCU with the radio address ADDRESS, as 01-02-03-04",
               "a radio address such as 01-02-03-04 (see `varno ports`)"};
    tcu.apply = [](GlobalOptions& o, const std::string& v) {
        choose(o, TcuChoice::By::Address, "--tcu");
        // The parsed address is what channels are compared with; the text is kept as typed so that
        // messages can repeat it.
        o.tcu.address = radioAddressArgument(v);
        o.tcu.text = v;
    };
    g.push_back(std::move(tcu));
    Option serial{{"--serial"}, "SERIAL", "the TCU on the USB-to-serial bridge with serial number SERIAL",
                  "the USB serial number that `varno ports` shows"};
    serial.apply = [](GlobalOptions& o, const std::string& v) {
        choose(o, TcuChoice::By::Serial, "--serial");
        // The parser makes sure only that a value is present, so "--serial=" or an empty quoted
        // word gets this far and is stopped here.
        if (v.empty()) throw UsageError("--serial needs the USB serial number that `varno ports` shows, not \"\"");
        o.tcu.text = v;
    };
    g.push_back(std::move(serial));
    Option port{{"--port"}, "PATH", "the TCU on the serial port PATH (such as /dev/ttyUSB0 or /dev/varno/tcu-SERIAL)",
                "the path of a serial port, such as /dev/ttyUSB0"};
    // Lets the shell complete device paths for --port.
    port.completion = Completion::Files;
    port.apply = [](GlobalOptions& o, const std::string& v) {
        choose(o, TcuChoice::By::Port, "--port");
        if (v.empty()) throw UsageError("--port needs the path of a serial port, such as /dev/ttyUSB0, not \"\"");
        o.tcu.text = v;
    };
    g.push_back(std::move(port));
    Option json = flag({"--json"}, "print the result as one line of JSON");
    // The second parameter is unused: for a flag the parser passes an empty text.
    json.apply = [](GlobalOptions& o, const std::string&) { o.json = true; };
    g.push_back(std::move(json));
    Option quiet = flag({"-q", "--quiet"}, "no progress and no confirmations of settings");
    quiet.apply = [](GlobalOptions& o, const std::string&) { o.quiet = true; };
    g.push_back(std::move(quiet));
    Option driver{{"--driver"}, "PATH", "the driver program (default: VarnoTCU beside varno, else on the PATH)",
                  "the path of the driver program"};
    driver.completion = Completion::Files;
    driver.apply = [](GlobalOptions& o, const std::string& v) {
        if (v.empty()) throw UsageError("--driver needs the path of the driver program, not \"\"");
        o.driver = v;
    };
    g.push_back(std::move(driver));
    Option hub{{"--hub"}, "PATH", "the varnod socket to use (default: varnod's own when it runs, else a driver of varno's own)",
               "the path of varnod's socket"};
    hub.completion = Completion::Files;
    hub.apply = [](GlobalOptions& o, const std::string& v) {
        // Has to be refused because an empty hub means "not given" to the check in --no-hub; a
        // stored empty path would slip past it.
        if (v.empty()) throw UsageError("--hub needs the path of varnod's socket, not \"\"");
        // Each of the two options checks for the other, so the clash is found whichever comes
        // first on the line.
        if (o.noHub) throw UsageError("--hub and --no-hub ask for two drivers; give one");
        o.hub = v;
    };
    g.push_back(std::move(hub));
    Option noHub = flag({"--no-hub"}, "start a driver of varno's own even when varnod runs");
    noHub.apply = [](GlobalOptions& o, const std::string&) {
        if (!o.hub.empty()) throw UsageError("--hub and --no-hub ask for two drivers; give one");
        o.noHub = true;
    };
    g.push_back(std::move(noHub));
    // Help and version are the parser's own: no apply.
    g.push_back(flag({"-h", "--help"}, "print this help, or a command's with COMMAND --help"));
    // Without the parser's test by name, a flag with no apply would be raised in the invocation
    // like a command's own.
    g.push_back(flag({"-V", "--version"}, "print the version"));
    return g;
}

}  // namespace

// The fallback stands in only for a name that was not stored. A stored empty value is returned as
// it is, so an empty TIME does not turn into "now".
std::string Invocation::value(const std::string& name, const std::string& fallback) const {
    const auto found = values_.find(name);
    return found == values_.end() ? fallback : found->second;
}

const Command& commandTree() {
    // Built on the first call, which C++ guarantees to happen once even with several threads, and
    // kept until the program ends. That lets Walk and CommandLine hold plain pointers to its
    // commands.
    static const Command root = [] {
        // The root's name is not part of a walk's path, so messages that start with the program's
        // name write "varno" themselves.
        Command r{"varno", "Runs one TCU command through the VarnoTCU driver and prints its result."};
        r.commands = buildTree();
        return r;
    }();
    return root;
}

const std::vector<Option>& globalOptions() {
    // A static for the same reason as the tree: optionsAt hands out pointers to these options,
    // which must not move.
    static const std::vector<Option> options = buildGlobals();
    return options;
}

// Matches whole names only, so "scen" does not find scenery. The pointer leads into parent and is
// valid as long as parent lives unchanged; nullptr means no such subcommand, and callers must test
// for it.
const Command* findCommand(const Command& parent, const std::string& name) {
    for (const Command& c : parent.commands)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace cli
