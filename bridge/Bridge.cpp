/*
 * Joins an MQTT broker to a driver of TCUs in one poll loop. Broker messages pass through
 * onMessage() to path_, which sends commands to the driver; what the driver says passes through
 * onDriverMessage() into path_, model_, units_ and gauges_, and is published from there. Outgoing
 * messages wait in out_ until pump() hands them to the session. retained_ remembers the last
 * payload of the retained topics, so that only changes go out, and is emptied on each connection,
 * so that everything goes out again. run() returns through stop(), onDriverEnded() or a set
 * exitCode_.
 */
#include "bridge/Bridge.h"

#include "client/HubConnection.h"

#include <mosquitto.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>

#include "client/FrameDecoder.h"
#include "client/Protocol.h"
#include "client/UnitJson.h"
#include "common/ErrorLine.h"
#include "protocol/TcuClock.h"
#include "common/Time.h"
#include "common/VersionOption.h"

namespace bridge {

namespace {

long long unixNow() { return static_cast<long long>(std::time(nullptr)); }

// ISO 8601 in UTC with milliseconds: 2026-12-31T09:12:34.567Z.
std::string isoNow() { return common::isoUtc(std::chrono::system_clock::now()); }

// Guards the toInt() calls on values from outside: a JSON string "5" does not pass, so text is
// never taken for a number.
bool isInteger(const jsonx::json& v) {
    return v.kind() == jsonx::json::Integer || v.kind() == jsonx::json::Unsigned;
}

// Two draws joined by a dash, such as 123-456. The sweep marker carries it, so that onMessage()
// can tell this connection's marker from another one on the same topic.
std::string randomNonce() {
    std::random_device device;
    return std::to_string(device()) + "-" + std::to_string(device());
}

// Goes out with QoS 1 and the retain flag. With coalesce set, a newer payload may take the place
// of an older one for the same topic that still waits in the queue.
OutMessage retainedMessage(const std::string& topic, const std::string& payload, bool coalesce = true) {
    return OutMessage{topic, payload, 1, true, MessageClass::State, coalesce, std::nullopt};
}

}  // namespace

// The hooks and callbacks capture this and look up driver_ and model_ only when they are called.
// driver_ is filled near the end of the body, so nothing may send a command through path_ before
// then.
Bridge::Bridge(const Options& options, const Credentials* credentials, const std::string& driverProgram)
    : options_(options),
      topics_(options.prefix, options.site),
      discovery_(topics_, common::versionText()),
      out_(kOutBudgetBytes),
      path_(options.site, topics_.everyTcu("state"),
            CommandPathHooks{
                [this](const std::string& tcu) { return model_.channelOf(tcu); },
                [this] { return driver_->queuedInputBytes(); },
                [this](const jsonx::json& command) {
                    driver_->send(command);
                    // Writes at once what the driver takes now. The rest stays queued, and run()
                    // polls the driver's input for as long as wantsWrite() says so.
                    driver_->writeSome();
                },
                [this](const Route& route, const std::string& answer) { publishAnswer(route, answer); },
                [this](const Route& route, const std::string& progress) { publishProgress(route, progress); },
                [this](int ch, const std::string& cmd, const jsonx::json& data, const jsonx::json& answer) {
                    onRan(ch, cmd, data, answer);
                }}),
      started_(Clock::now()) {
    MqttSettings settings;
    settings.broker = options.broker;
    settings.tls = options.useTls();
    settings.caFile = options.tlsCa;
    settings.certFile = options.tlsCert;
    settings.keyFile = options.tlsKey;
    settings.clientId = topics_.clientId();
    if (credentials) {
        settings.username = credentials->username;
        settings.password = credentials->password;
    }
    // The broker publishes this will by itself when the connection breaks without a proper
    // disconnect. It uses the same topic as the "online" of onConnected(), so a reader needs to
    // watch only one topic.
    settings.willTopic = topics_.availability();
    settings.willPayload = "offline";
    MqttCallbacks callbacks;
    callbacks.connected = [this] { onConnected(); };
    callbacks.disconnected = [this](const std::string& why) { onDisconnected(why); };
    callbacks.message = [this](const IncomingMessage& m) { onMessage(m); };
    session_ = std::make_unique<MqttSession>(settings, std::move(callbacks));
    // The session copied them into the library; no second copy stays here.
    std::fill(settings.password.begin(), settings.password.end(), '\0');
    // varnod's driver when one runs (or the one named): the TCUs are then
    // shared with the PC's other programs.
    std::unique_ptr<client::HubConnection> hub;
    // An empty hub option is passed on as nullopt, which names no particular hub. If no connection
    // comes back, or noHub is set, the bridge uses a driver child made from driverProgram instead.
    if (!options.noHub) hub = client::connectToHub(options.hub.empty() ? std::nullopt : std::optional<std::string>(options.hub));
    driver_ = hub ? std::make_unique<DriverChild>(std::move(hub)) : std::make_unique<DriverChild>(driverProgram);
    // A TCU whose units table is full says so once, on its monitor topic.
    units_ = client::SiteUnits({}, [this](int ch, const std::string& note) {
        common::ErrorLine() << "VarnoBridge: " << note << "\n";
        const TcuState* tcu = model_.channel(ch);
        jsonx::json line = jsonx::json::make(jsonx::json::Object);
        line.member("time") = isoNow();
        line.member("note") = note;
        push(OutMessage{tcu ? topics_.monitor(tcu->id()) : topics_.bridgeMonitor(), line.dump(), 0, false,
                        MessageClass::Monitor, false, std::nullopt});
    });
}

Bridge::~Bridge() = default;

// --- broker side -------------------------------------------------------------

void Bridge::tryConnect() {
    // Cleared first, or the loop would begin another attempt on its next turn. How the attempt
    // went is learnt later, when connectFd() becomes readable and run() calls
    // onConnectAttemptEnded().
    reconnectPending_ = false;
    session_->beginConnect();
}

// Uses the present wait and then doubles it for the next time: from a first wait of w the attempts
// come after w, 2w, 4w and so on up to kMaxBackoff. onConnected() sets it back to the first.
void Bridge::scheduleReconnect() {
    reconnectPending_ = true;
    reconnectAt_ = Clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, kMaxBackoff);
}

