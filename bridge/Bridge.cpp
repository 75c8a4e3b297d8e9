#include "bridge/Bridge.h"

#include "client/HubConnection.h"

#include <mosquitto.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <variant>

#include "bridge/CommandCheck.h"
#include "client/FrameDecoder.h"
#include "client/Protocol.h"

namespace bridge {

namespace {

long long unixNow() { return static_cast<long long>(std::time(nullptr)); }

// ISO 8601 in UTC with milliseconds: 2026-12-31T09:12:34.567Z.
std::string isoNow() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    ::gmtime_r(&ts.tv_sec, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ts.tv_nsec / 1000000);
    return text;
}

// The TCU's clock (its local time) minus this PC's local time, in seconds;
// nothing when the clock object is incomplete.
std::optional<long> clockOffset(const jsonx::json& clock) {
    for (const char* key : {"year", "month", "day", "hour", "min", "sec"})
        if (clock.find(key).kind() != jsonx::json::Integer && clock.find(key).kind() != jsonx::json::Unsigned)
            return std::nullopt;
    std::tm tcu{};
    long year = static_cast<long>(clock.find("year").toInt());
    if (year < 100) year += 2000;
    tcu.tm_year = static_cast<int>(year - 1900);
    tcu.tm_mon = static_cast<int>(clock.find("month").toInt() - 1);
    tcu.tm_mday = static_cast<int>(clock.find("day").toInt());
    tcu.tm_hour = static_cast<int>(clock.find("hour").toInt());
    tcu.tm_min = static_cast<int>(clock.find("min").toInt());
    tcu.tm_sec = static_cast<int>(clock.find("sec").toInt());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // Both read as the same zone's wall clock, so the zone drops out.
    return static_cast<long>(::timegm(&tcu) - ::timegm(&local));
}

bool isInteger(const jsonx::json& v) {
    return v.kind() == jsonx::json::Integer || v.kind() == jsonx::json::Unsigned;
}

}  // namespace

Bridge::Bridge(const Options& options, const Credentials* credentials, const std::string& driverProgram)
    : options_(options), topics_(options.prefix, options.site), out_(kOutBudgetBytes) {
    MqttSettings settings;
    settings.broker = options.broker;
    settings.tls = options.useTls();
    settings.caFile = options.tlsCa;
    settings.clientId = topics_.clientId();
    if (credentials) {
        settings.username = credentials->username;
        settings.password = credentials->password;
    }
    settings.willTopic = topics_.availability();
    settings.willPayload = "offline";
    MqttCallbacks callbacks;
    callbacks.connected = [this] { onConnected(); };
    callbacks.disconnected = [this](const std::string& why) { onDisconnected(why); };
    callbacks.message = [this](const IncomingMessage& m) { onCommand(m); };
    session_ = std::make_unique<MqttSession>(settings, std::move(callbacks));
    // The session copied them into the library; no second copy stays here.
    std::fill(settings.password.begin(), settings.password.end(), '\0');
    // varnod's driver when one runs (or the one named): the TCUs are then
    // shared with the PC's other programs.
    std::unique_ptr<client::HubConnection> hub;
    if (!options.noHub) hub = client::connectToHub(options.hub.empty() ? std::nullopt : std::optional<std::string>(options.hub));
    driver_ = hub ? std::make_unique<DriverChild>(std::move(hub)) : std::make_unique<DriverChild>(driverProgram);
}

Bridge::~Bridge() = default;

// --- broker side -------------------------------------------------------------

void Bridge::tryConnect() {
    reconnectPending_ = false;
    session_->beginConnect();
}

void Bridge::onConnectAttemptEnded() {
    std::string why;
    if (session_->finishConnect(why)) return;
    std::cerr << "VarnoBridge: cannot reach the broker " << options_.broker.host << ":" << options_.broker.port
              << ": " << why << "; trying again in " << backoff_.count() << " ms\n";
    reconnectPending_ = true;
    reconnectAt_ = Clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, kMaxBackoff);
}

