// varno: every TCU command from the shell. Parses the command line, checks
// the subcommand's arguments, then runs it against a started driver.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/Commands.h"
#include "cli/Failure.h"
#include "cli/Version.h"

namespace {

const char* const kFooter =
    "Exit status: 0 success, 1 the TCU or the driver failed, 2 usage or invalid input, 3 no TCU found.\n"
    "`varno COMMAND --help` describes a command; man varno has examples.";

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs one TCU command through the VarnoTCU driver and prints its result.", "varno"};
    app.set_version_flag("-V,--version", std::string("varno ") + VARNO_VERSION);
    app.require_subcommand(1);
    app.fallthrough();
    app.footer(kFooter);

    cli::GlobalOptions g;
    int ch = 0;
    CLI::Option* chOption = app.add_option("--ch", ch, "the channel of the TCU (see `varno ports`); needed with several TCUs")
                                ->type_name("N");
    app.add_flag("--json", g.json, "print the result as one line of JSON");
    app.add_flag("-q,--quiet", g.quiet, "no progress and no confirmations of settings");
    app.add_option("--driver", g.driver, "the driver program (default: VarnoTCU beside varno, else on the PATH)")
        ->type_name("PATH");

    auto* ports = app.add_subcommand("ports", "list the channels: number, port, description, ip, mac, mode, state");
    auto* ip = app.add_subcommand("ip", "print the TCU's network address");
    auto* mac = app.add_subcommand("mac", "print the TCU's radio address");
    auto* mode = app.add_subcommand("mode", "print the TCU's mode (R or D)");

    auto* rtc = app.add_subcommand("rtc", "read (default) or set the TCU's clock");
    rtc->require_subcommand(0, 1);
    auto* rtcGet = rtc->add_subcommand("get", "print the TCU's clock and its difference to this PC");
    auto* rtcSet = rtc->add_subcommand("set", "set the TCU's clock to this PC's time or to TIME");
    std::string when = "now";
    rtcSet->add_option("TIME", when, "now (default) or a local time YYYY-MM-DDTHH:MM:SS");

    auto* restart = app.add_subcommand("restart", "restart the TCU through its menu");
    auto* reboot = app.add_subcommand("reboot", "force a restart of the TCU (also one that did not come up)");

    auto* cs = app.add_subcommand("cs", "read (default) or set the control setting");
    cs->require_subcommand(0, 1);
    auto* csGet = cs->add_subcommand("get", "print the control setting");
    auto* csSet = cs->add_subcommand("set", "set the control setting");
    std::string csText;
    csSet->add_option("TEXT", csText, "the control setting")->required();

    auto* fixed = app.add_subcommand("fixed", "read (default) or set the fixed brightness of the 16 groups");
    fixed->require_subcommand(0, 1);
    auto* fixedGet = fixed->add_subcommand("get", "print the fixed value of every group in percent");
    auto* fixedSet = fixed->add_subcommand("set", "fix a group at a brightness, or release it with off");
    std::string fixedGroup, fixedValue;
    fixedSet->add_option("GROUP", fixedGroup, "group 1-16")->required();
    fixedSet->add_option("PERCENT", fixedValue, "0-100, or off")->required();

    auto* maxbr = app.add_subcommand("maxbr", "read (default) or set the maximum brightness");
    maxbr->require_subcommand(0, 1);
    auto* maxbrGet = maxbr->add_subcommand("get", "print the maximum brightness in percent");
    auto* maxbrSet = maxbr->add_subcommand("set", "set the maximum brightness");
    std::string maxbrValue;
    maxbrSet->add_option("PERCENT", maxbrValue, "0-100")->required();

    auto* br = app.add_subcommand("br", "set the brightness of one luminaire");
    std::string brAddress, brValue;
    br->add_option("ADDRESS", brAddress, "the luminaire's address a.b.c.d")->required();
    br->add_option("VALUE", brValue, "brightness 0-255")->required();

    auto* debug = app.add_subcommand("debug", "switch the TCU's debug output on or off");
    std::string debugValue;
    debug->add_option("STATE", debugValue, "on or off")->required();