void Bridge::onConnectAttemptEnded() {
    std::string why;
    if (session_->finishConnect(why)) return;
    const std::string broker = options_.broker.host + ":" + std::to_string(options_.broker.port);
    // Ends the program only while no connection has yet succeeded in this run. After a first
    // success the same failure is retried like a lost network. run() sees exitCode_ at the top of
    // its next turn.
    if (session_->verificationFailed() && !everConnected_) {
        // Trying again cannot mend a certificate: say it once and end.
        common::ErrorLine() << "VarnoBridge: cannot reach the broker " << broker << ": " << why << "\n";
        exitCode_ = 1;
        return;
    }
    common::ErrorLine() << "VarnoBridge: cannot reach the broker " << broker << ": " << why << "; trying again in "
              << backoff_.count() << " ms\n";
    // Comes after the log line, because it doubles backoff_ and the line would otherwise name the
    // wrong wait.
    scheduleReconnect();
}

void Bridge::onConnected() {
    backoff_ = kFirstBackoff;
    if (everConnected_) ++reconnects_;
    everConnected_ = true;
    common::ErrorLine() << "VarnoBridge: connected to the broker " << options_.broker.host << ":" << options_.broker.port
              << "\n";
    // A retained command comes once, when the subscription is new, not again
    // on every reconnection of the kept session.
    session_->subscribe(topics_.commandSubscription(), 1, true);
    session_->subscribe(topics_.controlSubscription(), 1, true);
    // Skipped once the marker has come back, since the sweep is needed only once in a run. If the
    // connection broke before that, listening starts over with a new nonce, and the old marker no
    // longer counts.
    if (!sweepMarkerBack_) {
        // What this site's TCUs left retained before: read until the marker comes back.
        for (const char* leaf : {"state", "availability", "settings"}) session_->subscribe(topics_.everyTcu(leaf), 1);
        session_->subscribe(topics_.sweepMarker(), 1);
        sweepListening_ = true;
        sweepNonce_ = randomNonce();
    }
    // The broker may have lost what it held: everything retained goes out again,
    // availability first, ahead of whatever waited for the broker.
    retained_.clear();
    discovered_.clear();
    // The units lists and their discovery too, at the next tick.
    for (auto& [ch, out] : unitsOut_) {
        (void)ch;
        out = UnitsPublisher{};
    }
    // Written straight into the map because the message itself goes to the front of the queue and
    // not through publishRetained(). Without this entry the map would not know what the topic
    // holds.
    retained_[topics_.availability()] = "online";
    out_.unpop(retainedMessage(topics_.availability(), "online"));
    for (const DiscoveryConfig& d : discovery_.forBridge()) publishRetained(d.topic, d.config.dump());
    for (const auto& [ch, tcu] : model_.channels()) {
        (void)tcu;
        publishTcu(ch);
    }
    // publishTcu() publishes the list too, but not when there are no channels or only superseded
    // ones. An unchanged list costs nothing here, as publishRetained() leaves it out.
    publishTcuList();
    publishStats();
    // Sent after the subscriptions, so its return is the sign that the retained messages they
    // brought have been read. It is not retained itself, so it leaves nothing behind on the
    // broker.
    if (sweepListening_) push(OutMessage{topics_.sweepMarker(), sweepNonce_, 1, false, MessageClass::Reply, false, std::nullopt});
}

