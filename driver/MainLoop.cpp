#include "driver/MainLoop.h"

#include <cctype>
#include <exception>
#include <iostream>
#include <utility>

#include "common/Env.h"
#include "common/ErrorLine.h"
#include "driver/Messages.h"
#include "jobs/JobOwner.h"
#include "port/PortHolders.h"
#include "port/PortList.h"
#include "jobs/FixedTexts.h"
#include "jobs/Payloads.h"
#include "protocol/FixedTexts.h"

namespace driver {

namespace {

MainLoopSetup withDefaults(MainLoopSetup setup) {
    if (setup.output == nullptr)
        setup.output = &Output::standard();
    if (setup.commands == nullptr)
        setup.commands = &jobs::commandTable();
    if (!setup.listPorts) {
        setup.listPorts = [] { return RS232::listPorts(); };
        setup.watchPorts = true;
        if (!setup.sharedPorts)
            setup.sharedPorts = RS232::sharedPorts;
    }
    if (!setup.openChannel)
        setup.openChannel = [](tcu::TCU_Thread& channel, const ListedPort& port) {
            return channel.open(RS232::Serial(port.name, port.description, port.serial));
        };
    if (!setup.startTimer)
        setup.startTimer = [](tcu::TCU_Thread& channel, std::int64_t ms, std::function<void()> callback,
                              bool singleShot) { channel.startTimer(ms, std::move(callback), singleShot); };
    return setup;
}

// The initialisation's own jobs carry no "id" (init) or the event identifier
// (setRTC, reboot); an exception with another "id" answers a host command on
// the channel and must not spend the channel's reboot budget.
bool fromHostCommand(const jsonx::json& payload) {
    const std::string id = payload.find("id").toText();
    return !id.empty() && id != eventId();
}

ListedPort listed(const RS232::Serial& port) {
    return ListedPort{port.name(), port.description(), port.serialNumber()};
}

const char* const kNotConnected = "Not connected to TCU";

// A TCU in mode R acknowledges slowly and paces its answers: every step's
// time-out on such a channel gets this much longer.
constexpr std::int64_t kSlowAckAllowanceMs = 4000;

}  // namespace

MainLoop::MainLoop(MainLoopSetup setup)
    : setup_(withDefaults(std::move(setup))),
      output_(*setup_.output),
      commands_(*setup_.commands),
      divisor_(setup_.timeoutDivisor > 0 ? setup_.timeoutDivisor : common::timeoutDivisor()),
      defaultChannel_(-1, [this](tcu::Event event) { post(std::move(event)); }),
      init_(output_, commands_, table_, setup_.keepClock),
      holders_(setup_.sharedPorts) {
    init_.onGivenUp([this](tcu::TCU_Thread& channel) { givenUp(channel); });
}

MainLoop::~MainLoop() {
    endSearch();  // a reader waiting for the search must not wait for ever
    if (reader_)
        reader_->stop();
}

void MainLoop::endSearch() {
    {
        std::lock_guard<std::mutex> guard(searchLock_);
        searchEnded_ = true;
    }
    searchChanged_.notify_all();
}

void MainLoop::post(tcu::Event event) {
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        queue_.push_back(std::move(event));
    }
    wake_.release();
}

int MainLoop::run() {
    if (setup_.inputFd >= 0) {
        reader_ = std::make_unique<StdinReader>(
            setup_.inputFd, output_, [this](jsonx::json command) { acceptCommand(std::move(command)); },
            [this] {
                // The host has gone: end as quit does, so the serial ports
                // are closed and free for the next host.
                jsonx::json payload;
                payload.member("result") = 0;
                post(tcu::Event{jobs::kQuit, &defaultChannel_, payload});
            });
        reader_->start();
    }
    // Before the search, so that no port that comes meanwhile is missed.
    if (setup_.watchPorts)
        startWatching();
    startup();
    while (!quit_) {
        wake_.acquire();
        while (!quit_) {
            tcu::Event event;
            {
                std::lock_guard<std::mutex> guard(queueLock_);
                if (queue_.empty())
                    break;
                event = std::move(queue_.front());
                queue_.pop_front();
            }
            handle(event);
        }
    }
    return 0;
}

