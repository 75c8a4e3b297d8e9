/*
 * Keeps the raw text of the driver's messages that describe its present state, so that replay can
 * hand them to a client that connects later. Beside the text it keeps a table of ports by channel,
 * fed by the channel list and by connect and disconnect indications. A new greeter starts both
 * afresh.
 */
#include "varnod/Picture.h"

#include "client/Protocol.h"
#include "common/EventId.h"
#include "varnod/ReaderErrors.h"

namespace varnod {

namespace {

// A missing value or one that is no integer gives the fallback; a number written as text is not
// converted.
int channelOf(const jsonx::json& value, int fallback) {
    switch (value.kind()) {
    case jsonx::json::Integer:
    case jsonx::json::Unsigned:
        return static_cast<int>(value.toInt());
    default:
        return fallback;
    }
}

}  // namespace

void Picture::observe(const jsonx::json& message, const std::string& raw) {
    const client::MessageKind kind = client::kindOf(message);
    if (kind == client::MessageKind::Exception) {
        // During the start-up the driver forwards only what gives a channel
        // (or the port search) up; those tell a late client why a TCU is
        // missing. Exceptions of commands are never the picture.
        const jsonx::json& id = message.find("id");
        const bool ofNoCommand = id.kind() == jsonx::json::Undefined ||
                                 (id.kind() == jsonx::json::String && id.text() == common::kEventIdText);
        // Failures are kept only between the greeter and init_done, and only up to kMaxFailures,
        // which bounds what the text can grow to.
        if (!greeter_.empty() && initDone_.empty() && ofNoCommand && !isReaderError(message) &&
            failureCount_ < kMaxFailures) {
            failures_ += raw;
            ++failureCount_;
        }
        return;
    }
    if (kind != client::MessageKind::Info) return;
    const std::string event = client::infoEvent(message);
    const jsonx::json& data = message.find("info").find("data");
    if (event == "greeter") {
        // This must come before the assignment, since clear empties the greeter as well.
        clear();
        greeter_ = raw;
    } else if (event == "channels") {
        channels_ = raw;
        for (const jsonx::json& entry : data.items()) {
            const int ch = channelOf(entry.find("channel"), -1);
            if (ch < 0) continue;
            Port& port = ports_[ch];
            port.channel = ch;
            port.name = entry.find("port").find("name").toText();
            // A "lost" that is missing or not a boolean counts as not lost.
            port.lost = entry.find("lost").kind() == jsonx::json::Boolean && entry.find("lost").toBool();
        }
    } else if (event == "connect_indication" || event == "disconnect_indication") {
        // The channel inside data wins over the one on the message: with none in data and "ch" 2
        // outside, the result is 2. With neither, the message is ignored.
        const int ch = channelOf(data.find("ch"), channelOf(message.find("ch"), -1));
        if (ch < 0) return;
        // Replaces the channel's former indication, so a TCU that went and came back is replayed
        // by its last state alone.
        indications_[ch] = raw;
        Port& port = ports_[ch];
        port.channel = ch;
        port.lost = event == "disconnect_indication";
        // The port it is on now (a TCU plugged back may have another name).
        if (data.find("port").kind() == jsonx::json::String) port.name = data.find("port").text();
    } else if (event == "init_done") {
        initDone_ = raw;
    }
}

void Picture::clear() {
    greeter_.clear();
    failures_.clear();
    failureCount_ = 0;
    channels_.clear();
    ports_.clear();
    indications_.clear();
    initDone_.clear();
}

std::string Picture::replay() const {
    // Follows a start-up's order, with init_done last; parts that have not arrived are empty and
    // add nothing. Indications go by channel number, not by arrival.
    std::string bytes = greeter_ + channels_ + failures_;
    for (const auto& entry : indications_) bytes += entry.second;
    return bytes + initDone_;
}

std::vector<Picture::Port> Picture::ports() const {
    std::vector<Port> list;
    for (const auto& entry : ports_) list.push_back(entry.second);
    return list;
}

}  // namespace varnod