void Bridge::onDisconnected(const std::string& why) {
    // During a shutdown the loss of the broker is expected, and a reconnection must not be
    // scheduled.
    if (stopping_) return;
    if (session_->verificationFailed() && !everConnected_) {
        common::ErrorLine() << "VarnoBridge: the broker " << options_.broker.host << ":" << options_.broker.port
                  << " was not accepted: " << why << "\n";
        exitCode_ = 1;
        return;
    }
    common::ErrorLine() << "VarnoBridge: lost the broker (" << why << "); reconnecting in " << backoff_.count() << " ms\n";
    scheduleReconnect();
}

void Bridge::onMessage(const IncomingMessage& message) {
    if (const std::optional<std::string> tcu = topics_.tcuOfCommand(message.topic)) {
        path_.take(*tcu, message, Clock::now());
        return;
    }
    if (const auto control = topics_.controlOf(message.topic)) {
        onControl(control->first, control->second, message);
        return;
    }
    if (message.topic == topics_.sweepMarker()) {
        // Ignores a marker with another nonce, and a repeated one: QoS 1 may deliver the same
        // message twice.
        if (message.payload != sweepNonce_ || sweepMarkerBack_) return;
        sweepMarkerBack_ = true;
        sweepListening_ = false;
        for (const char* leaf : {"state", "availability", "settings"}) session_->unsubscribe(topics_.everyTcu(leaf));
        session_->unsubscribe(topics_.sweepMarker());
        sweep();
        return;
    }
    // Retained topics from before, while the sweep listens.
    for (const char* leaf : {"state", "availability", "settings"}) {
        if (const std::optional<std::string> tcu = topics_.tcuOf(message.topic, leaf)) {
            // An empty payload is how a retained topic is cleared, so it does not stand for a TCU
            // that left something behind. found_ is a candidate list only; sweep() checks it
            // against the model before it clears anything.
            if (message.retained && !message.payload.empty() && !sweepMarkerBack_) found_.insert(*tcu);
            return;
        }
    }
}

void Bridge::onControl(const std::string& tcu, const std::string& name, const IncomingMessage& message) {
    path_.takeControl(tcu, name, message, Clock::now());
}

// Queued only: the loop hands everything of one turn to the broker at its
// end, in one go (see pump).
void Bridge::push(OutMessage message) { out_.push(std::move(message)); }

void Bridge::pump() {
    // A command's answer usually comes with its last progress and monitor
    // lines: one segment for them all, not one each.
    const bool batch = out_.size() > 1 && session_->canPublish();
    if (batch) session_->hold(true);
    while (session_->canPublish()) {
        std::optional<OutMessage> next = out_.pop();
        if (!next) break;
        if (!session_->publish(*next)) {
            // Goes back to where it was taken from, so that a refused message is neither lost nor
            // overtaken by later ones.
            out_.unpop(std::move(*next));
            break;
        }
    }
    if (batch) session_->hold(false);
    // Added up in dropped_ rather than reported as they come, so that the counts gathered during
    // the quiet interval appear in the next report.
    const OutBuffer::Dropped dropped = out_.takeDropped();
    dropped_.monitor += dropped.monitor;
    dropped_.progress += dropped.progress;
    dropped_.gauges += dropped.gauges;
    reportDropped(false);
}

// Said at most every 10 s: a slow broker must not also flood the log.
void Bridge::reportDropped(bool now) {
    if (!dropped_.monitor && !dropped_.progress && !dropped_.gauges) return;
    const auto at = Clock::now();
    if (!now && at - droppedSaid_ < kDroppedReportInterval) return;
    common::ErrorLine() << "VarnoBridge: broker too slow or away: dropped " << dropped_.monitor << " monitor lines, "
              << dropped_.progress << " progress messages and " << dropped_.gauges
              << " gauge messages to stay within " << out_.budget() << " bytes\n";
    dropped_ = {};
    droppedSaid_ = at;
}

bool Bridge::acceptableResponseTopic(const std::string& topic) const {
    // MQTT does not allow publishing to an empty topic or to one with wildcards: "panel/+/reply"
    // is a filter for subscribing and is refused here.
    if (topic.empty() || topic.find_first_of("+#") != std::string::npos) return false;
    // A reply must never land on a command or control topic and run as a command.
    for (const std::string& sub : {topics_.commandSubscription(), topics_.controlSubscription()}) {
        bool matches = false;
        mosquitto_topic_matches_sub(sub.c_str(), topic.c_str(), &matches);
        if (matches) return false;
    }
    return true;
}