// On the reader's thread. A command that comes while the ports are still
// being searched waits for the search to end, so that its "ch" is checked
// against the whole table; the commands behind it wait in the pipe, in order.
void MainLoop::acceptCommand(jsonx::json command) {
    {
        std::unique_lock<std::mutex> guard(searchLock_);
        searchChanged_.wait(guard, [this] { return searchEnded_; });
    }
    const jsonx::json& ch = command.find("ch");
    tcu::TCU_Thread* channel = &defaultChannel_;
    if (ch.kind() != jsonx::json::Undefined)
        channel = &table_.resolve(ch);
    post(tcu::Event{jobs::kHostCommand, channel, std::move(command)});
}

void MainLoop::startup() {
    output_.startup(greeter());
    if (searchPorts())
        output_.startup(channelsEvent(portEntries()));
    else
        output_.startup(unableToConnect(openFailures_));
    endSearch();
    try {
        init_.begin();
    } catch (const std::exception& e) {
        tcu::TCU_Thread* channel = init_.current() != nullptr ? init_.current() : &defaultChannel_;
        post(failureEvent(*channel, e.what()));
    } catch (...) {
        tcu::TCU_Thread* channel = init_.current() != nullptr ? init_.current() : &defaultChannel_;
        post(failureEvent(*channel, kUnidentifiedException));
    }
}

bool MainLoop::searchPorts() {
    bool ok = true;
    std::vector<HolderScan::Opened> opened;
    try {
        for (const RS232::Serial& port : setup_.listPorts()) {
            if (!isCp210x(port.description()))
                continue;
            const int number = static_cast<int>(table_.size());
            auto channel = std::make_unique<tcu::TCU_Thread>(
                number, [this](tcu::Event event) { post(std::move(event)); });
            tcu::TCU_Thread& added = table_.add({std::move(channel), port.name(), port.description()});
            attachments_.attach(number, listed(port));
            const bool open = setup_.openChannel(added, listed(port));
            init_.track(added, open);
            if (open) {
                opened.push_back({&added, port.name()});
            } else {
                ok = false;
                noteOpenFailure(added);
            }
        }
    } catch (const std::exception& e) {
        jsonx::json failure;
        failure.member("exception") = e.what();
        output_.unflushed(failure);
        ok = false;
    } catch (...) {
        jsonx::json failure;
        failure.member("exception") = jobs::kUnidentifiedFailure;
        output_.unflushed(failure);
        ok = false;
    }
    holders_.request(opened);
    return ok;
}

void MainLoop::noteOpenFailure(const tcu::TCU_Thread& channel) {
    const std::string reason = channel.openFailure();
    if (reason.empty())
        return;
    failedPorts_.emplace_back(channel.portName(), reason);
    if (failedPorts_.size() == 1) {
        openFailures_ = reason;
        return;
    }
    openFailures_.clear();
    for (const auto& [name, why] : failedPorts_)
        openFailures_ += (openFailures_.empty() ? "" : "; ") + name + ": " + why;
}

tcu::Event MainLoop::failureEvent(tcu::TCU_Thread& channel, const std::string& text) {
    return tcu::Event{jobs::kException, &channel, jobs::exceptionPayload(channel.number(), text, "")};
}

void MainLoop::handle(tcu::Event& event) {
    try {
        dispatch(event);
    } catch (const std::exception& e) {
        post(failureEvent(*event.channel, e.what()));
    } catch (...) {
        post(failureEvent(*event.channel, kUnidentifiedException));
    }
}

void MainLoop::dispatch(tcu::Event& event) {
    tcu::TCU_Thread& channel = *event.channel;
    switch (event.kind) {
    case jobs::kHostCommand:
        hostCommand(channel, event.payload);
        break;
    case jobs::kJobResponse:
        handleTCUIN(channel, event.payload);
        break;
    case jobs::kException:
        exception(event);
        break;
    case jobs::kMonitor:
    case jobs::kProgress:
        forward(channel, event.payload);
        break;
    case jobs::kStartTimer:
        startTimer(channel, event.payload);
        break;
    case jobs::kStopTimer:
        stopTimer(channel);
        break;
    case jobs::kTimerExpired:
        timerExpired(channel, event.payload);
        break;
    case jobs::kQuit:
        quit();
        break;
    case jobs::kPortsChanged:
        portsChanged();
        break;
    case jobs::kChannelLost:
        channelLost(channel, event.payload);
        break;
    default:
        common::ErrorLine() << "Invalid event type " << event.kind << std::endl;
        break;
    }
}

