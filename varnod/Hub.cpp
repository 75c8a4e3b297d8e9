#include "varnod/Hub.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "client/Protocol.h"
#include "client/UnitJson.h"
#include "common/EventId.h"
#include "protocol/ReaderErrorText.h"
#include "varnod/Journal.h"
#include "varnod/Notices.h"

namespace varnod {

namespace {

using Clock = std::chrono::steady_clock;

// How long the driver has to end after quit, and after its output ended.
constexpr std::chrono::milliseconds kQuitBound{10000};
constexpr std::chrono::milliseconds kReapBound{5000};
// How long a client that quit, or varnod on its way out, waits for a
// client to take what is still queued for it.
constexpr std::chrono::milliseconds kFlushBound{1000};
// Accepting pauses this long when the process is out of descriptors.
constexpr std::chrono::milliseconds kAcceptPause{1000};

bool blank(const std::string& raw) {
    return raw.find_first_not_of(" \t\r\n") == std::string::npos;
}

// What comes before the JSON text of a message (the driver's line feed).
std::string leadOf(const std::string& raw) {
    return raw.substr(0, raw.find_first_not_of(" \t\r\n"));
}

std::string idText(const jsonx::json& command) {
    const jsonx::json& id = command.find("id");
    switch (id.kind()) {
    case jsonx::json::Array:
    case jsonx::json::Object:
        return std::string();  // no text; the driver reads it as none
    default:
        return id.toText();
    }
}

// Whether the driver's reader names the command's id when it refuses it:
// a text or a whole number, not empty.
bool namedInErrors(const jsonx::json& command) {
    const jsonx::json& id = command.find("id");
    switch (id.kind()) {
    case jsonx::json::String:
        return !id.text().empty();
    case jsonx::json::Integer:
    case jsonx::json::Unsigned:
        return true;
    default:
        return false;
    }
}

int channelOf(const jsonx::json& command) {
    const jsonx::json& ch = command.find("ch");
    if (ch.kind() == jsonx::json::Undefined) return -1;
    try {
        return static_cast<int>(static_cast<std::int32_t>(ch.toInt()));
    } catch (const std::exception&) {
        return -1;
    }
}

int millisUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 60000 ? 60000 : static_cast<int>(left);
}

}  // namespace

Hub::Hub(Listener listener, DriverSetup driver)
    : listener_(std::move(listener)),
      setup_(std::move(driver)),
      units_({}, [](int, const std::string& note) { tell(note); }) {
    startDriver();
}

Hub::~Hub() = default;

void Hub::startDriver() {
    try {
        driver_ = std::make_unique<DriverChild>(setup_.program, setup_.args);
    } catch (const client::ChildError& e) {
        throw std::runtime_error(e.what());
    }
}

int Hub::run(int stopFd) {
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> owners;
    Clock::time_point acceptAgain{};
    for (;;) {
        fds.clear();
        owners.clear();
        const bool accepting = Clock::now() >= acceptAgain;
        fds.push_back({stopFd, POLLIN, 0});
        fds.push_back({accepting ? listener_.fd() : -1, POLLIN, 0});
        fds.push_back({driver_->outputFd(), POLLIN, 0});
        fds.push_back({driver_->inputFd(), POLLOUT, 0});
        const bool driverTakes = driver_->queued() < kDriverInputBound;
        Clock::time_point wake = accepting ? Clock::time_point::max() : acceptAgain;
        for (const auto& entry : clients_) {
            const Client& client = *entry.second;
            short events = 0;
            if (client.reading() && driverTakes) events |= POLLIN;
            if (client.waiting() > 0) events |= POLLOUT;
            fds.push_back({client.fd(), events, 0});
            owners.push_back(entry.first);
        }
        for (const auto& entry : quitting_) wake = std::min(wake, entry.second);
        const int timeout = wake == Clock::time_point::max() ? -1 : millisUntil(wake);
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (fds[0].revents) return stop(0);
        if (fds[2].revents) {
            driver_->readSome([this](const std::string& raw) { onDriverMessage(raw); });
            if (driver_->outputEnded() && !onDriverEnded()) return stop(1);
            flushDue();
        }
        if (fds[3].revents) driver_->writeSome();
        for (std::size_t i = 0; i < owners.size(); ++i) {
            const pollfd& p = fds[4 + i];
            if (p.revents == 0) continue;
            const auto it = clients_.find(owners[i]);
            if (it == clients_.end() || doomed_.count(owners[i])) continue;
            Client& client = *it->second;
            if ((p.revents & POLLOUT) && !client.flush()) {
                drop(client, "");
                continue;
            }
            if (p.revents & POLLIN) {
                readClient(client);
            } else if ((p.revents & (POLLHUP | POLLERR)) && !(p.events & POLLOUT)) {
                drop(client, "");
            }
        }
        if (fds[1].revents) {
            try {
                acceptClients();
            } catch (const std::exception& e) {
                tell(std::string(e.what()) + "; accepting again in " + std::to_string(kAcceptPause.count()) + " ms");
                acceptAgain = Clock::now() + kAcceptPause;
            }
        }
        flushDue();
        sweep();
    }
}