// The answer goes to the TCU's reply topic in any case, under the command's id if it had one. A
// response topic named by the sender gets a second copy, and only that copy carries the
// correlation data, by which the sender matches it to its request.
void Bridge::publishAnswer(const Route& route, const std::string& answer) {
    const std::string topic = route.id.empty() ? topics_.replyRoot(route.tcu) : topics_.reply(route.tcu, route.id);
    push(OutMessage{topic, answer, 1, false, MessageClass::Reply, false, std::nullopt});
    if (!route.responseTopic) return;
    if (acceptableResponseTopic(*route.responseTopic))
        push(OutMessage{*route.responseTopic, answer, 1, false, MessageClass::Reply, false, route.correlation});
    else
        common::ErrorLine() << "VarnoBridge: response topic \"" << *route.responseTopic
                  << "\" not used: it is no topic to publish to, or a command topic\n";
}

void Bridge::publishProgress(const Route& route, const std::string& progress) {
    // Newer progress replaces older progress while it waits.
    push(OutMessage{topics_.progress(route.tcu, route.id), progress, 0, false, MessageClass::Progress, true,
                    std::nullopt});
}

// --- driver side -------------------------------------------------------------

void Bridge::onDriverMessage(const jsonx::json& message) {
    if (message.kind() != jsonx::json::Object) return;
    const std::string id = message.find("id").toText();
    switch (client::kindOf(message)) {
    case client::MessageKind::Progress:
        path_.onDriverAnswer(message, false);
        return;
    case client::MessageKind::Monitor:
        onMonitor(message);
        return;
    case client::MessageKind::Info:
        // Which TCU each channel is: the units tables follow their TCUs
        // through a new run of varnod's driver.
        units_.observe(message);
        onInfo(message.find("info"));
        return;
    case client::MessageKind::Exception:
        // An exception may be the answer to a command or the driver's own report. path_ is asked
        // first, and only what it does not claim is treated as a fault of the channel or the
        // driver.
        if (!path_.onDriverAnswer(message, true)) onUnsolicitedException(message);
        return;
    case client::MessageKind::Response:
        // rfind with position 0 tests for a prefix: "vb-7" passes and "xvb-7" does not. An
        // unclaimed response with any other id is dropped without a word.
        if (!path_.onDriverAnswer(message, true) && id.rfind("vb-", 0) == 0)
            common::ErrorLine() << "VarnoBridge: a second answer for command " << id << " from the driver was not passed on\n";
        return;
    }
}

void Bridge::onInfo(const jsonx::json& info) {
    const std::string event = info.find("event").toText();
    const jsonx::json& data = info.find("data");
    if (event == "channels") {
        publishTcus(model_.onChannels(data));
    } else if (event == "connect_indication") {
        const int ch = static_cast<int>(data.find("ch").toInt());
        publishTcus(model_.onConnect(data));
        // Follows the model's update, so that the settings read here are stored for a channel the
        // model has already been told about.
        readTcu(ch);
    } else if (event == "disconnect_indication") {
        publishTcus(model_.onDisconnect(data));
    } else if (event == "init_done") {
        model_.onInitDone();
        // Must come before the loop and the sweep. publishTcu() announces placeholder ids only
        // when startUpOver() holds, and sweep() returns without doing anything until then.
        path_.startUpEnded();
        for (const auto& [ch, tcu] : model_.channels()) {
            (void)tcu;
            publishTcu(ch);
        }
        sweep();
    }
}

// The bridge's own command: its answer to done, a failure said on standard
// error (nobody else hears of it).
void Bridge::ownCommand(int ch, const std::string& cmd, const std::string& what,
                        std::function<void(const jsonx::json& answer)> done) {
    // The callback is moved into the lambda because the answer comes in a later turn of the loop,
    // long after this call has returned. It runs only for a success, so callers need not look for
    // exceptions.
    path_.own(ch, cmd, {}, [ch, what, done = std::move(done)](const jsonx::json& answer) {
        if (client::kindOf(answer) == client::MessageKind::Exception) {
            const std::string reason = answer.find("reason").toText();
            common::ErrorLine() << "VarnoBridge: " << what << " of channel " << ch << " failed: " << answer.find("exception").toText()
                      << (reason.empty() ? std::string() : " (" + reason + ")") << "\n";
            return;
        }
        done(answer);
    });
}

