/*
 * Checks the names a topic is made of, then joins them into topics and takes received topics apart
 * again. levelProblem judges one level, and prefixProblem applies it to each level of a prefix.
 * The TopicBuilder constructor runs both, so every builder that exists holds a usable prefix and
 * site. The publishing and subscribing names go through base, while tcuOf and controlOf reverse
 * that layout for incoming messages. Discovery names follow a layout of their own, with the node
 * and object parts reduced to a narrower character set.
 */
#include "bridge/Topics.h"
#include "client/Identity.h"

#include <stdexcept>

#include "protocol/TextChecks.h"

namespace bridge {

namespace {

// Counted in bytes, not characters: a name in a script that takes two bytes a letter reaches the
// limit after 32 letters.
constexpr std::size_t kMaxLevel = 64;

// Discovery node and object ids admit [a-zA-Z0-9_-] only.
std::string discoverySafe(const std::string& text) {
    // Works byte by byte, so the result is as long as the input and a two-byte UTF-8 letter
    // becomes two underscores.
    std::string out;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        out += ok ? c : '_';
    }
    return out;
}

// A name as a message quotes it: control bytes written as \xNN, so that
// what is wrong with it shows and cannot cut or garble the message.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, count as
        // below 0x20 and be written as escapes. As it is, UTF-8 text passes through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// The answer is the rest of a sentence whose subject the caller supplies: prefixProblem puts "has
// a level that" before it, the constructor the quoted name. Keep new reasons in that form,
// starting with a verb.
std::optional<std::string> levelProblem(const std::string& level) {
    if (level.empty()) return "is empty";
    if (level.size() > kMaxLevel) return "is longer than 64 bytes";
    // Topics that start with '$' are the broker's own ($SYS): no wildcard
    // subscription sees them, and a broker may refuse to take them.
    if (level.front() == '$') return "starts with '$', which marks the broker's own topics";
    for (const char c : level) {
        if (c == '/') return "contains '/'";
        if (c == '+' || c == '#') return "contains an MQTT wildcard ('+' or '#')";
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%02x", byte);
            return std::string("contains the control character ") + hex;
        }
    }
    // A topic is UTF-8 text.
    if (std::optional<std::string> why = protocol::textRefusal(level)) return "is " + *why;
    // Nor does the broker take the C1 controls or the noncharacters in a
    // topic or a client id: every publication would fail.
    for (std::size_t i = 0; i < level.size();) {
        const auto lead = static_cast<unsigned char>(level[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C2 85 this gives 2, and the next line makes (2 << 6) | 5 = 0x85,
        // which is refused as U+0085.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(level[i + k]) & 0x3F);
        char text[16];
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
        if (c >= 0x80 && c <= 0x9F) return std::string("contains the control character ") + text;
        // The mask drops the lowest bit and the plane number, so one test finds the last two code
        // points of every plane: U+FFFE and U+FFFF, U+1FFFE and U+1FFFF and so on.
        if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
            return std::string("contains ") + text + ", which is no character";
        i += length;
    }
    return std::nullopt;
}

std::optional<std::string> prefixProblem(const std::string& prefix) {
    if (prefix.empty()) return "is empty";
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = prefix.find('/', start);
        const std::string level = prefix.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (auto problem = levelProblem(level)) return "has a level that " + *problem;
        if (slash == std::string::npos) return std::nullopt;
        // After a trailing slash start equals the prefix's size, which substr accepts, giving an
        // empty level. So "a/" is refused, as are "/a" and "a//b".
        start = slash + 1;
    }
}

std::string tcuIdFromMac(int m0, int m1, int m2, int m3) { return client::radioAddressText({m0, m1, m2, m3}); }

std::string tcuIdForChannel(int ch) { return "ch" + std::to_string(ch); }

TopicBuilder::TopicBuilder(std::string prefix, std::string site) : prefix_(std::move(prefix)), site_(std::move(site)) {
    // The checks read the members because the parameters have been moved from by now.
    if (auto problem = prefixProblem(prefix_)) throw std::invalid_argument("prefix " + quoted(prefix_) + " " + *problem);
    if (auto problem = levelProblem(site_)) throw std::invalid_argument("site " + quoted(site_) + " " + *problem);
}

// Does not check tcu. The subscriptions depend on that, passing "+" here, which levelProblem would
// refuse; a caller with an id from outside must check it first.
std::string TopicBuilder::base(const std::string& tcu) const { return prefix_ + "/" + site_ + "/" + tcu; }

std::string TopicBuilder::availability() const { return base("bridge") + "/availability"; }
std::string TopicBuilder::bridgeMonitor() const { return base("bridge") + "/monitor"; }
std::string TopicBuilder::stats() const { return base("bridge") + "/stats"; }
std::string TopicBuilder::tcuList() const { return base("bridge") + "/tcus"; }
std::string TopicBuilder::sweepMarker() const { return base("bridge") + "/sweep"; }
std::string TopicBuilder::state(const std::string& tcu) const { return base(tcu) + "/state"; }
std::string TopicBuilder::tcuAvailability(const std::string& tcu) const { return base(tcu) + "/availability"; }
std::string TopicBuilder::settings(const std::string& tcu) const { return base(tcu) + "/settings"; }
std::string TopicBuilder::gauges(const std::string& tcu) const { return base(tcu) + "/gauges"; }
std::string TopicBuilder::units(const std::string& tcu) const { return base(tcu) + "/units"; }
std::string TopicBuilder::monitor(const std::string& tcu) const { return base(tcu) + "/monitor"; }
std::string TopicBuilder::command(const std::string& tcu) const { return base(tcu) + "/cmd"; }
std::string TopicBuilder::replyRoot(const std::string& tcu) const { return base(tcu) + "/reply"; }
std::string TopicBuilder::reply(const std::string& tcu, const std::string& id) const {
    return replyRoot(tcu) + "/" + id;
}
std::string TopicBuilder::progress(const std::string& tcu, const std::string& id) const {
    return base(tcu) + "/progress/" + id;
}
std::string TopicBuilder::control(const std::string& tcu, const std::string& name) const {
    return base(tcu) + "/set/" + name;
}
std::string TopicBuilder::commandSubscription() const { return base("+") + "/cmd"; }
std::string TopicBuilder::controlSubscription() const { return base("+") + "/set/+"; }
std::string TopicBuilder::everyTcu(const std::string& leaf) const { return base("+") + "/" + leaf; }

// Cuts the id out from between a fixed head and tail. With prefix "v", site "s" and leaf "cmd",
// "v/s/ch3/cmd" has 11 bytes, head and tail 4 each, which leaves the 3 bytes "ch3".
std::optional<std::string> TopicBuilder::tcuOf(const std::string& topic, const std::string& leaf) const {
    const std::string head = prefix_ + "/" + site_ + "/";
    const std::string tail = "/" + leaf;
    // Head and tail may not share a slash: "v/s/cmd" begins with "v/s/" and ends with "/cmd" but
    // has only 7 bytes, and the length 7 - 8 below would wrap round. Equality means an empty id.
    if (topic.size() <= head.size() + tail.size()) return std::nullopt;
    if (topic.compare(0, head.size(), head) != 0) return std::nullopt;
    if (topic.compare(topic.size() - tail.size(), tail.size(), tail) != 0) return std::nullopt;
    std::string tcu = topic.substr(head.size(), topic.size() - head.size() - tail.size());
    // levelProblem also refuses a '/', so a topic with additional levels between head and tail
    // does not match. "bridge" is the level of the bridge's own topics and never counts as a TCU
    // id.
    if (levelProblem(tcu) || tcu == "bridge") return std::nullopt;
    return tcu;
}

std::optional<std::string> TopicBuilder::tcuOfCommand(const std::string& topic) const { return tcuOf(topic, "cmd"); }

// Splits off the last level as the control name and leaves the rest to tcuOf: "v/s/ch3/set/x"
// gives the name "x", and "v/s/ch3/set" gives "ch3".
std::optional<std::pair<std::string, std::string>> TopicBuilder::controlOf(const std::string& topic) const {
    const std::size_t slash = topic.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string name = topic.substr(slash + 1);
    if (levelProblem(name)) return std::nullopt;
    const std::optional<std::string> tcu = tcuOf(topic.substr(0, slash), "set");
    if (!tcu) return std::nullopt;
    return std::make_pair(*tcu, name);
}

std::string TopicBuilder::discoveryNode(const std::string& tcu) const {
    return discoverySafe("varno_" + site_ + "_" + tcu);
}

std::string TopicBuilder::discovery(const std::string& component, const std::string& tcu,
                                    const std::string& object) const {
    // Only the node and the object are made to fit; component goes in as the caller wrote it.
    return "homeassistant/" + component + "/" + discoveryNode(tcu) + "/" + discoverySafe(object) + "/config";
}

std::string TopicBuilder::bridgeNode() const { return discoveryNode("bridge"); }

std::string TopicBuilder::bridgeDiscovery(const std::string& component, const std::string& object) const {
    return "homeassistant/" + component + "/" + bridgeNode() + "/" + discoverySafe(object) + "/config";
}

// The prefix keeps its slashes here: "a/b" with site "c" gives "varno-bridge-a/b-c". Another form
// of this id would start a new session at the broker and leave the old one behind.
std::string TopicBuilder::clientId() const { return "varno-bridge-" + prefix_ + "-" + site_; }

}  // namespace bridge