void Hub::acceptClients() {
    // A bounded number per round, so a flood of connections does not keep
    // the driver's messages waiting.
    for (int round = 0; round < 64; ++round) {
        const int fd = listener_.accept();
        if (fd < 0) return;
        Peer peer;
        try {
            peer = peerOf(fd);
        } catch (const std::exception& e) {
            tell(std::string("a connection was closed: ") + e.what());
            ::close(fd);
            continue;
        }
        std::string why = refusal(peer, listener_.owner());
        if (why.empty() && clients_.size() >= kMaxClients)
            why = "varnod serves " + std::to_string(kMaxClients) + " clients already";
        if (!why.empty()) {
            tell("refused a connection of process " + std::to_string(peer.pid) + ": " + why);
            refuse(fd, why);
            continue;
        }
        const std::uint64_t number = nextClient_++;
        auto client = std::make_unique<Client>(number, fd, std::move(peer));
        // The picture first; whatever the driver says next follows it.
        const std::string picture = picture_.replay();
        Client& added = *client;
        clients_.emplace(number, std::move(client));
        if (!picture.empty() && added.send(picture) != Client::Sent::Ok) drop(added, "");
    }
}

void Hub::refuse(int fd, const std::string& reason) {
    // Said once, as far as the socket takes it at once, then closed.
    const std::string bytes = notice(kConnectionRefused, reason);
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)n;
    ::close(fd);
}

void Hub::readClient(Client& client) {
    const bool open = client.receive([this, &client](const std::string& text) { onCommand(client, text); },
                                     [this, &client](const std::string& held) { onOverlong(client, held); });
    if (!open) {
        drop(client, "");
        return;
    }
    // A client that has closed its input still gets the answers to what it
    // sent, then the connection closes.
    if (client.inputEnded() && !quitting_.count(client.number()) && inFlight_.countFor(client.number()) == 0)
        quitting_.emplace(client.number(), Clock::now() + kFlushBound);
}

void Hub::onCommand(Client& client, const std::string& text) {
    // Bytes after a quit in the same read are not commands any more.
    if (quitting_.count(client.number()) || doomed_.count(client.number())) return;
    jsonx::json command;
    try {
        command = jsonx::json::parse(text);
    } catch (const std::exception&) {
        // The driver's reader fails on it the same way and says so; that
        // error is this client's alone.
        readerErrors_.expect(client.number(), text);
        driver_->send(text + "\x02\n");
        return;
    }
    if (command.kind() != jsonx::json::Object) {
        // The driver reads no member of it: it is a command without "cmd".
        command = jsonx::json::make(jsonx::json::Object);
    } else {
        const jsonx::json& cmd = command.find("cmd");
        if (cmd.kind() == jsonx::json::String && cmd.text() == "quit") {
            // Quits this connection, not the driver the others share.
            client.stopReading();
            quitting_.emplace(client.number(), Clock::now() + kFlushBound);
            return;
        }
        if (cmd.kind() == jsonx::json::String && cmd.text() == client::kHubUnitsCommand) {
            answerUnits(client, command);
            return;
        }
    }
    PendingCommand pending;
    pending.client = client.number();
    pending.id = idText(command);
    pending.ch = channelOf(command);
    pending.quoted = protocol::quotedStart(text);
    pending.idInErrors = namedInErrors(command);
    const std::string driverId = inFlight_.add(std::move(pending));
    command.member("id") = driverId;
    std::string bytes = client::frameCommand(command);
    // The text as the driver's reader takes it: without the 0x02 0x0A.
    inFlight_.find(driverId)->sentQuoteSize = protocol::quotedSize(std::string_view(bytes.data(), bytes.size() - 2));
    driver_->send(bytes);
}