// After each connection: the settings the controls show, and last the clock,
// the bridge's last word to the TCU at start.
void Bridge::readTcu(int ch) {
    for (const auto& [cmd, what] : {std::pair<const char*, const char*>{"getMaxBr", "reading the maximum brightness"},
                                    {"getFixed", "reading the fixed brightness"}})
        ownCommand(ch, cmd, what, [this, ch, cmd = std::string(cmd)](const jsonx::json& answer) { onRan(ch, cmd, {}, answer); });
    askClock(ch);
}

void Bridge::askClock(int ch) {
    ownCommand(ch, "getRTC", "clock check", [this, ch](const jsonx::json& answer) {
        const jsonx::json& result = answer.find("result");
        // The clock fields may sit in a "time" object inside the result or be the result itself;
        // both forms are read.
        const jsonx::json& clock = result.find("time").kind() == jsonx::json::Object ? result.find("time") : result;
        // The test is whether an offset could be worked out at all, so an offset of 0 seconds is
        // passed on too. The TCU is published again only if the model reports a change.
        if (auto offset = protocol::clockOffsetSeconds(clock, std::time(nullptr)); offset && model_.setClockOffset(ch, *offset))
            publishTcu(ch);
    });
}

// A command ran (a sender's, or the bridge's reading after a connection):
// what it changed or read shows in the TCU's state and settings.
void Bridge::onRan(int ch, const std::string& cmd, const jsonx::json& data, const jsonx::json& answer) {
    if (client::kindOf(answer) == client::MessageKind::Exception) return;
    const jsonx::json& result = answer.find("result");
    bool changed = false;
    // Either command may have changed the clock, so it is read back instead of being assumed. This
    // cannot go round in a circle, because getRTC matches no branch here.
    if (cmd == "setRTC" || cmd == "init") {
        askClock(ch);
    } else if (cmd == "setMaxBr" && isInteger(data)) {
        changed = model_.setMaxBrightness(ch, static_cast<int>(data.toInt()));
    } else if (cmd == "getMaxBr" && isInteger(result)) {
        changed = model_.setMaxBrightness(ch, static_cast<int>(result.toInt()));
    } else if (cmd == "setFixed" && isInteger(data.find("grNo")) && isInteger(data.find("br"))) {
        changed = model_.setFixedGroup(ch, static_cast<int>(data.find("grNo").toInt()),
                                       static_cast<int>(data.find("br").toInt()));
    } else if (cmd == "getFixed" && result.items().size() == 16) {
        std::array<int, 16> groups{};
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const long long v = result.items()[g].toInt();
            // Folds every negative value into -1, so that the model has one mark for them: -5
            // becomes -1, while 7 stays 7.
            groups[g] = v < 0 ? -1 : static_cast<int>(v);
        }
        changed = model_.setFixed(ch, groups);
    } else if (cmd == "debugOn" || cmd == "debugOff") {
        changed = model_.setDebug(ch, cmd == "debugOn");
    }
    if (changed) publishTcu(ch);
}

// Publishes the line in any case, then tries to learn from it. A line whose channel the model does
// not know goes to the bridge's own monitor topic and teaches nothing. Each later check stops only
// what needs it: the units table hears a frame even before the TCU's address is known, the gauges
// do not.
void Bridge::onMonitor(const jsonx::json& message) {
    const jsonx::json& chValue = message.find("ch");
    const int ch = isInteger(chValue) ? static_cast<int>(chValue.toInt()) : -1;
    const TcuState* tcu = model_.channel(ch);
    jsonx::json line = jsonx::json::make(jsonx::json::Object);
    const std::string now = isoNow();
    line.member("time") = now;
    line.member("line") = message.find("monitor").text();
    const std::string topic = tcu ? topics_.monitor(tcu->id()) : topics_.bridgeMonitor();
    push(OutMessage{topic, line.dump(), 0, false, MessageClass::Monitor, false, std::nullopt});
    if (!tcu) return;
    const std::optional<client::FrameRecord> frame = client::decodeFrame(client::monitorLine(message));
    if (!frame || frame->channel != ch) return;
    units_.hear(ch, *frame, client::WallClock::now());
    // Gauges count once the TCU's address is known: it tells its own frames from other units'.
    if (!tcu->ip) return;
    GaugeSlot& slot = gauges_[ch];
    if (!slot.gauges.apply(*frame, (*tcu->ip)[0], (*tcu->ip)[1])) return;
    slot.dirty = true;
    slot.frameUnixS = unixNow();
    slot.frameIso = now;
    // The first values go out at once. Within kGaugeInterval of the last sending the slot only
    // stays dirty, and run() wakes to publish the newest values when the interval is over, so a
    // burst of frames gives few messages and the last state is not lost.
    if (!slot.sentOnce || Clock::now() - slot.lastSent >= kGaugeInterval) publishGauges(ch);
}

