#include "driver/Initialisation.h"

#include <stdexcept>

#include "driver/Messages.h"
#include "jobs/Clock.h"

namespace driver {

namespace {

// The runner's own text for a job ended by the start of another.
const char* const kJobRunning = "JobRunner: Job running";

}  // namespace

Initialisation::Initialisation(Output& output, const jobs::CommandTable& commands, ChannelTable& table)
    : output_(output), commands_(commands), table_(table) {}

void Initialisation::begin() {
    next_ = 0;
    advance();
}

void Initialisation::advance() {
    current_ = nullptr;
    tcu::TCU_Thread* channel = table_.at(next_);
    if (channel == nullptr) {
        if (!done_) {
            done_ = true;
            output_.message(initDone());
        }
        return;
    }
    ++next_;
    current_ = channel;
    startInit(*channel);
}

const jobs::Handler& Initialisation::handler(const std::string& name) const {
    const auto found = commands_.find(name);
    if (found == commands_.end())
        throw std::runtime_error("Command \"" + name + "\" not found");
    return found->second;
}

// The command the initialisation starts a job with: its "id" is the event
// identifier, so the host can tell these messages from its own.
jsonx::json Initialisation::ownCommand(const tcu::TCU_Thread& channel, const std::string& name) {
    jsonx::json command;
    command.member("cmd") = name;
    command.member("ch") = channel.number();
    command.member("id") = eventId();
    return command;
}

void Initialisation::startJob(tcu::TCU_Thread& channel, const std::string& name, const jsonx::json& command) {
    // A host command may have started on the channel before its turn (or
    // between two of its jobs). A busy runner would drop our job, and the
    // host job's failure goes to the host, not to the retry rule, so the
    // initialisation would wait for ever: end the host job as a second
    // command ends a running one, then start ours.
    jobs::JobRunner& runner = channel.runner();
    if (runner.isRunning()) {
        if (runner.id().empty())
            ++endedHostJobs_[&channel];
        runner.fail(kJobRunning);
    }
    handler(name)(runner, command);
}

bool Initialisation::takeEndedHostJob(const tcu::TCU_Thread& channel, const jsonx::json& payload) {
    const auto found = endedHostJobs_.find(&channel);
    if (found == endedHostJobs_.end() || payload.find("exception").toText() != kJobRunning)
        return false;
    if (--found->second == 0)
        endedHostJobs_.erase(found);
    return true;
}

void Initialisation::startInit(tcu::TCU_Thread& channel) {
    channel.state = tcu::kInitialising;
    // A null command: the init job's messages carry no command "id".
    startJob(channel, "init", jsonx::nullValue());
}

void Initialisation::onResponse(tcu::TCU_Thread& channel, const jsonx::json& response) {
    switch (channel.state) {
    case tcu::kInitialising: {
        const jsonx::json& result = response.find("result");
        channel.setRm(result.find("rm").toBool());
        jsonx::json ip = result.find("ip");
        jsonx::json mac = result.find("mac");
        for (std::size_t i = 0; i < 2; ++i)
            channel.ip[i] = static_cast<std::uint8_t>(ip.element(i).toInt() & 0xFF);
        for (std::size_t i = 0; i < 4; ++i)
            channel.mac[i] = static_cast<std::uint8_t>(mac.element(i).toInt() & 0xFF);
        const jobs::ClockFields tcu = jobs::tcuClockFrom(result.find("time"));
        if (jobs::clockNeedsSetting(tcu, jobs::localClockNow()))
            setClock(channel);
        else
            ready(channel);
        break;
    }
    case tcu::kSettingClock:
        ready(channel);
        break;
    case tcu::kRebooting:
        startInit(channel);
        break;
    default:
        break;
    }
}

void Initialisation::setClock(tcu::TCU_Thread& channel) {
    channel.state = tcu::kSettingClock;
    jsonx::json command = ownCommand(channel, "setRTC");
    command.member("data") = jobs::clockData(jobs::localClockNow());
    startJob(channel, "setRTC", command);
}

void Initialisation::ready(tcu::TCU_Thread& channel) {
    channel.state = tcu::kReady;
    ChannelIdentity identity;
    identity.channel = channel.number();
    identity.rm = channel.rm();
    for (std::size_t i = 0; i < 2; ++i)
        identity.ip[i] = channel.ip[i];
    for (std::size_t i = 0; i < 4; ++i)
        identity.mac[i] = channel.mac[i];
    output_.message(connectIndication(identity));
    advance();
}

void Initialisation::onFailure(tcu::TCU_Thread& channel, const jsonx::json& payload) {
    const int spent = retries_++;
    if (spent < kRebootBudget) {
        reboot(channel);
        return;
    }
    // Given up: the channel keeps its state and is never ready.
    output_.message(forwarded(payload, channel.number()));
    if (table_.at(next_) != nullptr)
        retries_ = 0;
    advance();
}

void Initialisation::reboot(tcu::TCU_Thread& channel) {
    channel.state = tcu::kRebooting;
    startJob(channel, "reboot", ownCommand(channel, "reboot"));
}

}  // namespace driver