void MainLoop::hostCommand(tcu::TCU_Thread& channel, const jsonx::json& command) {
    const std::string id = command.find("id").toText();
    const std::string name = command.find("cmd").toText();
    // The host waits for an answer to each command it sent, so a command that
    // cannot start is answered at once, whatever the channel's state: it
    // never counts as a failure of a channel's initialisation.
    auto refuse = [&](const std::string& text) {
        forward(channel, jobs::exceptionPayload(channel.number(), text, id));
    };
    if (name.empty()) {
        refuse("Mandatory parameter \"cmd\" not found");
        return;
    }
    const auto found = commands_.find(name);
    if (found == commands_.end()) {
        refuse("Command \"" + name + "\" not found");
        return;
    }
    // Until its device is back, whatever the command.
    if (attachments_.isLost(channel.number()) && name != "quit") {
        refuse(kNotConnected);
        return;
    }
    jobs::ChannelWorker* worker = channel.worker();
    if (worker == nullptr) {
        // The default channel has no link: its jobs end at their first send,
        // so they run here.
        try {
            found->second(channel.runner(), command);
        } catch (const std::exception& e) {
            refuse(e.what());
        } catch (...) {
            refuse(jobs::kUnidentifiedFailure);
        }
        return;
    }
    // Behind the channel's running job and the commands before it; a channel
    // that is still initialising holds its queue until it is ready.
    if (!worker->enqueue(found->second, command))
        refuse(protocol::kCommandQueueFull);
}

void MainLoop::handleTCUIN(tcu::TCU_Thread& channel, const jsonx::json& response) {
    const int state = init_.state(channel);
    switch (state) {
    case kIdle:
        common::ErrorLine() << "MainLoop::handleTCUIN(response): spurious response" << std::endl;
        break;
    case kInitialising:
    case kSettingClock:
    case kRebooting:
        if (init_.owns(channel))
            init_.onResponse(channel, response);
        else
            output_.message(response);  // a host command's, on a channel not ready
        break;
    case kReady:
        output_.message(response);
        break;
    case kLost:
        // A host command that finished before the device went is answered;
        // what the initialisation's own jobs return no longer matters.
        if (fromHostCommand(response))
            output_.message(response);
        break;
    default:
        common::ErrorLine() << "MainLoop::handleTCUIN(response): invalid state: " << state << std::endl;
        break;
    }
}

void MainLoop::exception(const tcu::Event& event) {
    tcu::TCU_Thread& channel = *event.channel;
    if (init_.state(channel) == kReady || !init_.owns(channel)) {
        forward(channel, event.payload);
    } else if (event.secondary) {
        // It accompanies the failure of the channel's job, which is counted
        // (and reported when the channel is given up) on its own.
    } else {
        init_.onFailure(channel, event.payload);
    }
}

void MainLoop::forward(tcu::TCU_Thread& channel, const jsonx::json& payload) {
    output_.message(forwarded(payload, channel.number()));
}

void MainLoop::startTimer(tcu::TCU_Thread& channel, const jsonx::json& payload) {
    std::int64_t interval = payload.find("data").toInt();
    if (channel.slowPacedAcks())
        interval += kSlowAckAllowanceMs;
    interval /= divisor_;
    // The expiry names the timer it belongs to: the runner drops the expiry
    // of a timer that was stopped or replaced meanwhile.
    jsonx::json expiry;
    expiry.member("timer") = payload.find("timer").toUInt();
    tcu::TCU_Thread* target = &channel;
    setup_.startTimer(
        channel, interval, [this, target, expiry] { post(tcu::Event{jobs::kTimerExpired, target, expiry}); },
        channel.timerSingleShot());
}