void Bridge::publishGauges(int ch) {
    GaugeSlot& slot = gauges_[ch];
    const TcuState* tcu = model_.channel(ch);
    if (!slot.dirty || !tcu) return;
    jsonx::json gauges = slot.gauges.toJson();
    gauges.member("time") = isoNow();
    // Two times are given: "time" is when this message was made, "last_frame" when the frame
    // behind the values was heard. The second can be older, since a dirty slot may have waited.
    gauges.member("last_frame") = slot.frameIso;
    gauges.member("last_frame_s") = static_cast<std::int64_t>(slot.frameUnixS);
    push(OutMessage{topics_.gauges(tcu->id()), gauges.dump(), 0, false, MessageClass::Gauge, true, std::nullopt});
    slot.dirty = false;
    slot.lastSent = Clock::now();
    slot.sentOnce = true;
}

void Bridge::publishUnits(int ch, bool evenIfNotDue) {
    const TcuState* tcu = model_.channel(ch);
    const client::UnitTable* table = units_.find(ch);
    if (!tcu || tcu->superseded || !table) return;
    // A channel still initialising, or lost, may be named by the TCU it had
    // in an earlier run of the driver: its list waits for the TCU's word.
    if (tcu->state == LinkState::Initialising || tcu->state == LinkState::Lost) return;
    const std::string id = tcu->id();
    UnitsPublisher& out = unitsOut_[ch];
    out.publishFor(id);
    // Two clocks are needed: wall time dates the units in the list, while Clock is the one the
    // loop's own timers use.
    const client::WallClock::time_point now = client::WallClock::now();
    const Clock::time_point at = Clock::now();
    if (!evenIfNotDue && !out.due(*table, now, at)) return;
    // The entities first, so that a reader of the list finds those of every unit it names.
    if (options_.haUnits) {
        // The publisher returns only the differences from what it announced before. An empty
        // payload removes a retained topic from the broker, so a unit that is gone takes its
        // entities with it.
        const UnitsPublisher::Announcements changes = out.announce(*table);
        for (const client::UnitAddress& gone : changes.remove)
            for (const std::string& topic : discovery_.unitTopicsOf(id, gone)) publishRetained(topic, "");
        for (const client::Unit& unit : changes.add)
            for (const DiscoveryConfig& d : discovery_.forUnit(id, unit)) publishRetained(d.topic, d.config.dump());
    }
    publishRetained(topics_.units(id), client::unitsJson(*table, now).dump());
    out.published(*table, now, at);
}

// Uses find() and not the index operator, so that a channel that never published units does not
// get a publisher here. The id is passed in because the channel may already go by a new one, while
// the topics to clear still carry the old.
void Bridge::withdrawUnits(int ch, const std::string& id) {
    auto it = unitsOut_.find(ch);
    if (it == unitsOut_.end()) return;
    for (const client::UnitAddress& address : it->second.withdrawAll())
        for (const std::string& topic : discovery_.unitTopicsOf(id, address)) publishRetained(topic, "");
    it->second.reset();
}

void Bridge::onUnsolicitedException(const jsonx::json& message) {
    const jsonx::json& chValue = message.find("ch");
    const int ch = isInteger(chValue) ? static_cast<int>(chValue.toInt()) : -1;
    const std::string text = message.find("exception").toText();
    const std::string reason = message.find("reason").toText();
    common::ErrorLine() << "VarnoBridge: driver" << (ch >= 0 ? " channel " + std::to_string(ch) : std::string()) << ": " << text
              << (reason.empty() ? std::string() : " (" + reason + ")") << "\n";
    const TcuState* tcu = ch >= 0 ? model_.channel(ch) : nullptr;
    jsonx::json line = jsonx::json::make(jsonx::json::Object);
    line.member("time") = isoNow();
    line.member("exception") = text;
    if (!reason.empty()) line.member("reason") = reason;
    push(OutMessage{tcu ? topics_.monitor(tcu->id()) : topics_.bridgeMonitor(), line.dump(), 0, false,
                    MessageClass::Monitor, false, std::nullopt});
    // Comes last, so that the monitor line above is published under the id the TCU had when the
    // exception arrived.
    if (ch >= 0) publishTcus(model_.onChannelFailure(ch, reason.empty() ? text : text + ": " + reason));
}

// The order matters: first no new commands are taken, then the open ones are answered as ended,
// then the TCUs and the bridge are published as no longer there. All this is only queued until
// flush() sends it, so the disconnect must come after. The 1 becomes the return value of run().
int Bridge::onDriverEnded() {
    stopping_ = true;  // no driver to take commands any more
    path_.stop();
    const std::optional<int> status = driver_->waitExit(2000);
    const std::string how = status ? "driver ended (exit status " + std::to_string(*status) + ")" : "driver ended";
    common::ErrorLine() << "VarnoBridge: the " << how << "\n";
    path_.endAll("Driver ended", how);
    publishTcus(model_.onDriverEnded(how));
    push(retainedMessage(topics_.availability(), "offline", false));
    flush(std::chrono::seconds(5));
    session_->disconnect();
    return 1;
}

