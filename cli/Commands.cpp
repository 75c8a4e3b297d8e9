/*
 * Builds a Plan for each subcommand in two stages. While the plan is built, the arguments are
 * checked and converted, so a mistake in them ends as a UsageError before the driver is involved.
 * The lambda stored in run does its work later: it sends the command through the Session, prints
 * the answer and returns the exit code. What the lambda needs is captured by value, because the
 * arguments may be gone by then. Plain queries go through reading and plain changes through
 * setting; plans that must inspect the answer, show progress or handle a file have a run of their
 * own.
 */
#include "cli/Commands.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>

#include "cli/Arguments.h"
#include "cli/Failure.h"
#include "cli/Output.h"
#include "cli/Readable.h"
#include "client/SceneryFile.h"
#include "protocol/Commands.h"
#include "protocol/Limits.h"

namespace cli {

namespace {

// Starts as an explicit object holding just the name, such as {"cmd":"restart"}; callers add
// further members to it.
jsonx::json command(const char* name) {
    jsonx::json c = jsonx::json::make(jsonx::json::Object);
    c.member("cmd") = name;
    return c;
}

// data may be any JSON value, not just an object: setMaxBr gets {"cmd":"setMaxBr","data":80}.
jsonx::json command(const char* name, const jsonx::json& data) {
    jsonx::json c = command(name);
    c.member("data") = data;
    return c;
}

// A command answered without a result gives Undefined; printing null keeps the output one valid
// JSON value per line.
std::string jsonLine(const jsonx::json& value) {
    return value.kind() == jsonx::json::Undefined ? "null" : value.dump();
}

// Prints a result: its JSON form with --json, else its words.
void print(const Session& s, const jsonx::json& json, const std::string& readable) {
    // --json is tested first, so --quiet never suppresses the JSON form. In words, an empty text
    // prints nothing at all, not even a line end; the setting commands rely on this for --quiet.
    if (s.options().json) writeLine(jsonLine(json));
    else if (!readable.empty()) writeLine(readable);
}

// A command that reads: both forms come from the driver's result.
Plan reading(const char* name, std::function<jsonx::json(const jsonx::json&)> json,
             std::function<std::string(const jsonx::json&)> readable) {
    Plan p;
    // Both converters are moved into the lambda, which outlives this call. They both run on every
    // result, whichever form is printed, so one that throws fails the command in the other form
    // too.
    p.run = [name, json = std::move(json), readable = std::move(readable)](Session& s) {
        const jsonx::json result = s.call(command(name));
        print(s, json(result), readable(result));
        return kSuccess;
    };
    return p;
}

// A command that sets: {"ok":true}, or its confirmation unless --quiet.
Plan setting(jsonx::json cmd, std::string confirmation, Needs needs = Needs::Tcu) {
    Plan p;
    p.needs = needs;
    // The answer to the command is dropped, so a failure is noticed only if call throws. A command
    // that reports refusal in its result, such as setCS, needs its own run.
    p.run = [cmd = std::move(cmd), confirmation = std::move(confirmation)](Session& s) {
        s.call(cmd);
        print(s, okJson(), s.options().quiet ? std::string() : confirmation);
        return kSuccess;
    };
    return p;
}

std::string percentText(int p) { return std::to_string(p) + " %"; }

// Refuses, before the driver starts, an upload whose command the driver
// would refuse for its size. The envelope is counted with the widest "ch"
// and "id" the driver client writes.
void checkUploadSize(const std::string& file, const std::vector<client::SceneryEntry>& entries) {
    // The envelope carries an empty array, so its length is everything in the command except the
    // entries and the commas between them.
    jsonx::json envelope = command("SceneryUpload", jsonx::json::make(jsonx::json::Array));
    envelope.member("ch") = std::numeric_limits<int>::max();
    envelope.member("id") = "varno-" + std::to_string(std::numeric_limits<long>::max());
    const std::size_t empty = envelope.dump().size();
    const std::size_t bound = protocol::kMaxCommandBytes;
    // fit counts entries from the start of the file; the upload passes only when it covers the
    // whole list.
    const std::size_t fit = client::sceneryEntriesThatFit(entries, empty, bound);
    if (fit == entries.size()) return;
    // Commas separate the entries, one fewer than there are entries: 3 entries add 2 bytes to the
    // envelope before their own sizes are added.
    std::size_t bytes = empty + entries.size() - 1;
    for (const client::SceneryEntry& e : entries) bytes += client::sceneryEntryBytes(e);
    throw UsageError(file + ": " + std::to_string(entries.size()) + " scenery entries make a command of " +
                     std::to_string(bytes) + " bytes, more than the driver takes (" + std::to_string(bound) +
                     "); the first " + std::to_string(fit) + " entries fit in one upload\n  nothing was sent to the TCU");
}

}  // namespace

// Needs only the driver, because finding no TCU is a valid answer here and not an error.
Plan portsPlan() {
    Plan p;
    p.needs = Needs::Driver;
    p.run = [](Session& s) {
        const client::Installation& installation = s.installation();
        if (s.options().json) writeLine(portsJson(installation).dump());
        else if (installation.channels.empty()) writeLine("no TCU found (the driver lists CP210x serial ports only)");
        else writeOut(portsTable(installation));
        // The driver line is for people only; with --json it would break the single JSON value.
        // Failures are reported in both forms and leave the exit code at success.
        if (!s.options().json) writeLine(driverLine(s.driver()));
        for (const std::string& f : installation.failures) complain("driver: " + f);
        return kSuccess;
    };
    return p;
}

Plan ipPlan() {
    return reading("getIP", [](const jsonx::json& r) { return jsonx::json(addressText(r)); }, addressText);
}

Plan macPlan() {
    return reading("getMAC", [](const jsonx::json& r) { return jsonx::json(radioAddressText(r)); }, radioAddressText);
}

// The driver answers with a boolean; the JSON form carries the same word as the readable one, not
// true or false.
Plan modePlan() {
    return reading(
        "getMode", [](const jsonx::json& r) { return jsonx::json(modeText(r.toBool())); },
        [](const jsonx::json& r) { return modeText(r.toBool()); });
}

// The computer's time is read inside the converters, so it is the time after the answer arrived
// and not the time of parsing.
Plan rtcGetPlan() {
    return reading(
        "getRTC", [](const jsonx::json& r) { return clockJson(r, std::time(nullptr)); },
        [](const jsonx::json& r) { return clockText(r, std::time(nullptr)); });
}

Plan rtcSetPlan(const std::string& when) {
    // Converted here even for "now", so that a time that cannot be read is refused before anything
    // is sent.
    const jsonx::json data = clockData(when, std::time(nullptr));
    Plan p;
    // "now" is taken again when the command is sent, not at parse time.
    p.run = [when, data](Session& s) {
        const jsonx::json now = when == "now" ? clockData(when, std::time(nullptr)) : data;
        s.call(command("setRTC", now));
        // now holds what was really sent, whichever branch supplied it, so the confirmation agrees
        // with the TCU and not with the value computed at parsing.
        print(s, okJson(), s.options().quiet ? std::string() : "clock set to " + clockDataText(now));
        return kSuccess;
    };
    return p;
}

Plan restartPlan() { return setting(command("restart"), "TCU restarted"); }
// reboot also recovers a TCU whose start-up failed, so it needs no connection.
Plan rebootPlan() { return setting(command("reboot"), "TCU rebooted", Needs::Channel); }

Plan csGetPlan() {
    return reading(
        "getCS", [](const jsonx::json& r) { return jsonx::json(r.toText()); }, [](const jsonx::json& r) { return r.toText(); });
}

Plan csSetPlan(const std::string& text) {
    // The converted value, not the text as typed, is sent and quoted in both messages.
    const std::string value = controlSetting(text);
    Plan p;
    p.run = [value](Session& s) {
        const jsonx::json result = s.call(command("setCS", jsonx::json(value)));
        // The call itself succeeds when the TCU refuses a setting; a result other than 0 is the
        // only sign of it. Without this test a refused setting would be confirmed as done.
        if (result.toInt() != 0)
            throw TcuRefused("the TCU refused the control setting \"" + value + "\" (it answered #err); `varno cs` shows the one in force");
        print(s, okJson(), s.options().quiet ? std::string() : "control setting set to " + value);
        return kSuccess;
    };
    return p;
}

Plan fixedGetPlan() { return reading("getFixed", fixedJson, fixedTable); }

Plan fixedSetPlan(const std::string& group, const std::string& percent) {
    const int g = limitedArgument(group, protocol::dataOf("setFixed").member("grNo"), 1, 16, "GROUP");
    // A negative br releases the group and is sent as it is. 0 is still a fixed value: group 3
    // with 0 is confirmed as "group 3 fixed at 0 %".
    const int br = fixedPercent(percent);
    jsonx::json data = jsonx::json::make(jsonx::json::Object);
    data.member("grNo") = g;
    data.member("br") = br;
    return setting(command("setFixed", data),
                   "group " + std::to_string(g) + (br < 0 ? " no longer fixed" : " fixed at " + percentText(br)));
}

Plan maxbrGetPlan() {
    // The JSON form is the bare number, such as 80; only the words add the unit, "80 %".
    return reading(
        "getMaxBr", [](const jsonx::json& r) { return jsonx::json(static_cast<int>(r.toInt())); },
        [](const jsonx::json& r) { return percentText(static_cast<int>(r.toInt())); });
}

Plan maxbrSetPlan(const std::string& percent) {
    // The data of setMaxBr is the number itself, so its protocol entry is used directly, without
    // picking a member as setFixed does.
    const int p = limitedArgument(percent, protocol::dataOf("setMaxBr"), 0, 100, "PERCENT");
    return setting(command("setMaxBr", jsonx::json(p)), "maximum brightness set to " + percentText(p));
}

Plan brPlan(const std::string& address, const std::string& value) {
    const std::array<int, 4> ip = luminaireAddress(address);
    // Brightness runs from 0 to 255 here, not in percent, so the confirmation shows the number
    // without a unit.
    const int br = limitedArgument(value, protocol::dataOf("setBR").member("br"), 0, 255, "VALUE");
    jsonx::json data = jsonx::json::make(jsonx::json::Object);
    jsonx::json list = jsonx::json::make(jsonx::json::Array);
    // The driver command takes the address as an array of four numbers; the confirmation repeats
    // it as the user typed it.
    for (int n : ip) list.append(jsonx::json(n));
    data.member("ip") = list;
    data.member("br") = br;
    return setting(command("setBR", data), "brightness of " + address + " set to " + std::to_string(br));
}

Plan debugPlan(const std::string& onOff) {
    if (onOff != "on" && onOff != "off") throw UsageError("debug takes on or off, not \"" + onOff + "\"");
    // The check above leaves only "on" and "off", so anything that is not "on" here is "off". The
    // comparison is exact: "ON" has already been refused.
    return setting(command(onOff == "on" ? "debugOn" : "debugOff"), "debug output " + onOff);
}

Plan programDownloadPlan() {
    // No progress: the table has a line per group at most, and the driver's
    // count (5 a line from 20) meets its final 100 at the 16th line.
    Plan p;
    p.run = [](Session& s) {
        jsonx::json result = s.call(command("PCdownload"));
        // An empty table comes without "result".
        if (result.kind() == jsonx::json::Undefined) result = jsonx::json::make(jsonx::json::Array);
        // print evaluates both forms, so the empty array has to be in place before this line.
        print(s, programJson(result), programTable(result));
        return kSuccess;
    };
    return p;
}

Plan programSetPlan(const std::string& group, const std::string& watts) {
    // The TCU lists a load in four hexadecimal digits.
    const int g = limitedArgument(group, protocol::dataOf("setPC").member("grNo"), 1, 16, "GROUP");
    // Four hexadecimal digits end at FFFF, which is 65535.
    const int w = limitedArgument(watts, protocol::dataOf("setPC").member("watt"), 0, 65535, "WATTS");
    jsonx::json data = jsonx::json::make(jsonx::json::Object);
    data.member("grNo") = g;
    data.member("watt") = w;
    return setting(command("setPC", data), "group " + std::to_string(g) + " set to " + std::to_string(w) + " W");
}

Plan programClearPlan() { return setting(command("PCclear"), "program table cleared"); }

Plan sceneryDownloadPlan(const std::string& file) {
    // The file's kind is known before anything is read from the TCU.
    if (!file.empty()) {
        try {
            // The format returned is not used; the call is made for its exception on a file name
            // it cannot place. Turning that into a UsageError gives exit code 2.
            client::sceneryFormatFor(file);
        } catch (const std::exception& e) {
            throw UsageError(e.what());
        }
    }
    Plan p;
    p.run = [file](Session& s) {
        const jsonx::json result = s.call(command("SceneryDownload"), {"scenery entries read", Progress::Measure::Count, 12});
        const std::vector<client::SceneryEntry> entries = client::fromResult(result);
        // Without a file the entries themselves are the result, so --quiet does not apply: JSON
        // with --json, else CSV.
        if (file.empty()) {
            if (s.options().json) writeLine(client::toJson(entries).dump());
            else writeOut(client::formatScenery(entries, client::SceneryFormat::Csv));
            return kSuccess;
        }
        try {
            client::writeSceneryFile(file, entries);
        } catch (const std::exception& e) {
            // Not a UsageError: by now the TCU has been read, and the message tells the user which
            // half of the work was lost.
            throw std::runtime_error(std::string(e.what()) + "; the scenery was read but not saved");
        }
        if (s.options().json) {
            jsonx::json summary = jsonx::json::make(jsonx::json::Object);
            summary.member("entries") = static_cast<std::int64_t>(entries.size());
            summary.member("file") = file;
            writeLine(summary.dump());
        } else if (!s.options().quiet) {
            writeLine(std::to_string(entries.size()) + " scenery entries written to " + file);
        }
        return kSuccess;
    };
    return p;
}

Plan sceneryUploadPlan(const std::string& file) {
    std::vector<client::SceneryEntry> entries;
    try {
        // The file is read while the plan is built and the entries are kept for run. What is
        // uploaded is therefore what was checked, even if the file changes in between.
        entries = client::readSceneryFile(file);
    } catch (const client::SceneryFileError& e) {
        throw UsageError(std::string(e.what()) + "\n  nothing was sent to the TCU");
    }
    checkUploadSize(file, entries);
    Plan p;
    p.run = [file, entries](Session& s) {
        s.call(command("SceneryUpload", client::toJson(entries)), {"scenery upload"});
        print(s, okJson(), s.options().quiet ? std::string() : std::to_string(entries.size()) + " scenery entries uploaded from " + file);
        return kSuccess;
    };
    return p;
}

// options is changed while the plan is built, so this must be called before the options are used
// to choose a TCU.
Plan rawPlan(const std::string& json, GlobalOptions& options) {
    jsonx::json cmd = rawCommand(json);
    const jsonx::json& ch = cmd.find("ch");
    if (ch.kind() != jsonx::json::Undefined) {
        // Only integer kinds count as a channel; "ch":"3" is refused because it is a string.
        if (ch.kind() != jsonx::json::Integer && ch.kind() != jsonx::json::Unsigned)
            throw UsageError("\"ch\" must be a channel number");
        const int n = static_cast<int>(ch.toInt());
        // Naming the same channel twice is accepted: --ch 3 with "ch":3 passes, --ch 2 with "ch":3
        // does not.
        if (options.tcu.by == TcuChoice::By::Channel && options.tcu.channel != n)
            throw UsageError("--ch " + std::to_string(options.tcu.channel) + " and \"ch\":" + ch.dump() + " name different channels");
        if (options.tcu.by != TcuChoice::By::Only && options.tcu.by != TcuChoice::By::Channel)
            throw UsageError(options.tcu.spelled() + " and \"ch\":" + ch.dump() + " both choose the TCU; give one of them");
        // From here the choice is either still open or already this channel, so writing it cannot
        // override a different one. The command keeps its own "ch" as well.
        options.tcu.by = TcuChoice::By::Channel;
        options.tcu.channel = n;
    }
    Plan p;
    // Commands that work without a connection (reboot, getMode) may go to
    // a TCU that did not come up; the driver answers the others itself.
    p.needs = Needs::Channel;
    // The answer is printed as JSON with or without --json, since nothing is known here about the
    // command's result.
    p.run = [cmd](Session& s) {
        writeLine(jsonLine(s.call(cmd)));
        return kSuccess;
    };
    return p;
}

Plan monitorPlan(bool timestamps, bool decode, const std::string& file) {
    MonitorOptions options;
    options.timestamps = timestamps;
    options.decode = decode;
    if (!file.empty()) {
        // Opened for appending, so earlier logs in the file are kept. The pointer is shared
        // because options is copied into the lambda and a stream cannot be copied.
        auto out = std::make_shared<std::ofstream>(file, std::ios::app);
        if (!*out) throw UsageError("cannot write " + file + ": " + std::strerror(errno));
        options.file = out;
    }
    Plan p;
    // runMonitor picks the channel itself and may follow all of them, so no single TCU is asked
    // for here.
    p.needs = Needs::Driver;
    p.run = [options](Session& s) { return runMonitor(s, options); };
    p.followsReader = true;
    // A reader that leaves early, as in `varno monitor | head`, is a normal end for a command
    // without an end of its own.
    p.outputClosed = kSuccess;
    return p;
}

Plan unitsPlan(const std::string& seconds, bool sinceStart, const std::string& quietAfter, const GlobalOptions& options) {
    constexpr int kDay = 86400;
    UnitsOptions units;
    // An empty text leaves the default of UnitsOptions in place; otherwise 1 second to one day
    // (86400 seconds) is accepted.
    if (!seconds.empty()) units.listen = std::chrono::seconds(integerArgument(seconds, 1, kDay, "--seconds"));
    if (!quietAfter.empty()) units.quietAfter = std::chrono::seconds(integerArgument(quietAfter, 1, kDay, "--quiet-after"));
    units.sinceStart = sinceStart;
    // The numbers are converted first, so an unreadable --seconds is reported before this
    // conflict.
    if (sinceStart && !seconds.empty())
        throw UsageError("--since-start shows what varnod has heard, --seconds listens now: give one of them");
    if (sinceStart && options.noHub) throw UsageError("--since-start asks varnod; leave out --no-hub");
    Plan p;
    p.needs = Needs::Driver;
    p.run = [units](Session& s) { return runUnits(s, units); };
    return p;
}

}  // namespace cli