    auto* program = app.add_subcommand("program", "read (default), add to or clear the program table");
    program->require_subcommand(0, 1);
    auto* programDownload = program->add_subcommand("download", "print the program table as group and watts");
    auto* programSet = program->add_subcommand("set", "assign a load to a group");
    std::string programGroup, programWatts;
    programSet->add_option("GROUP", programGroup, "group 1-16")->required();
    programSet->add_option("WATTS", programWatts, "load 0-65535 W")->required();
    auto* programClear = program->add_subcommand("clear", "clear the program table");

    auto* scenery = app.add_subcommand("scenery", "copy the scenery table from or to a file");
    scenery->require_subcommand(1);
    auto* sceneryDownload = scenery->add_subcommand("download", "read the scenery (CSV on standard output, or to FILE)");
    std::string downloadFile;
    sceneryDownload->add_option("-o,--output", downloadFile, "write it to FILE (.csv or .json)")->type_name("FILE");
    auto* sceneryUpload = scenery->add_subcommand("upload", "send the scenery of FILE, every row checked first");
    std::string uploadFile;
    sceneryUpload->add_option("FILE", uploadFile, "a .csv or .json scenery file")->required();

    auto* raw = app.add_subcommand("raw", "send any command object; \"ch\" and \"id\" are filled in");
    std::string rawJson;
    raw->add_option("JSON", rawJson, "the command, e.g. '{\"cmd\":\"getMaxBr\"}'")->required();

    auto* monitor = app.add_subcommand("monitor", "show the driver's monitor lines until Ctrl-C");
    bool timestamps = false, decode = false;
    std::string monitorFile;
    monitor->add_flag("--timestamps", timestamps, "start each line with its wall-clock time (ISO 8601, milliseconds)");
    monitor->add_flag("--decode", decode, "add the decoded radio frames");
    monitor->add_option("-o,--output", monitorFile, "append the lines to FILE as well")->type_name("FILE");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? cli::kSuccess : cli::kUsage;
    }
    if (chOption->count() > 0) {
        if (ch < 0) {
            cli::complain("--ch takes a channel number, 0 or more (see `varno ports`)");
            return cli::kUsage;
        }
        g.ch = ch;
    }

    cli::Plan plan;
    try {
        if (*ports) plan = cli::portsPlan();
        else if (*ip) plan = cli::ipPlan();
        else if (*mac) plan = cli::macPlan();
        else if (*mode) plan = cli::modePlan();
        else if (*rtc) plan = *rtcSet ? cli::rtcSetPlan(when) : cli::rtcGetPlan();
        else if (*restart) plan = cli::restartPlan();
        else if (*reboot) plan = cli::rebootPlan();
        else if (*cs) plan = *csSet ? cli::csSetPlan(csText) : cli::csGetPlan();
        else if (*fixed) plan = *fixedSet ? cli::fixedSetPlan(fixedGroup, fixedValue) : cli::fixedGetPlan();
        else if (*maxbr) plan = *maxbrSet ? cli::maxbrSetPlan(maxbrValue) : cli::maxbrGetPlan();
        else if (*br) plan = cli::brPlan(brAddress, brValue);
        else if (*debug) plan = cli::debugPlan(debugValue);
        else if (*program)
            plan = *programSet ? cli::programSetPlan(programGroup, programWatts)
                   : *programClear ? cli::programClearPlan()
                                   : cli::programDownloadPlan();
        else if (*sceneryDownload) plan = cli::sceneryDownloadPlan(downloadFile);
        else if (*sceneryUpload) plan = cli::sceneryUploadPlan(uploadFile);
        else if (*raw) plan = cli::rawPlan(rawJson, g);
        else if (*monitor) plan = cli::monitorPlan(timestamps, decode, monitorFile);
    } catch (const cli::UsageError& e) {
        cli::complain(e.what());
        return cli::kUsage;
    }
    (void)rtcGet;
    (void)csGet;
    (void)fixedGet;
    (void)maxbrGet;
    (void)programDownload;
    if (!plan.run) {
        std::cerr << app.help();
        return cli::kUsage;
    }
    int rc = cli::runSession(g, plan.needs, plan.run);
    // A result that could not be written is no success.
    std::cout.flush();
    if (!std::cout && rc == cli::kSuccess) {
        cli::complain("cannot write the result to standard output");
        rc = cli::kFailed;
    }
    return rc;
}