void MainLoop::stopTimer(tcu::TCU_Thread& channel) {
    channel.stopTimer();
}

void MainLoop::timerExpired(tcu::TCU_Thread& channel, const jsonx::json& payload) {
    const std::uint64_t timer = payload.find("timer").toUInt();
    if (channel.worker() != nullptr)
        channel.worker()->timeout(timer);
    else
        channel.runner().timeoutOf(timer);
}

void MainLoop::quit() {
    // The reader goes first, so none of its messages can follow and it no
    // longer looks channels up.
    if (reader_)
        reader_->stop();
    watcher_.reset();
    holders_.stop();
    std::vector<ChannelTable::Entry> channels = table_.takeAll();
    // Stopping a channel drops its queue: what waits there is taken first.
    std::vector<std::vector<jsonx::json>> waiting;
    for (ChannelTable::Entry& entry : channels) {
        jobs::ChannelWorker* worker = entry.channel->worker();
        waiting.push_back(worker != nullptr ? worker->takeQueued() : std::vector<jsonx::json>{});
    }
    for (ChannelTable::Entry& entry : channels)
        entry.channel->shutdown();
    // Every channel is still now. Each host command gets its one answer:
    // the one already on its way, else "Driver quitting" (the running job's
    // first, then the queue's in arrival order). Nothing else is written.
    answerPendingEvents();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        tcu::TCU_Thread& channel = *channels[i].channel;
        if (channel.runner().isRunning())
            answerQuitting(channel, channel.runner().id());
        for (const jsonx::json& command : waiting[i])
            answerQuitting(channel, command.find("id").toText());
    }
    for (ChannelTable::Entry& entry : channels)
        entry.channel.reset();
    quit_ = true;
}

// What the queue still holds when the channels have stopped: the answers
// of host commands that ended meanwhile are written, host commands that
// were never dispatched are answered "Driver quitting"; the rest (monitor
// lines, progress, the start-up's own jobs) is dropped.
void MainLoop::answerPendingEvents() {
    std::deque<tcu::Event> pending;
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        pending.swap(queue_);
    }
    for (const tcu::Event& event : pending) {
        if (event.kind == jobs::kHostCommand)
            answerQuitting(*event.channel, event.payload.find("id").toText());
        else if (event.kind == jobs::kJobResponse && fromHostCommand(event.payload))
            output_.message(event.payload);
        else if (event.kind == jobs::kException && fromHostCommand(event.payload))
            forward(*event.channel, event.payload);
    }
}

void MainLoop::answerQuitting(tcu::TCU_Thread& channel, const std::string& id) {
    // The start-up's own jobs and commands without an "id" wait for no answer.
    if (id.empty() || id == eventId())
        return;
    forward(channel, jobs::exceptionPayload(channel.number(), protocol::kDriverQuitting, id));
}

void MainLoop::startWatching() {
    try {
        watcher_ = std::make_unique<RS232::DeviceWatcher>(common::sysfsRoot(), [this](bool removed) {
            if (removed)
                portRemoved_ = true;
            if (!portsChangeQueued_.exchange(true))
                post(tcu::Event{jobs::kPortsChanged, &defaultChannel_, jsonx::json()});
        });
    } catch (const std::exception& e) {
        // The driver still serves the ports it finds at start.
        common::ErrorLine() << "Ports that come and go are not seen: " << e.what() << std::endl;
    }
}

void MainLoop::portsChanged() {
    portsChangeQueued_ = false;
    if (portRemoved_.exchange(false))
        attachments_.forgetRefusals();
    std::vector<ListedPort> listing;
    for (const RS232::Serial& port : setup_.listPorts())
        listing.push_back(listed(port));
    const PortChanges changes = attachments_.compare(listing);
    for (int number : changes.lost)
        if (tcu::TCU_Thread* channel = table_.at(static_cast<std::size_t>(number)))
            markLost(*channel, "device removed", false);
    // The channels this listing opened, for one look at their holders.
    std::vector<HolderScan::Opened> opened;
    for (const auto& [number, port] : changes.back)
        if (tcu::TCU_Thread* channel = table_.at(static_cast<std::size_t>(number)))
            if (reattach(*channel, port))
                opened.push_back({channel, port.name});
    if (!changes.added.empty()) {
        std::vector<std::pair<tcu::TCU_Thread*, std::string>> added;
        for (const ListedPort& port : changes.added)
            added.emplace_back(addChannel(port), port.name);
        // The grown table, then the new channels' initialisation.
        output_.message(channelsEvent(portEntries()));
        for (const auto& [channel, port] : added) {
            if (attachments_.isLost(channel->number()))
                continue;
            init_.attachLater(*channel);
            opened.push_back({channel, port});
        }
    }
    holders_.request(opened);
}