void Bridge::onConnected() {
    backoff_ = kFirstBackoff;
    std::cerr << "VarnoBridge: connected to the broker " << options_.broker.host << ":" << options_.broker.port
              << "\n";
    session_->subscribe(topics_.commandSubscription(), 1);
    // Availability first, ahead of whatever waited for the broker.
    out_.unpop(OutMessage{topics_.availability(), "online", 1, true, MessageClass::State, true, std::nullopt});
    // The broker may have lost what it held: everything retained goes out again.
    discoverySent_.clear();
    for (const auto& [ch, tcu] : model_.channels()) {
        (void)tcu;
        publishState(ch);
    }
}

void Bridge::onDisconnected(const std::string& why) {
    if (stopping_) return;
    std::cerr << "VarnoBridge: lost the broker (" << why << "); reconnecting in " << backoff_.count() << " ms\n";
    reconnectPending_ = true;
    reconnectAt_ = Clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, kMaxBackoff);
}

void Bridge::push(OutMessage message) {
    out_.push(std::move(message));
    pump();
}

void Bridge::pump() {
    while (session_->canPublish()) {
        std::optional<OutMessage> next = out_.pop();
        if (!next) break;
        if (!session_->publish(*next)) {
            out_.unpop(std::move(*next));
            break;
        }
    }
    const OutBuffer::Dropped dropped = out_.takeDropped();
    if (dropped.monitor || dropped.gauges)
        std::cerr << "VarnoBridge: broker too slow or away: dropped " << dropped.monitor << " monitor lines and "
                  << dropped.gauges << " gauge messages to stay within " << out_.budget() << " bytes\n";
}

bool Bridge::acceptableResponseTopic(const std::string& topic) const {
    if (topic.empty() || topic.find_first_of("+#") != std::string::npos) return false;
    // A reply must never land on a command topic and run as a command.
    bool matches = false;
    mosquitto_topic_matches_sub(topics_.commandSubscription().c_str(), topic.c_str(), &matches);
    return !matches;
}

void Bridge::reply(const std::string& tcu, const std::string& id, const std::optional<std::string>& responseTopic,
                   const std::optional<std::string>& correlation, const jsonx::json& payload, bool final) {
    const std::string text = payload.dump();
    const std::string topic = id.empty() ? topics_.replyRoot(tcu) : topics_.reply(tcu, id);
    // Progress replaces older progress while it waits; a final answer never is replaced.
    push(OutMessage{topic, text, 1, false, MessageClass::Reply, !final, std::nullopt});
    if (responseTopic) {
        if (acceptableResponseTopic(*responseTopic))
            push(OutMessage{*responseTopic, text, 1, false, MessageClass::Reply, false, correlation});
        else
            std::cerr << "VarnoBridge: response topic \"" << *responseTopic
                      << "\" not used: it is no topic to publish to, or a command topic\n";
    }
}

void Bridge::refuse(const std::string& tcu, const std::string& id, const IncomingMessage& message,
                    const std::string& text, const std::string& reason) {
    jsonx::json answer = jsonx::json::make(jsonx::json::Object);
    answer.member("exception") = text;
    answer.member("reason") = reason;
    answer.member("id") = id;
    std::cerr << "VarnoBridge: command for " << tcu << " refused: " << reason << "\n";
    reply(tcu, id, message.responseTopic, message.correlation, answer, true);
}