void Hub::answerUnits(Client& client, const jsonx::json& command) {
    jsonx::json response = jsonx::json::make(jsonx::json::Object);
    response.member("id") = command.find("id").kind() == jsonx::json::Undefined ? jsonx::json(std::string())
                                                                               : command.find("id");
    const jsonx::json& ch = command.find("ch");
    if (ch.kind() != jsonx::json::Undefined && ch.kind() != jsonx::json::Integer && ch.kind() != jsonx::json::Unsigned) {
        response.member("exception") = "Invalid \"ch\": a channel number expected";
    } else {
        const int channel = ch.kind() == jsonx::json::Undefined ? -1 : channelOf(command);
        response.member("result") = client::siteUnitsJson(units_, client::WallClock::now(), channel < 0 ? -1 : channel);
    }
    // The units of every TCU may be a few mebibytes: more than the bound of what waits for a client.
    deliver(client.number(), framed(response.dump()), true);
}

void Hub::onOverlong(Client& client, const std::string& held) {
    if (quitting_.count(client.number()) || doomed_.count(client.number())) return;
    // The driver's reader gives up on it at the same byte, with its own
    // words; what it held is passed on with one byte more to get there.
    readerErrors_.expect(client.number(), held);
    driver_->send(held + "~\x02\n");
}

void Hub::onDriverMessage(const std::string& raw) {
    if (blank(raw)) return;
    jsonx::json message;
    try {
        message = jsonx::json::parse(raw);
    } catch (const std::exception& e) {
        tell(std::string("the driver wrote a message that is no JSON (") + e.what() + "); passed on as it is");
        broadcast(raw + '\0');
        return;
    }
    const client::MessageKind kind = client::kindOf(message);
    const jsonx::json& id = message.find("id");
    if (kind == client::MessageKind::Monitor) units_.hear(message, client::WallClock::now());
    else if (kind == client::MessageKind::Info) units_.observe(message);

    if (kind == client::MessageKind::Exception && isReaderError(message)) {
        if (std::optional<ReaderErrors::Owner> owner = readerErrors_.claim(message, inFlight_)) {
            deliver(owner->client, leadOf(raw) + owner->message.dump() + '\0');
            return;
        }
    } else if (id.kind() == jsonx::json::String && InFlight::split(id.text())) {
        const PendingCommand* command = inFlight_.find(id.text());
        if (!command) return;  // its client has gone, or it had its answer
        const std::uint64_t client = command->client;
        const bool final = kind == client::MessageKind::Response || kind == client::MessageKind::Exception;
        // The driver fills an empty id of events with the event identifier,
        // never that of a response.
        std::string own = command->id.empty() && kind != client::MessageKind::Response
                              ? std::string(common::kEventIdText)
                              : command->id;
        if (final) inFlight_.finish(id.text());
        message.member("id") = std::move(own);
        deliver(client, leadOf(raw) + message.dump() + '\0');
        // A client waiting only for its answers is done with the last one.
        const auto it = clients_.find(client);
        if (it != clients_.end() && it->second->inputEnded() && inFlight_.countFor(client) == 0)
            quitting_.emplace(client, Clock::now() + kFlushBound);
        return;
    }
    std::string bytes = raw;
    bytes += '\0';
    picture_.observe(message, bytes);
    broadcast(bytes);
}

