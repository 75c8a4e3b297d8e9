#include "sim/Control.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <vector>

namespace sim {

namespace {

using std::chrono::milliseconds;

struct Args {
    std::vector<std::string> words;
    std::string rest;  // the line after the words that were taken
};

// The first count words, and what follows them (one blank skipped) as text.
Args split(const std::string& line, std::size_t count) {
    Args a;
    std::size_t at = 0;
    while (a.words.size() < count) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) return a;
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        a.words.push_back(line.substr(at, end - at));
        at = end;
    }
    if (at < line.size()) a.rest = line.substr(at + 1);
    return a;
}

long number(const std::string& text, long lo, long hi, const char* what) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || *end != '\0' || v < lo || v > hi)
        throw std::invalid_argument(std::string("bad ") + what + ": " + text);
    return v;
}

bool onOff(const std::string& text) {
    if (text == "on") return true;
    if (text == "off") return false;
    throw std::invalid_argument("on or off expected: " + text);
}

std::string fromHex(const std::string& text) {
    std::string bytes;
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    if (digits.empty() || digits.size() % 2 != 0) throw std::invalid_argument("hex bytes expected: " + text);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = digits.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0') throw std::invalid_argument("hex bytes expected: " + text);
        bytes += static_cast<char>(v);
    }
    return bytes;
}

Simulator::Point point(const std::string& name) {
    if (name == "after-f") return Simulator::Point::AfterF;
    if (name == "after-lt") return Simulator::Point::AfterLessThan;
    if (name == "entry") return Simulator::Point::AfterEntry;
    if (name == "listing") return Simulator::Point::AfterListingLines;
    throw std::invalid_argument("point must be after-f, after-lt, entry or listing: " + name);
}

Simulator::Fault fault(const std::string& name) {
    if (name == "silent") return Simulator::Fault::Silent;
    if (name == "hangup") return Simulator::Fault::HangUp;
    throw std::invalid_argument("fault must be silent or hangup: " + name);
}

Simulator::FramePlace framePlace(const std::string& name) {
    using Place = Simulator::FramePlace;
    if (name == "split") return Place::Split;
    if (name == "before-ack") return Place::BeforeAck;
    if (name == "after-ack") return Place::AfterAck;
    if (name == "around-ack") return Place::AroundAck;
    if (name == "after-prompt") return Place::AfterPrompt;
    throw std::invalid_argument("place must be split, before-ack, after-ack, around-ack or after-prompt: " + name);
}

std::string describe(const Site& site, int n) {
    return std::to_string(n) + (site.plugged(n) ? " plugged " : " unplugged ") + site.tcu(n).portName() + " " +
           site.serial(n);
}

}  // namespace

Control::Control(Site& site, std::function<void(Simulator&, int)> prepare)
    : site_(site), prepare_(std::move(prepare)) {}

const char* Control::help() {
    return "Control commands (N: a TCU's number from 0, MS: milliseconds):\n"
           "  list                     each TCU: number, plugged or unplugged, port, serial number\n"
           "  add [SERIAL]             plug in one more TCU; replies with its number and port\n"
           "  unplug N                 pull its cable: the pty hangs up, its sysfs entry goes\n"
           "  plug N [SERIAL]          put it back: a new pty, its entry with its (or this) serial number\n"
           "  hangup N                 the pty hangs up, the sysfs entry stays\n"
           "  hangup-after N BYTES     hang up once it has sent BYTES more bytes\n"
           "  silent N on|off          answer nothing at all\n"
           "  noack N on|off           no ACK byte after \"?\"\n"
           "  delay N MS               wait before each answer\n"
           "  boot N MS                restart time (silent meanwhile)\n"
           "  offset N SECONDS         clock offset from local time\n"
           "  garbage N HEX            send these bytes now, e.g. 00B002\n"
           "  half N TEXT              send half a line: TEXT without its CR\n"
           "  line N TEXT              send a line now (a late line of an ended job)\n"
           "  queue N TEXT             send a line once no dialogue is open\n"
           "  ignore N LETTER TIMES    do not answer LETTER (or ?) the next TIMES\n"
           "  fault N POINT K silent|hangup\n"
           "                           once, at after-f, after-lt, entry K or listing line K\n"
           "  replace N TEXT           TEXT in place of the next data line\n"
           "  insert N K TEXT          TEXT into the next listing after K lines\n"
           "  err N on|off             \"#err\" instead of \"#receive\"\n"
           "  noprompt N on|off        no \">\" after \"C\"\n"
           "  frames N on|off          periodic radio frames\n"
           "  period N MS              radio frame period\n"
           "  storm N on|off           radio frames at random moments, also around the prompt\n"
           "                           and split across the driver's next text\n"
           "  promptframe N PLACE      once, a frame at split, before-ack, after-ack, around-ack\n"
           "                           or after-prompt of the next \"?\"'s answer\n"
           "  help                     this list\n";
}