void Bridge::onCommand(const IncomingMessage& message) {
    const std::optional<std::string> tcu = topics_.tcuOfCommand(message.topic);
    if (!tcu) return;  // not a command topic of this site
    if (stopping_) {
        const CheckResult checked = checkCommand(message.payload);
        const auto* command = std::get_if<CheckedCommand>(&checked);
        const std::string id = command ? command->id : std::string();
        refuse(*tcu, id, message, "Bridge stopping", "the bridge is shutting down: send the command again when it is back");
        return;
    }
    CheckResult checked = checkCommand(message.payload);
    if (auto* refusal = std::get_if<Refusal>(&checked)) {
        refuse(*tcu, refusal->id, message, "Command refused", refusal->reason);
        return;
    }
    CheckedCommand& command = std::get<CheckedCommand>(checked);
    switch (pending_.seen(*tcu, command.id, message.payload)) {
    case PendingCommands::Seen::Redelivered:
        std::cerr << "VarnoBridge: command " << command.id << " for " << *tcu
                  << " delivered again by the broker; it runs and is answered once\n";
        return;
    case PendingCommands::Seen::Reused:
        refuse(*tcu, command.id, message, "Command refused",
               "id \"" + command.id + "\" was used for another command: each command needs its own id");
        return;
    case PendingCommands::Seen::New: break;
    }
    const std::optional<int> ch = model_.channelOf(*tcu);
    if (!ch) {
        refuse(*tcu, command.id, message, "Unknown TCU",
               "no TCU " + *tcu + " on site " + options_.site + ": see " + topics_.state("+") + " for the TCUs there");
        return;
    }
    if (pending_.countFor(*ch) >= PendingCommands::kMaxPerChannel || driver_->queuedInputBytes() > kMaxDriverInput) {
        refuse(*tcu, command.id, message, "Command queue full", "too many commands waiting for this TCU");
        return;
    }
    PendingCommand entry;
    entry.ch = *ch;
    entry.tcu = *tcu;
    entry.id = command.id;
    entry.payload = message.payload;
    entry.responseTopic = message.responseTopic;
    entry.correlation = message.correlation;
    entry.cmd = command.cmd;
    const std::string driverId = pending_.add(std::move(entry));
    jsonx::json out = jsonx::json::make(jsonx::json::Object);
    out.member("cmd") = command.cmd;
    out.member("ch") = *ch;
    out.member("id") = driverId;
    if (command.data.kind() != jsonx::json::Undefined) out.member("data") = command.data;
    driver_->send(out);
    driver_->writeSome();
}

// --- driver side -------------------------------------------------------------

void Bridge::onDriverMessage(const jsonx::json& message) {
    if (message.kind() != jsonx::json::Object) return;
    const std::string id = message.find("id").toText();
    switch (client::kindOf(message)) {
    case client::MessageKind::Progress:
        onAnswer(message, false);
        return;
    case client::MessageKind::Monitor:
        onMonitor(message);
        return;
    case client::MessageKind::Info:
        onInfo(message.find("info"));
        return;
    case client::MessageKind::Exception:
        if (pending_.find(id)) onAnswer(message, true);
        else onUnsolicitedException(message);
        return;
    case client::MessageKind::Response:
        if (pending_.find(id)) onAnswer(message, true);
        else if (!id.empty() && id.rfind("vb-", 0) == 0)
            std::cerr << "VarnoBridge: a second answer for command " << id << " from the driver was not passed on\n";
        return;
    }
}

void Bridge::onInfo(const jsonx::json& info) {
    const std::string event = info.find("event").toText();
    const jsonx::json& data = info.find("data");
    if (event == "channels") {
        publishStates(model_.onChannels(data));
    } else if (event == "connect_indication") {
        const int ch = static_cast<int>(data.find("ch").toInt());
        publishStates(model_.onConnect(data));
        askClock(ch);
    } else if (event == "disconnect_indication") {
        publishStates(model_.onDisconnect(data));
    } else if (event == "init_done") {
        publishStates(model_.onInitDone());
    }
}

void Bridge::askClock(int ch) {
    PendingCommand entry;
    entry.ch = ch;
    entry.internal = true;
    entry.cmd = "getRTC";
    const std::string driverId = pending_.add(std::move(entry));
    jsonx::json out = jsonx::json::make(jsonx::json::Object);
    out.member("cmd") = "getRTC";
    out.member("ch") = ch;
    out.member("id") = driverId;
    driver_->send(out);
    driver_->writeSome();
}