void MainLoop::channelLost(tcu::TCU_Thread& channel, const jsonx::json& payload) {
    // A report of an attachment that has ended already changes nothing.
    if (payload.find("attachment").toUInt() != channel.attachment())
        return;
    markLost(channel, payload.find("reason").toText(), true);
}

void MainLoop::markLost(tcu::TCU_Thread& channel, const std::string& reason, bool linkSawIt) {
    const int number = channel.number();
    if (number < 0 || attachments_.isLost(number))
        return;
    attachments_.lose(number);
    // A job still running ends with the reason. When the link saw the loss
    // it has asked for that already, and a second request could meet the
    // next job.
    jobs::ChannelWorker* worker = channel.worker();
    if (worker != nullptr) {
        worker->hold();  // until the device is back and initialised
        if (!linkSawIt)
            worker->failure(reason);
    }
    channel.close();
    output_.message(disconnectIndication(number, attachments_.port(number).name, unpluggedReason(reason)));
    failQueued(channel);
    init_.lose(channel);
}

// What waits for a channel that has no device is answered at once, each once.
void MainLoop::failQueued(tcu::TCU_Thread& channel) {
    jobs::ChannelWorker* worker = channel.worker();
    if (worker == nullptr)
        return;
    for (const jsonx::json& command : worker->takeQueued())
        forward(channel, jobs::exceptionPayload(channel.number(), kNotConnected, command.find("id").toText()));
}

bool MainLoop::reattach(tcu::TCU_Thread& channel, const ListedPort& port) {
    attachments_.attach(channel.number(), port);
    if (!setup_.openChannel(channel, port)) {
        // Still lost: the next change of the ports tries again (a new
        // node may need a moment before its owner lets us open it).
        attachments_.lose(channel.number());
        refused(channel);
        return false;
    }
    init_.attachLater(channel);
    return true;
}

tcu::TCU_Thread* MainLoop::addChannel(const ListedPort& port) {
    // Numbers are never reused: the table only grows.
    const int number = static_cast<int>(table_.size());
    auto made = std::make_unique<tcu::TCU_Thread>(number, [this](tcu::Event event) { post(std::move(event)); });
    tcu::TCU_Thread& channel = table_.add({std::move(made), port.name, port.description});
    attachments_.attach(number, port);
    if (!setup_.openChannel(channel, port)) {
        attachments_.lose(number);
        init_.lose(channel);
        refused(channel);
    }
    return &channel;
}

void MainLoop::refused(tcu::TCU_Thread& channel) {
    jsonx::json payload = jobs::exceptionPayload(channel.number(), "Unable to connect", "");
    const std::string reason = channel.openFailure();
    if (!reason.empty())
        payload.member("reason") = reason;
    forward(channel, payload);
}

void MainLoop::givenUp(tcu::TCU_Thread& channel) {
    // Back but unable to initialise: lost again, with its port closed,
    // until the device is plugged in anew.
    attachments_.refuse(channel.number());
    channel.close();
}

std::vector<PortEntry> MainLoop::portEntries() const {
    std::vector<PortEntry> entries = table_.ports();
    for (PortEntry& entry : entries) {
        if (!attachments_.known(entry.channel))
            continue;
        const ListedPort port = attachments_.port(entry.channel);
        entry.name = port.name;
        entry.description = port.description;
        entry.serial = port.serial;
        entry.lost = attachments_.isLost(entry.channel);
    }
    return entries;
}

}  // namespace driver