int Bridge::stop() {
    common::ErrorLine() << "VarnoBridge: stopping\n";
    stopping_ = true;
    path_.stop();
    driver_->quit();
    path_.endAll("Bridge stopping", "the bridge stopped before the TCU answered");
    // Every TCU offline before the bridge itself, so that nothing reads as there.
    for (const auto& [id, ch] : publishedBy_) {
        (void)ch;
        publishRetained(topics_.tcuAvailability(id), "offline");
    }
    // Said explicitly, because a broker discards the will when a client disconnects properly.
    push(retainedMessage(topics_.availability(), "offline", false));
    flush(std::chrono::seconds(3));
    reportDropped(true);
    session_->disconnect();
    return 0;
}

// --- retained topics ---------------------------------------------------------------

void Bridge::publishRetained(const std::string& topic, const std::string& payload) {
    auto [it, inserted] = retained_.try_emplace(topic, payload);
    if (!inserted) {
        if (it->second == payload) return;
        it->second = payload;
    }
    push(retainedMessage(topic, payload));
}

void Bridge::publishTcus(const std::vector<int>& channels) {
    for (const int ch : channels) publishTcu(ch);
}

void Bridge::publishTcu(int ch) {
    const TcuState* tcu = model_.channel(ch);
    if (!tcu || tcu->superseded) return;
    const std::string id = tcu->id();
    auto old = publishedId_.find(ch);
    // Say channel 3 was published as "ch3" and now has its radio address as id. The old topics are
    // cleared only if publishedBy_ still gives "ch3" to channel 3; if another channel has taken
    // that id since, the topics are its own and stay.
    if (old != publishedId_.end() && old->second != id) {
        auto by = publishedBy_.find(old->second);
        // The channel's placeholder id gives way to its radio address: its topics go.
        if (by != publishedBy_.end() && by->second == ch) clearTcu(old->second, false);
    }
    publishedId_[ch] = id;
    publishedBy_[id] = ch;
    publishRetained(topics_.state(id), tcu->toJson().dump());
    publishRetained(topics_.tcuAvailability(id), tcu->connected() ? "online" : "offline");
    publishRetained(topics_.settings(id), tcu->settings.toJson().dump());
    // A placeholder (ch<N>) is announced only once the start-up has ended:
    // most get their address before, and a front end sees no entities come
    // and go at every start.
    auto known = discovered_.find(id);
    // Announced once for each id and serial. A serial that becomes known or changes later makes
    // the entry differ, and the discovery goes out again with the new one.
    if ((tcu->mac || path_.startUpOver()) && (known == discovered_.end() || known->second != tcu->serial)) {
        for (const DiscoveryConfig& d : discovery_.forTcu(id, tcu->serial)) publishRetained(d.topic, d.config.dump());
        discovered_[id] = tcu->serial;
    }
    publishTcuList();
}

// Built anew from the whole model each time, without superseded channels. Callers need not check
// whether anything changed, since publishRetained() drops an equal list. A serial not yet known
// appears as null, not as empty text.
void Bridge::publishTcuList() {
    jsonx::json list = jsonx::json::make(jsonx::json::Array);
    for (const auto& [ch, tcu] : model_.channels()) {
        if (tcu.superseded) continue;
        jsonx::json entry = jsonx::json::make(jsonx::json::Object);
        entry.member("tcu") = tcu.id();
        entry.member("ch") = ch;
        entry.member("serial") = tcu.serial.empty() ? jsonx::json::make(jsonx::json::Null) : jsonx::json(tcu.serial);
        entry.member("state") = linkStateName(tcu.state);
        list.append(entry);
    }
    publishRetained(topics_.tcuList(), list.dump());
}

void Bridge::publishStats() {
    const CommandCounts& counts = path_.counts();
    jsonx::json stats = jsonx::json::make(jsonx::json::Object);
    stats.member("uptime_s") =
        static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count());
    stats.member("commands_answered") = static_cast<std::uint64_t>(counts.answered);
    stats.member("commands_refused") = static_cast<std::uint64_t>(counts.refused);
    stats.member("reconnects") = static_cast<std::uint64_t>(reconnects_);
    // Also keeps the payload from being equal to the last one, which publishRetained() would not
    // send even though the interval has passed.
    stats.member("time") = isoNow();
    publishRetained(topics_.stats(), stats.dump());
    nextStats_ = Clock::now() + kStatsInterval;
}