void Bridge::onMonitor(const jsonx::json& message) {
    const jsonx::json& chValue = message.find("ch");
    const int ch = isInteger(chValue) ? static_cast<int>(chValue.toInt()) : -1;
    const TcuState* tcu = model_.channel(ch);
    jsonx::json line = jsonx::json::make(jsonx::json::Object);
    line.member("time") = isoNow();
    line.member("line") = message.find("monitor").text();
    const std::string topic = tcu ? topics_.monitor(tcu->id()) : topics_.bridgeMonitor();
    push(OutMessage{topic, line.dump(), 0, false, MessageClass::Monitor, false, std::nullopt});
    // Frames count once the TCU's address is known: it tells its own frames from other units'.
    if (!tcu || !tcu->ip) return;
    const std::optional<client::FrameRecord> frame = client::decodeFrame(client::monitorLine(message));
    if (!frame || frame->channel != ch) return;
    GaugeSlot& slot = gauges_[ch];
    if (!slot.gauges.apply(*frame, (*tcu->ip)[0], (*tcu->ip)[1])) return;
    slot.dirty = true;
    slot.frameUnixS = unixNow();
    if (!slot.sentOnce || Clock::now() - slot.lastSent >= kGaugeInterval) publishGauges(ch);
}

void Bridge::publishGauges(int ch) {
    GaugeSlot& slot = gauges_[ch];
    const TcuState* tcu = model_.channel(ch);
    if (!slot.dirty || !tcu) return;
    jsonx::json gauges = slot.gauges.toJson();
    gauges.member("time") = isoNow();
    push(OutMessage{topics_.gauges(tcu->id()), gauges.dump(), 0, false, MessageClass::Gauge, true, std::nullopt});
    slot.dirty = false;
    slot.lastSent = Clock::now();
    slot.sentOnce = true;
    if (model_.setLastFrame(ch, slot.frameUnixS)) publishState(ch);
}

void Bridge::onAnswer(const jsonx::json& message, bool final) {
    const std::string driverId = message.find("id").toText();
    const PendingCommand* command = pending_.find(driverId);
    if (!command) {
        if (driverId.rfind("vb-", 0) == 0)
            std::cerr << "VarnoBridge: driver message for command " << driverId
                      << " after its final answer was not passed on\n";
        return;
    }
    if (command->internal) {
        if (!final) return;
        const PendingCommand done = *pending_.take(driverId);
        const jsonx::json& result = message.find("result");
        const jsonx::json& clock = result.find("time").kind() == jsonx::json::Object ? result.find("time") : result;
        if (client::kindOf(message) == client::MessageKind::Exception) {
            std::cerr << "VarnoBridge: clock check of channel " << done.ch
                      << " failed: " << message.find("exception").toText() << "\n";
        } else if (auto offset = clockOffset(clock); offset && model_.setClockOffset(done.ch, *offset)) {
            publishState(done.ch);
        }
        return;
    }
    jsonx::json answer = message;
    answer.member("id") = command->id;
    if (!final) {
        reply(command->tcu, command->id, command->responseTopic, command->correlation, answer, false);
        return;
    }
    const PendingCommand done = *pending_.take(driverId);
    reply(done.tcu, done.id, done.responseTopic, done.correlation, answer, true);
    // A clock that a command set is read again for the state.
    if ((done.cmd == "setRTC" || done.cmd == "init") && client::kindOf(message) != client::MessageKind::Exception)
        askClock(done.ch);
}

void Bridge::onUnsolicitedException(const jsonx::json& message) {
    const jsonx::json& chValue = message.find("ch");
    const int ch = isInteger(chValue) ? static_cast<int>(chValue.toInt()) : -1;
    const std::string text = message.find("exception").toText();
    const std::string reason = message.find("reason").toText();
    std::cerr << "VarnoBridge: driver" << (ch >= 0 ? " channel " + std::to_string(ch) : std::string()) << ": " << text
              << (reason.empty() ? std::string() : " (" + reason + ")") << "\n";
    const TcuState* tcu = ch >= 0 ? model_.channel(ch) : nullptr;
    jsonx::json line = jsonx::json::make(jsonx::json::Object);
    line.member("time") = isoNow();
    line.member("exception") = text;
    if (!reason.empty()) line.member("reason") = reason;
    push(OutMessage{tcu ? topics_.monitor(tcu->id()) : topics_.bridgeMonitor(), line.dump(), 0, false,
                    MessageClass::Monitor, false, std::nullopt});
    if (ch >= 0) publishStates(model_.onChannelFailure(ch, reason.empty() ? text : text + ": " + reason));
}

