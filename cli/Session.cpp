#include "cli/Session.h"

#include <iostream>
#include <memory>

#include "cli/Failure.h"
#include "client/DriverLookup.h"
#include "client/Interrupt.h"
#include "protocol/FixedTexts.h"

namespace cli {

namespace {

std::string channelList(const client::Installation& installation) {
    std::string text;
    for (const client::Channel& c : installation.channels) {
        text += "\n  --ch " + std::to_string(c.number) + "  " + c.port;
        if (!c.description.empty()) text += "  (" + c.description + ")";
        if (!c.connected) text += "  not connected";
    }
    return text;
}

std::string channelName(const client::Channel& c) {
    return "channel " + std::to_string(c.number) + (c.port.empty() ? std::string() : " (" + c.port + ")");
}

// The channel the command runs on; throws what the user must be told.
int chooseChannel(const GlobalOptions& options, const client::Installation& installation, Needs needs) {
    if (installation.channels.empty()) {
        std::string text = "no TCU found: is it plugged in? `varno ports` lists what the driver sees";
        for (const std::string& f : installation.failures) text += "\n  driver: " + f;
        throw NoTcuError(text);
    }
    const client::Channel* chosen = nullptr;
    if (options.ch) {
        chosen = installation.find(*options.ch);
        if (!chosen)
            throw UsageError("there is no TCU on channel " + std::to_string(*options.ch) + "; the driver sees:" +
                             channelList(installation));
    } else if (installation.channels.size() > 1) {
        throw UsageError(std::to_string(installation.channels.size()) + " TCUs found; choose one with --ch N:" +
                         channelList(installation));
    } else {
        chosen = &installation.channels.front();
    }
    if (!chosen->connected && needs == Needs::Tcu) {
        const std::string text = "the TCU on " + channelName(*chosen) + " did not come up" +
                                 (chosen->failure.empty() ? std::string() : ": " + chosen->failure);
        // With the system's reason the port itself failed, and the reason
        // says what to do; without it the TCU did not answer.
        if (!chosen->reason.empty()) throw TcuRefused(text + "\n  reason: " + chosen->reason);
        throw TcuRefused(text + "; check its power and cable, or try `varno --ch " + std::to_string(chosen->number) +
                         " reboot`");
    }
    return chosen->number;
}

std::string driverProgram(const GlobalOptions& options) {
    if (!options.driver.empty()) return options.driver;
    return client::findDriverProgram();
}

}  // namespace

void complain(const std::string& text) {
    std::cout.flush();
    std::cerr << "varno: " << text << std::endl;
}

Session::Session(const GlobalOptions& options, client::DriverClient& driver, int channel)
    : options_(options), driver_(driver), channel_(channel) {}

client::Observer Session::observer() const {
    client::Observer o;
    o.diagnostic = [](const std::string& line) { std::cerr << client::kDriverName << ": " << line << std::endl; };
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
        progress = std::make_unique<Progress>(Progress::styleFor(options_.quiet), transfer.measure, transfer.label, transfer.offset);
    client::Observer o = observer();
    o.progress = [&progress](int value) {
        if (progress) progress->update(value);
    };
    const jsonx::json response = driver_.call(std::move(command), o);
    if (progress) progress->done();
    return response.find("result");
}

int runSession(const GlobalOptions& options, Needs needs, const std::function<int(Session&)>& body) {
    int channel = -1;
    try {
        client::InterruptSignals signals;
        client::DriverOptions driverOptions;
        driverOptions.program = driverProgram(options);
        driverOptions.interrupt = &signals;
        std::unique_ptr<client::DriverClient> driver;
        try {
            driver = std::make_unique<client::DriverClient>(driverOptions);
        } catch (const client::DriverError& e) {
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
            channel = chooseChannel(options, installation, needs);
            for (const client::Channel& c : installation.channels)
                if (c.number != channel && !c.connected && !options.quiet)
                    complain("note: the TCU on " + channelName(c) + " did not come up" +
                             (c.failure.empty() ? std::string() : ": " + c.failure) +
                             (c.reason.empty() ? std::string() : " (" + c.reason + ")"));
        }
        Session session(options, *driver, channel);
        int rc = body(session);
        const int driverExit = driver->quit();
        if (driverExit != 0) {
            complain("the driver ended with exit code " + std::to_string(driverExit));
            if (rc == kSuccess) rc = kFailed;
        }
        return rc;
    } catch (const client::Interrupted& e) {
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
    } catch (const client::CommandFailed& e) {
        std::string text = "the TCU on channel " + std::to_string(channel) + " failed: " + e.what();
        if (!e.reason().empty()) text += "\n  reason: " + e.reason();
        const std::string what = e.what();
        if (what.find("Timeout") != std::string::npos || what.find(protocol::kNoAnswerFromTcu) != std::string::npos)
            text += "\n  check the TCU's power and cable and try again; `varno monitor` shows its dialogue";
        complain(text);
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