bool Hub::onDriverEnded() {
    const int code = driver_->reap(kReapBound);
    lastEnd_ = client::exitText(code);
    const std::string reason = "the driver ended (" + lastEnd_ + ")";
    tell(reason);
    for (const Picture::Port& port : picture_.ports())
        if (!port.lost) broadcast(driverEndedIndication(port.channel, port.name, reason));
    for (const PendingCommand& command : inFlight_.takeAll()) deliver(command.client, driverRestarted(command.ch, command.id));
    readerErrors_.clear();
    picture_.clear();
    for (const auto& entry : clients_)
        if (entry.second->inputEnded() && !quitting_.count(entry.first))
            quitting_.emplace(entry.first, Clock::now() + kFlushBound);

    std::string failure;
    if (!restarts_.take(Clock::now())) {
        failure = "it ended " + std::to_string(RestartBudget::kRestarts + 1) + " times within " +
                  std::to_string(RestartBudget::kWindow.count()) + " s, the last time with " + lastEnd_;
    } else {
        try {
            startDriver();
            return true;
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    tell(std::string(kDriverGivenUp) + ": " + failure);
    broadcast(notice(kDriverGivenUp, failure));
    return false;
}

void Hub::deliver(std::uint64_t number, const std::string& bytes, bool ownAnswer) {
    const auto it = clients_.find(number);
    if (it == clients_.end() || doomed_.count(number)) return;
    Client& client = *it->second;
    if (!client.due()) due_.push_back(number);
    switch (ownAnswer ? client.queueAnswer(bytes) : client.queue(bytes)) {
    case Client::Sent::Ok:
        return;
    case Client::Sent::OverBound:
        drop(client, "cut off: more than " + std::to_string(Client::kOutputBound / (1024 * 1024)) +
                         " MiB waited for it");
        return;
    case Client::Sent::Failed:
        drop(client, "");
        return;
    }
}

void Hub::flushDue() {
    for (const std::uint64_t number : due_) {
        const auto it = clients_.find(number);
        if (it == clients_.end() || doomed_.count(number) || !it->second->due()) continue;
        if (!it->second->flush()) drop(*it->second, "");
    }
    due_.clear();
}

void Hub::broadcast(const std::string& bytes) {
    for (const auto& entry : clients_)
        if (!quitting_.count(entry.first)) deliver(entry.first, bytes);
}

void Hub::drop(Client& client, const std::string& why) {
    if (!why.empty()) tell(client.name() + " " + why);
    doomed_.insert(client.number());
}

void Hub::sweep() {
    const auto now = Clock::now();
    for (auto it = quitting_.begin(); it != quitting_.end();) {
        const auto client = clients_.find(it->first);
        if (client == clients_.end() || client->second->waiting() == 0 || now >= it->second) {
            doomed_.insert(it->first);
            it = quitting_.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::uint64_t number : doomed_) clients_.erase(number);
    doomed_.clear();
}

int Hub::stop(int code) {
    if (code == 0 && !driver_->outputEnded()) {
        // The driver answers what waits ("Driver quitting"); those answers
        // still reach their clients.
        const int driverCode = driver_->quit(kQuitBound, [this](const std::string& raw) { onDriverMessage(raw); });
        if (driverCode != 0) tell("the driver ended with " + client::exitText(driverCode));
    }
    // What is queued for the clients goes out within a bound.
    const auto deadline = Clock::now() + kFlushBound;
    for (;;) {
        sweep();
        std::vector<pollfd> fds;
        for (const auto& entry : clients_)
            if (entry.second->waiting() > 0) fds.push_back({entry.second->fd(), POLLOUT, 0});
        if (fds.empty() || Clock::now() >= deadline) break;
        if (::poll(fds.data(), fds.size(), millisUntil(deadline)) <= 0) break;
        for (const auto& entry : clients_)
            if (entry.second->waiting() > 0 && !entry.second->flush()) doomed_.insert(entry.first);
    }
    clients_.clear();
    return code;
}

}  // namespace varnod