std::string Control::execute(const std::string& line) {
    const Args head = split(line, 1);
    if (head.words.empty() || head.words[0][0] == '#') return {};
    const std::string& cmd = head.words[0];
    try {
        if (cmd == "help") return std::string("ok\n") + help();
        if (cmd == "list") {
            std::string out = "ok " + std::to_string(site_.size());
            for (int n = 0; n < site_.size(); ++n) out += "\n" + describe(site_, n);
            return out;
        }
        if (cmd == "add") {
            const Args a = split(line, 2);
            const int n = site_.add(a.words.size() > 1 ? a.words[1] : std::string());
            if (prepare_) prepare_(site_.tcu(n), n);
            return "ok " + describe(site_, n);
        }
        // Everything else names a TCU.
        static const std::set<std::string> kTcuCommands{
            "unplug", "plug",   "hangup", "hangup-after", "silent", "noack",  "delay",    "boot",
            "offset", "garbage", "half",  "line",         "queue",  "ignore", "fault",    "replace",
            "insert", "err",     "noprompt", "frames",    "period", "storm",  "promptframe"};
        if (kTcuCommands.count(cmd) == 0) return "error: unknown command " + cmd + " (try help)";
        const Args withTcu = split(line, 2);
        if (withTcu.words.size() < 2) throw std::invalid_argument(cmd + ": which TCU?");
        const int n = static_cast<int>(number(withTcu.words[1], 0, site_.size() - 1, "TCU number"));
        Simulator& tcu = site_.tcu(n);
        auto args = [&](std::size_t count) {
            Args a = split(line, 2 + count);
            if (a.words.size() < 2 + count) throw std::invalid_argument(cmd + ": too few arguments");
            a.words.erase(a.words.begin(), a.words.begin() + 2);
            return a;
        };
        auto text = [&] {
            Args a = split(line, 2);
            if (a.rest.empty()) throw std::invalid_argument(cmd + ": text expected");
            return a.rest;
        };
        if (cmd == "unplug") {
            site_.unplug(n);
        } else if (cmd == "plug") {
            const Args a = split(line, 3);
            if (a.words.size() > 2)
                site_.plug(n, a.words[2]);
            else
                site_.plug(n);
        } else if (cmd == "hangup") {
            tcu.hangUp();
        } else if (cmd == "hangup-after") {
            tcu.hangUpAfterBytes(number(args(1).words[0], 0, 1L << 30, "byte count"));
        } else if (cmd == "silent") {
            tcu.setSilent(onOff(args(1).words[0]));
        } else if (cmd == "noack") {
            tcu.setNoAck(onOff(args(1).words[0]));
        } else if (cmd == "delay") {
            tcu.setAnswerDelay(milliseconds(number(args(1).words[0], 0, 600000, "delay")));
        } else if (cmd == "boot") {
            tcu.setBootDelay(milliseconds(number(args(1).words[0], 0, 600000, "restart time")));
        } else if (cmd == "offset") {
            tcu.setClockOffset(std::chrono::seconds(number(args(1).words[0], -100L * 366 * 86400, 100L * 366 * 86400, "offset")));
        } else if (cmd == "garbage") {
            tcu.sendGarbage(fromHex(text()));
        } else if (cmd == "half") {
            tcu.sendGarbage(text());
        } else if (cmd == "line") {
            tcu.sendLine(text());
        } else if (cmd == "queue") {
            tcu.queueLine(text());
        } else if (cmd == "ignore") {
            const Args a = args(2);
            if (a.words[0].size() != 1) throw std::invalid_argument("one letter expected: " + a.words[0]);
            tcu.ignoreLetter(a.words[0][0], static_cast<int>(number(a.words[1], 0, 1000000, "times")));
        } else if (cmd == "fault") {
            const Args a = args(3);
            tcu.faultAt(point(a.words[0]), static_cast<int>(number(a.words[1], 0, 1000000, "K")), fault(a.words[2]));
        } else if (cmd == "replace") {
            tcu.replaceNextDataLine(text());
        } else if (cmd == "insert") {
            const Args a = args(1);
            if (a.rest.empty()) throw std::invalid_argument(cmd + ": text expected");
            tcu.insertListingLine(static_cast<int>(number(a.words[0], 0, 1000000, "K")), a.rest);
        } else if (cmd == "err") {
            tcu.errForReceive(onOff(args(1).words[0]));
        } else if (cmd == "noprompt") {
            tcu.noPromptAfterC(onOff(args(1).words[0]));
        } else if (cmd == "frames") {
            tcu.emitFrames(onOff(args(1).words[0]));
        } else if (cmd == "storm") {
            tcu.streamFrames(onOff(args(1).words[0]));
        } else if (cmd == "promptframe") {
            tcu.frameAtNextPrompt(framePlace(args(1).words[0]));
        } else if (cmd == "period") {
            tcu.setFramePeriod(milliseconds(number(args(1).words[0], 1, 3600000, "period")));
        }
        return "ok " + describe(site_, n);
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace sim