int Bridge::onDriverEnded() {
    stopping_ = true;  // no driver to take commands any more
    const std::optional<int> status = driver_->waitExit(2000);
    const std::string how = status ? "driver ended (exit status " + std::to_string(*status) + ")" : "driver ended";
    std::cerr << "VarnoBridge: the " << how << "\n";
    for (PendingCommand& command : pending_.takeAll()) {
        if (command.internal) continue;
        jsonx::json answer = jsonx::json::make(jsonx::json::Object);
        answer.member("exception") = "Driver ended";
        answer.member("reason") = how;
        answer.member("id") = command.id;
        answer.member("ch") = command.ch;
        reply(command.tcu, command.id, command.responseTopic, command.correlation, answer, true);
    }
    publishStates(model_.onDriverEnded(how));
    push(OutMessage{topics_.availability(), "offline", 1, true, MessageClass::State, true, std::nullopt});
    flush(std::chrono::seconds(5));
    session_->disconnect();
    return 1;
}

// --- publishing ----------------------------------------------------------------

void Bridge::publishStates(const std::vector<int>& channels) {
    for (const int ch : channels) publishState(ch);
}

void Bridge::publishState(int ch) {
    const TcuState* tcu = model_.channel(ch);
    if (!tcu || tcu->superseded) return;
    const std::string id = tcu->id();
    auto old = publishedId_.find(ch);
    if (old != publishedId_.end() && old->second != id) {
        auto by = publishedBy_.find(old->second);
        if (by != publishedBy_.end() && by->second == ch) {
            // The channel's placeholder id gives way to its radio address: clear the old retained state.
            push(OutMessage{topics_.state(old->second), "", 1, true, MessageClass::State, true, std::nullopt});
            publishedBy_.erase(by);
        }
    }
    publishedId_[ch] = id;
    publishedBy_[id] = ch;
    push(OutMessage{topics_.state(id), tcu->toJson().dump(), 1, true, MessageClass::State, true, std::nullopt});
    if (tcu->mac && !discoverySent_[id]) publishDiscovery(id);
}

void Bridge::publishDiscovery(const std::string& tcu) {
    discoverySent_[tcu] = true;
    struct Sensor {
        const char* object;
        const char* name;
        bool onGauges;
        const char* valueTemplate;
        const char* unit;
        const char* deviceClass;
    };
    static const Sensor sensors[] = {
        {"state", "State", false, "{{ value_json.state }}", nullptr, nullptr},
        {"clock_offset", "Clock offset", false, "{{ value_json.clock_offset_s }}", "s", "duration"},
        {"brightness", "Brightness", true, "{{ value_json.brightness_pct }}", "%", nullptr},
        {"signal", "Signal", true, "{{ value_json.signal_dbm }}", "dBm", "signal_strength"},
        {"sensor_reading", "Sensor reading", true, "{{ value_json.sensor_reading }}", "%", nullptr},
        {"sensor_state", "Sensor state", true, "{{ value_json.sensor_state }}", nullptr, nullptr},
        {"sensor_signal", "Sensor signal", true, "{{ value_json.sensor_signal_dbm }}", "dBm", "signal_strength"},
    };
    const std::string node = topics_.discoveryNode(tcu);
    for (const Sensor& s : sensors) {
        jsonx::json config = jsonx::json::make(jsonx::json::Object);
        config.member("name") = s.name;
        config.member("unique_id") = node + "_" + s.object;
        config.member("state_topic") = s.onGauges ? topics_.gauges(tcu) : topics_.state(tcu);
        config.member("value_template") = s.valueTemplate;
        if (s.unit) config.member("unit_of_measurement") = s.unit;
        if (s.deviceClass) config.member("device_class") = s.deviceClass;
        config.member("availability_topic") = topics_.availability();
        config.member("payload_available") = "online";
        config.member("payload_not_available") = "offline";
        jsonx::json device = jsonx::json::make(jsonx::json::Object);
        jsonx::json identifiers = jsonx::json::make(jsonx::json::Array);
        identifiers.append(jsonx::json(node));
        device.member("identifiers") = identifiers;
        device.member("name") = "TCU " + tcu + " (" + options_.site + ")";
        device.member("model") = "TCU";
        config.member("device") = device;
        push(OutMessage{topics_.discovery(tcu, s.object), config.dump(), 1, true, MessageClass::State, true,
                        std::nullopt});
    }
}

