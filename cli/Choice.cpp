/*
 * Turns the way a TCU was named on the command line into the number of one channel. chooseChannel
 * leaves out the lost channels, keeps those that fits accepts, and goes on only when exactly one
 * remains; otherwise it throws. Where a choice fits none or several, the message ends in
 * channelList, so the user can copy an option that works. A connection is asked for last, and only
 * when the caller's needs call for it.
 */
#include "cli/Choice.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "cli/Failure.h"
#include "client/Identity.h"

namespace cli {

namespace {

// One line a TCU, with the options that choose it.
std::string channelList(const client::Installation& installation) {
    std::string text;
    for (const client::Channel& c : installation.channels) {
        if (c.lost) continue;
        text += "\n  --ch " + std::to_string(c.number) + "  " + c.port;
        if (c.connected) text += "  --tcu " + client::radioAddressText(c.mac);
        if (!c.serial.empty()) text += "  --serial " + c.serial;
        if (!c.description.empty()) text += "  (" + c.description + ")";
        if (!c.connected) text += "  not connected";
    }
    return text;
}

// The file a path leads to, for comparing a link (/dev/varno/tcu-...) with
// the device the driver names; the path itself when it leads nowhere.
std::string canonical(const std::string& path) {
    // With an error code the lookup reports a missing path through error instead of throwing, so a
    // port that has gone is compared by its plain spelling.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

bool fits(const TcuChoice& choice, const client::Channel& c) {
    switch (choice.by) {
    case TcuChoice::By::Only:
        return true;
    case TcuChoice::By::Channel:
        return c.number == choice.channel;
    case TcuChoice::By::Address:
        // The address counts only while the channel is connected, just as channelList offers --tcu
        // only for connected channels.
        return c.connected && c.mac == choice.address;
    case TcuChoice::By::Serial:
        return !c.serial.empty() && c.serial == choice.text;
    case TcuChoice::By::Port:
        // Equal spellings settle it without touching the file system; otherwise both sides are
        // resolved, so a link matches on either side.
        return c.port == choice.text || canonical(c.port) == canonical(choice.text);
    }
    return false;
}

}  // namespace

std::string TcuChoice::spelled() const {
    switch (by) {
    case By::Only: return "the only TCU";
    case By::Channel: return "--ch " + std::to_string(channel);
    case By::Address: return "--tcu " + text;
    case By::Serial: return "--serial " + text;
    case By::Port: return "--port " + text;
    }
    return {};
}

std::string channelName(const client::Channel& c) {
    return "channel " + std::to_string(c.number) + (c.port.empty() ? std::string() : " (" + c.port + ")");
}

int chooseChannel(const TcuChoice& choice, const client::Installation& installation, Needs needs) {
    std::vector<const client::Channel*> present;
    for (const client::Channel& c : installation.channels)
        if (!c.lost) present.push_back(&c);
    // Tested before the choice is looked at, so an empty installation gives NoTcuError with the
    // driver's failures whatever option was typed.
    if (present.empty()) {
        std::string text = "no TCU found: is it plugged in? `varno ports` lists what the driver sees";
        for (const std::string& f : installation.failures) text += "\n  driver: " + f;
        throw NoTcuError(text);
    }
    std::vector<const client::Channel*> fitting;
    for (const client::Channel* c : present)
        if (fits(choice, *c)) fitting.push_back(c);
    if (fitting.empty()) {
        std::string what;
        switch (choice.by) {
        case TcuChoice::By::Channel: what = "there is no TCU on channel " + std::to_string(choice.channel); break;
        case TcuChoice::By::Address: what = "no TCU has the radio address " + client::radioAddressText(choice.address); break;
        case TcuChoice::By::Serial: what = "no TCU is on a port with the USB serial number " + choice.text; break;
        case TcuChoice::By::Port: what = "no TCU is on the port " + choice.text; break;
        // Not reached with an empty fitting: Only accepts every present channel, and present has
        // at least one by now.
        case TcuChoice::By::Only: break;
        }
        throw UsageError(what + "; the driver sees:" + channelList(installation));
    }
    if (fitting.size() > 1) {
        if (choice.by == TcuChoice::By::Only)
            throw UsageError(std::to_string(fitting.size()) +
                             " TCUs found; choose one with --ch N, --tcu ADDRESS, --serial SERIAL or --port PATH:" +
                             channelList(installation));
        // Two USB bridges that report the same serial number, for example, both fit one --serial.
        // The message then points to --ch and --port instead.
        throw UsageError(choice.spelled() + " fits " + std::to_string(fitting.size()) +
                         " TCUs; choose one with --ch N or --port PATH:" + channelList(installation));
    }
    const client::Channel& chosen = *fitting.front();
    // A channel that is not connected passes for any needs but Needs::Tcu, which lets reboot reach
    // a TCU that did not come up.
    if (!chosen.connected && needs == Needs::Tcu) {
        const std::string text = "the TCU on " + channelName(chosen) + " did not come up" +
                                 (chosen.failure.empty() ? std::string() : ": " + chosen.failure);
        // With the system's reason the port itself failed, and the reason
        // says what to do; without it the TCU did not answer.
        if (!chosen.reason.empty()) throw TcuRefused(text + "\n  reason: " + chosen.reason);
        throw TcuRefused(text + "; check its power and cable, or try `varno --ch " + std::to_string(chosen.number) +
                         " reboot`");
    }
    return chosen.number;
}

}  // namespace cli
