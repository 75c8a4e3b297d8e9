#include "cli/Session.h"

#include "client/ChildProcess.h"

#include <csignal>
#include <iostream>
#include <memory>

#include <unistd.h>

#include "cli/Failure.h"
#include "cli/Output.h"
#include "client/DriverLookup.h"
#include "client/Interrupt.h"
#include "common/ErrorLine.h"
#include "json/NumberText.h"
#include "protocol/FixedTexts.h"
#include "protocol/ReaderErrorText.h"

namespace cli {

namespace {

std::string driverProgram(const GlobalOptions& options) {
    if (!options.driver.empty()) return options.driver;
    return client::findDriverProgram();
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The failure of a command in words: the driver's refusal as the driver's,
// anything else as the TCU's.
std::string failureText(const client::CommandFailed& e, const jsonx::json& command, int channel) {
    const std::string what = e.what();
    const bool refused = isDriverRefusal(what, command);
    std::string text = refused ? "the driver refused the command: " + what
                               : "the TCU on channel " + std::to_string(channel) + " failed: " + what;
    if (refused && (what == jsonx::kNoDecimal || what == jsonx::kDecimalOutOfRange))
        text += "\n  a member of \"data\" that is read as a number is " +
                std::string(what == jsonx::kNoDecimal ? "a text without one" : "too large") +
                "; `man varno-commands` gives each command's \"data\"";
    if (!e.reason().empty()) text += "\n  reason: " + e.reason();
    if (what.find("Timeout") != std::string::npos || what.find(protocol::kNoAnswerFromTcu) != std::string::npos)
        text += "\n  check the TCU's power and cable and try again; `varno monitor` shows its dialogue";
    return text;
}

}  // namespace

bool isDriverRefusal(const std::string& text, const jsonx::json& command) {
    if (text == jsonx::kNoDecimal || text == jsonx::kDecimalOutOfRange)
        return command.find("data").kind() != jsonx::json::Undefined;
    return (startsWith(text, "Command \"") && endsWith(text, "\" not found")) ||
           startsWith(text, "Mandatory parameter") || startsWith(text, "Invalid parameter") ||
           startsWith(text, protocol::kReaderError) || text == protocol::kCommandQueueFull;
}

const std::vector<std::string>& driverArguments() {
    static const std::vector<std::string> args{"-k"};
    return args;
}

void complain(const std::string& text) { common::ErrorLine() << "varno: " << text << std::endl; }

Session::Session(const GlobalOptions& options, client::DriverClient& driver, int channel)
    : options_(options), driver_(driver), channel_(channel) {}

client::Observer Session::observer() const {
    client::Observer o;
    o.diagnostic = [](const std::string& line) { complain(std::string(client::kDriverName) + ": " + line); };
    o.exception = [](const jsonx::json& m) {
        std::string text = "driver: " + m.find("exception").toText();
        const jsonx::json& ch = m.find("ch");
        if (ch.kind() == jsonx::json::Integer && ch.toInt() >= 0) text += " (channel " + ch.toText() + ")";
        if (!m.find("reason").toText().empty()) text += "\n  reason: " + m.find("reason").toText();
        complain(text);
    };
    return o;
}

jsonx::json Session::call(jsonx::json command, const Transfer& transfer) {
    command.member("ch") = channel_;
    std::unique_ptr<Progress> progress;
    if (!transfer.label.empty())
        progress = std::make_unique<Progress>(Progress::styleFor(options_.quiet), transfer.measure,
                                              "varno: " + transfer.label, transfer.offset);
    client::Observer o = observer();
    o.progress = [&progress](int value) {
        if (progress) progress->update(value);
    };
    jsonx::json response;
    try {
        response = driver_.call(command, o);
    } catch (const client::CommandFailed& e) {
        throw CommandFailure(failureText(e, command, channel_));
    }
    if (progress) progress->done();
    return response.find("result");
}

int runSession(const GlobalOptions& options, const Plan& plan) {
    const Needs needs = plan.needs;
    const int outputClosed = plan.outputClosed;
    int channel = -1;
    try {
        client::InterruptSignals signals;
        // For a monitor, a reader of the output that goes away ends every
        // wait, as Ctrl-C does, so that the driver quits and frees the port
        // at once.
        if (plan.followsReader) signals.watchHangUp(STDOUT_FILENO);
        client::DriverOptions driverOptions;
        driverOptions.program = driverProgram(options);
        driverOptions.args = driverArguments();
        driverOptions.interrupt = &signals;
        // varnod's driver when one runs: no start-up of its own, and the
        // TCUs stay shared with the other programs.
        using Use = client::DriverOptions::Use;
        driverOptions.use = options.noHub ? Use::Own : options.hub.empty() ? Use::HubIfRunning : Use::Hub;
        driverOptions.hubPath = options.hub;
        std::unique_ptr<client::DriverClient> driver;
        try {
            driver = std::make_unique<client::DriverClient>(driverOptions);
        } catch (const client::DriverError& e) {
            if (!options.hub.empty())
                complain(std::string(e.what()) + "\n  start varnod on it (varnod --socket " + options.hub +
                         "), or leave out --hub");
            else
                complain(std::string(e.what()) + "\n  install " + client::kDriverName +
                         " beside varno or on the PATH, or name it with --driver PATH");
            return kFailed;
        }
        Session probe(options, *driver, -1);
        // Start-up failures are kept in the installation and told below,
        // once, where they matter.
        client::Observer startup = probe.observer();
        startup.exception = nullptr;
        const client::Installation& installation = driver->waitReady(startup);
        if (needs != Needs::Driver) {
            // With no channel at all they are part of the "no TCU" message.
            if (!installation.channels.empty())
                for (const std::string& f : installation.failures) complain("driver: " + f);
            channel = chooseChannel(options.tcu, installation, needs);
            for (const client::Channel& c : installation.channels)
                if (c.number != channel && !c.connected && !c.lost && !options.quiet)
                    complain("note: the TCU on " + channelName(c) + " did not come up" +
                             (c.failure.empty() ? std::string() : ": " + c.failure) +
                             (c.reason.empty() ? std::string() : " (" + c.reason + ")"));
        }
        Session session(options, *driver, channel);
        int rc = plan.run(session);
        const int driverExit = driver->quit();
        if (driverExit != 0) {
            complain("the driver ended with " + client::exitText(driverExit));
            if (rc == kSuccess) rc = kFailed;
        }
        return rc;
    } catch (const OutputClosed&) {
        // Nobody reads on: nothing to say, and the driver has quit (the
        // client's destructor) on the way here.
        return outputClosed;
    } catch (const client::Interrupted& e) {
        if (e.signal() == client::kHangUpSignal) return outputClosed;
        // The driver has been told to quit on the way here (the client's
        // destructor), so its ports are free again.
        complain("interrupted; the driver has quit and released the port");
        return 128 + (e.signal() > 0 ? e.signal() : 2);
    } catch (const UsageError& e) {
        complain(e.what());
        return kUsage;
    } catch (const NoTcuError& e) {
        complain(e.what());
        return kNoTcu;
    } catch (const TcuRefused& e) {
        complain(e.what());
        return kFailed;
    } catch (const CommandFailure& e) {
        complain(e.what());
        return kFailed;
    } catch (const client::DriverError& e) {
        complain(std::string("driver: ") + e.what());
        return kFailed;
    } catch (const std::exception& e) {
        complain(e.what());
        return kFailed;
    }
}

}  // namespace cli