bool Bridge::flush(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while ((!out_.empty() || session_->inFlight() > 0) && session_->connected()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{session_->socket(), static_cast<short>(POLLIN | (session_->wantWrite() ? POLLOUT : 0)), 0};
        if (p.fd < 0) return false;
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) session_->onReadable();
        if (p.revents & POLLOUT) session_->onWritable();
        session_->dispatch();  // commands that come now are answered that the bridge stops
        pump();
    }
    return out_.empty();
}

// --- the loop --------------------------------------------------------------------

int Bridge::run(int stopFd) {
    tryConnect();
    auto nextTick = Clock::now() + std::chrono::seconds(1);
    for (;;) {
        pollfd fds[5];
        nfds_t n = 0;
        fds[n++] = pollfd{stopFd, POLLIN, 0};
        const nfds_t driverOut = n;
        fds[n++] = pollfd{driver_->outputFd(), POLLIN, 0};
        const nfds_t driverIn = n;
        fds[n++] = pollfd{driver_->wantsWrite() ? driver_->inputFd() : -1, POLLOUT, 0};
        const nfds_t broker = n;
        const int sock = session_->socket();
        fds[n++] = pollfd{sock, static_cast<short>(POLLIN | (session_->wantWrite() ? POLLOUT : 0)), 0};
        const nfds_t connecting = n;
        fds[n++] = pollfd{session_->connectFd(), POLLIN, 0};

        auto wake = nextTick;
        if (reconnectPending_) wake = std::min(wake, reconnectAt_);
        for (const auto& [ch, slot] : gauges_)
            if (slot.dirty) wake = std::min(wake, slot.lastSent + kGaugeInterval);
        const auto now = Clock::now();
        const int timeout =
            wake <= now ? 0 : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
        if (::poll(fds, n, timeout) < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));

        if (fds[0].revents) {
            std::cerr << "VarnoBridge: stopping\n";
            stopping_ = true;
            driver_->quit();
            OutMessage offline{topics_.availability(), "offline", 1, true, MessageClass::State, true, std::nullopt};
            out_.push(offline);
            pump();
            flush(std::chrono::seconds(3));
            session_->disconnect();
            return 0;
        }
        if (fds[connecting].revents) onConnectAttemptEnded();
        if (fds[broker].revents & (POLLIN | POLLHUP | POLLERR)) session_->onReadable();
        if (fds[broker].revents & POLLOUT) session_->onWritable();
        session_->dispatch();
        if (fds[driverIn].revents) driver_->writeSome();
        if (fds[driverOut].revents) {
            for (const jsonx::json& message : driver_->readSome()) onDriverMessage(message);
            if (driver_->ended()) return onDriverEnded();
        }

        const auto after = Clock::now();
        if (after >= nextTick) {
            session_->onTick();
            nextTick = after + std::chrono::seconds(1);
        }
        session_->dispatch();
        for (auto& [ch, slot] : gauges_)
            if (slot.dirty && after - slot.lastSent >= kGaugeInterval) publishGauges(ch);
        if (reconnectPending_ && after >= reconnectAt_) tryConnect();
        pump();
        session_->dispatch();
    }
}

}  // namespace bridge
