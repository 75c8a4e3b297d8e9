#include "driver/Initialisation.h"

#include <algorithm>
#include <stdexcept>

#include "driver/Messages.h"
#include "jobs/Clock.h"
#include "jobs/JobOwner.h"
#include "jobs/Payloads.h"
#include "protocol/TcuClock.h"

namespace driver {

Initialisation::Initialisation(Output& output, const jobs::CommandTable& commands, ChannelTable& table,
                               bool keepClock)
    : output_(output), commands_(commands), table_(table), keepClock_(keepClock) {}

void Initialisation::track(tcu::TCU_Thread& channel, bool opened) {
    StartupRecord& r = record(channel);
    r.state = opened ? kInitialising : kIdle;
    r.identity.channel = channel.number();
    if (channel.worker() != nullptr)
        channel.worker()->hold();
}

StartupRecord& Initialisation::record(const tcu::TCU_Thread& channel) {
    return records_[&channel];
}

int Initialisation::state(const tcu::TCU_Thread& channel) const {
    const auto found = records_.find(&channel);
    return found == records_.end() ? kIdle : found->second.state;
}

bool Initialisation::givenUp(const tcu::TCU_Thread& channel) const {
    const auto found = records_.find(&channel);
    return found != records_.end() && found->second.givenUp;
}

void Initialisation::begin() {
    next_ = 0;
    advance();
}

void Initialisation::advance() {
    current_ = nullptr;
    currentLater_ = false;
    if (!done_) {
        tcu::TCU_Thread* channel = table_.at(next_);
        // A channel whose device has gone meanwhile waits for it instead.
        while (channel != nullptr && state(*channel) == kLost)
            channel = table_.at(++next_);
        if (channel != nullptr) {
            ++next_;
            current_ = channel;
            startInit(*channel);
            return;
        }
        done_ = true;
        output_.message(initDone());
    }
    if (later_.empty())
        return;
    current_ = later_.front();
    later_.pop_front();
    currentLater_ = true;
    retries_ = 0;
    startInit(*current_);
}

void Initialisation::attachLater(tcu::TCU_Thread& channel) {
    // Its commands wait until it is ready, as at start-up.
    StartupRecord& r = record(channel);
    r.state = kInitialising;
    r.givenUp = false;
    r.identity.channel = channel.number();
    if (channel.worker() != nullptr)
        channel.worker()->hold();
    // The start-up's walk of the table still comes to it.
    if (!done_ && static_cast<std::size_t>(channel.number()) >= next_)
        return;
    if (current_ == &channel || std::find(later_.begin(), later_.end(), &channel) != later_.end())
        return;
    later_.push_back(&channel);
    if (done_ && current_ == nullptr)
        advance();
}

void Initialisation::lose(tcu::TCU_Thread& channel) {
    record(channel).state = kLost;
    later_.erase(std::remove(later_.begin(), later_.end(), &channel), later_.end());
    if (current_ == &channel)
        advance();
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

// Ahead of the channel's queue, which stays held until the channel is ready:
// no host job runs on a channel before that, so none is in the way.
void Initialisation::startJob(tcu::TCU_Thread& channel, const std::string& name, const jsonx::json& command) {
    const jobs::Handler& run = handler(name);
    if (channel.worker() != nullptr)
        channel.worker()->startOwn(run, command);
    else
        run(channel.runner(), command);
}

void Initialisation::startInit(tcu::TCU_Thread& channel) {
    record(channel).state = kInitialising;
    // A null command: the init job's messages carry no command "id".
    startJob(channel, "init", jsonx::nullValue());
}

void Initialisation::onResponse(tcu::TCU_Thread& channel, const jsonx::json& response) {
    StartupRecord& r = record(channel);
    switch (r.state) {
    case kInitialising: {
        const jsonx::json& result = response.find("result");
        ChannelIdentity identity;
        identity.channel = channel.number();
        identity.rm = result.find("rm").toBool();
        jsonx::json ip = result.find("ip");
        jsonx::json mac = result.find("mac");
        for (std::size_t i = 0; i < 2; ++i)
            identity.ip[i] = static_cast<std::uint8_t>(ip.element(i).toInt() & 0xFF);
        for (std::size_t i = 0; i < 4; ++i)
            identity.mac[i] = static_cast<std::uint8_t>(mac.element(i).toInt() & 0xFF);
        // The PC's clock once, for the offset and the decision alike.
        const jobs::ClockFields tcu = jobs::tcuClockFrom(result.find("time"));
        const jobs::ClockFields pc = jobs::localClockNow();
        identity.clockOffsetS = protocol::clockOffsetSeconds(jobs::civilTime(tcu), jobs::civilTime(pc));
        r.identity = identity;
        channel.setSlowPacedAcks(identity.rm);
        if (!keepClock_ && jobs::clockNeedsSetting(tcu, pc))
            setClock(channel);
        else
            ready(channel);
        break;
    }
    case kSettingClock:
        ready(channel);
        break;
    case kRebooting:
        startInit(channel);
        break;
    default:
        break;
    }
}

void Initialisation::setClock(tcu::TCU_Thread& channel) {
    record(channel).state = kSettingClock;
    jsonx::json command = ownCommand(channel, "setRTC");
    command.member("data") = jobs::clockData(jobs::localClockNow());
    startJob(channel, "setRTC", command);
}

void Initialisation::ready(tcu::TCU_Thread& channel) {
    StartupRecord& r = record(channel);
    r.state = kReady;
    // A device plugged back may be on another port name than before: the
    // announcements after the first name the port it is on now.
    if (r.announced)
        r.identity.port = channel.portName();
    r.announced = true;
    output_.message(connectIndication(r.identity));
    // The commands that waited for the channel run now, in arrival order.
    if (channel.worker() != nullptr)
        channel.worker()->release();
    advance();
}

void Initialisation::onFailure(tcu::TCU_Thread& channel, const jsonx::json& payload) {
    const int spent = retries_++;
    if (spent < kRebootBudget) {
        reboot(channel);
        return;
    }
    giveUp(channel, payload);
    if (table_.at(next_) != nullptr)
        retries_ = 0;
    // A device that came back and cannot be initialised counts as lost
    // again; one of the start-up keeps its state, as it always did.
    if (currentLater_) {
        record(channel).state = kLost;
        if (givenUp_)
            givenUp_(channel);
    }
    advance();
}

// The channel keeps its state and is never ready. The commands that waited
// for it are answered "Not connected to TCU", each once; later ones run as
// on any channel that is not ready (their handlers decide).
void Initialisation::giveUp(tcu::TCU_Thread& channel, const jsonx::json& payload) {
    record(channel).givenUp = true;
    output_.message(forwarded(payload, channel.number()));
    jobs::ChannelWorker* worker = channel.worker();
    if (worker == nullptr)
        return;
    for (const jsonx::json& command : worker->takeQueued())
        output_.message(forwarded(jobs::exceptionPayload(channel.number(), "Not connected to TCU",
                                                         command.find("id").toText()),
                                  channel.number()));
    worker->release();
}

void Initialisation::reboot(tcu::TCU_Thread& channel) {
    record(channel).state = kRebooting;
    startJob(channel, "reboot", ownCommand(channel, "reboot"));
}

}  // namespace driver