// The id may be a reference into publishedId_, as it is when publishTcu() calls, so that map must
// not be changed here.
void Bridge::clearTcu(const std::string& id, bool fromBefore) {
    publishRetained(topics_.state(id), "");
    publishRetained(topics_.tcuAvailability(id), "");
    publishRetained(topics_.settings(id), "");
    publishRetained(topics_.units(id), "");
    // Discovery that this run announced, or that an earlier run may have.
    if (fromBefore || discovered_.count(id))
        for (const std::string& topic : discovery_.topicsOf(id)) publishRetained(topic, "");
    discovered_.erase(id);
    const auto by = publishedBy_.find(id);
    // Needs the channel that publishedBy_ holds, so the entry is erased only afterwards.
    if (by != publishedBy_.end()) withdrawUnits(by->second, id);
    publishedBy_.erase(id);
}

// Once the driver's start-up has ended and the retained topics from before
// have all come: those of TCUs that are no longer here are cleared.
void Bridge::sweep() {
    if (sweepDone_ || !sweepMarkerBack_ || !path_.startUpOver()) return;
    sweepDone_ = true;
    for (const std::string& id : found_) {
        if (model_.channelOf(id)) continue;
        common::ErrorLine() << "VarnoBridge: TCU " << id << " is no longer here: its retained topics are cleared\n";
        clearTcu(id, true);
    }
    found_.clear();
    publishTcuList();
}

// Runs a small loop of its own, for the broker only, until the queue is empty and nothing is in
// flight, the connection is gone or the time is up. The poll gets just the time that is left: with
// a bound of 5 s and 1.2 s used, it waits 3800 ms at most.
bool Bridge::flush(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    pump();  // what was queued for this turn goes first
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
    std::optional<Clock::time_point> nextExpiry;
    for (;;) {
        if (exitCode_) {
            driver_->quit();
            return *exitCode_;
        }
        pollfd fds[5];
        nfds_t n = 0;
        // poll() skips negative descriptors and reports nothing for them. So the five entries keep
        // their places, and one that is not wanted now, such as the driver's input with nothing to
        // write, is simply given as -1.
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

        // The earliest thing that falls due sets how long poll() may sleep. Anything new that
        // works by time must be added here as well as below, or it waits until another event or
        // the next tick wakes the loop.
        auto wake = nextTick;
        if (reconnectPending_) wake = std::min(wake, reconnectAt_);
        if (nextExpiry) wake = std::min(wake, *nextExpiry);
        for (const auto& [ch, slot] : gauges_)
            if (slot.dirty) wake = std::min(wake, slot.lastSent + kGaugeInterval);
        const auto now = Clock::now();
        // Rounded up: with 0.4 ms left the timeout is 1 ms. Rounding down would give 0, and the
        // loop would spin until the moment came.
        const int timeout =
            wake <= now ? 0 : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
        // An interrupted poll is no error. The revents fields still hold their initial 0, so the
        // turn goes on with the timers only.
        if (::poll(fds, n, timeout) < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));

        if (fds[0].revents) return stop();
        if (fds[connecting].revents) onConnectAttemptEnded();
        if (fds[broker].revents & (POLLIN | POLLHUP | POLLERR)) session_->onReadable();
        if (fds[broker].revents & POLLOUT) session_->onWritable();
        session_->dispatch();
        if (fds[driverIn].revents) driver_->writeSome();
        if (fds[driverOut].revents) {
            // What was read is handled before the end is looked at, so that answers the driver
            // gave just before it ended still reach their senders.
            for (const jsonx::json& message : driver_->readSome()) onDriverMessage(message);
            if (driver_->ended()) return onDriverEnded();
        }

        const auto after = Clock::now();
        if (after >= nextTick) {
            session_->onTick();
            // Counted from now and not from the missed tick, so that a long turn is not followed
            // by a burst of ticks to catch up.
            nextTick = after + std::chrono::seconds(1);
            // Quiet comes with time: the units lists are looked at each second.
            for (const int ch : units_.channels()) publishUnits(ch);
        }
        nextExpiry = path_.expire(after);
        if (session_->connected() && after >= nextStats_) publishStats();
        session_->dispatch();
        for (auto& [ch, slot] : gauges_)
            if (slot.dirty && after - slot.lastSent >= kGaugeInterval) publishGauges(ch);
        // Does not start an attempt once an exit code is set, since the next turn ends the loop.
        if (reconnectPending_ && after >= reconnectAt_ && !exitCode_) tryConnect();
        pump();
        session_->dispatch();
    }
}

}  // namespace bridge
