/*
 * Turns lines of control text into actions on a Site and its simulated TCUs, and returns the reply
 * text. One table, made by buildCommands(), holds each command's name, argument names, help text
 * and action. execute() finds the command there, splits the line as the argument names tell it,
 * fills a ControlCall and runs the action; help() prints the same table. The argument names are
 * therefore parsing rules as well as documentation. The parsers report bad input by throwing, and
 * execute() turns that into an "error: " reply.
 */
#include "sim/Control.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "sim/RadioUnits.h"

namespace sim {

namespace {

using std::chrono::milliseconds;

// The first count words of line and where the line goes on after them.
std::vector<std::string> words(const std::string& line, std::size_t count, std::size_t& end) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (out.size() < count) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) break;
        // A word that ends the line has no blank after it; std::min turns the npos of that search
        // into the line's length.
        const std::size_t stop = std::min(line.find_first_of(" \t", at), line.size());
        out.push_back(line.substr(at, stop - at));
        at = stop;
    }
    // If only blanks were left, at is npos here. The cap gives callers an end they can compare
    // with line.size() and pass to substr().
    end = std::min(at, line.size());
    return out;
}

std::vector<std::string> words(const std::string& line, std::size_t count) {
    std::size_t end = 0;
    return words(line, count, end);
}

// Both limits are allowed values. errno is cleared beforehand because strtol sets it on overflow
// but does not reset it on success. The test of *end refuses trailing characters such as the x in
// "12x", and the empty text needs its own test because strtol stops at its end without complaint.
// what names the value in the error message.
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

// Blanks may stand anywhere, so "00 B0 02" and "00B002" give the same three bytes. A zero byte is
// kept, as the result is a std::string with its own length.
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

// "12.34.0.2": four numbers 0..999.
std::array<int, 4> unitAddress(const std::string& text) {
    std::array<int, 4> a{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The last part runs to the end of the text rather than to a dot. "1.2.3" fails for want
        // of a third dot, and "1.2.3.4.5" fails in number(), which gets "4.5" as the last part.
        const std::size_t end = i + 1 < a.size() ? text.find('.', at) : text.size();
        if (end == std::string::npos) throw std::invalid_argument("address A.B.C.D expected: " + text);
        a[i] = static_cast<int>(number(text.substr(at, end - at), 0, 999, "address"));
        at = end + 1;
    }
    return a;
}

// The common form of one TCU in replies: list and add use it, and execute() falls back on it when
// an action returns an empty string.
std::string describe(const Site& site, int n) {
    return std::to_string(n) + (site.plugged(n) ? " plugged " : " unplugged ") + site.tcu(n).portName() + " " +
           site.serial(n);
}

// A switch of one TCU: "NAME N on|off".
ControlCommand toggle(const char* name, const char* help, void (Simulator::*set)(bool)) {
    // set is captured by value because the action runs long after this function has returned.
    return {name, "N on|off", help, [set](ControlCall& c) {
                (c.tcu->*set)(onOff(c.words[0]));
                // Empty on purpose: execute() then answers "ok" with the TCU's description.
                return std::string();
            }};
}

// A duration of one TCU in milliseconds: "NAME N MS".
ControlCommand duration(const char* name, const char* help, long low, long high, const char* what,
                        void (Simulator::*set)(milliseconds)) {
    // The capture copies what as a pointer, not its characters. The table's rows pass string
    // literals, which last as long as the program.
    return {name, "N MS", help, [=](ControlCall& c) {
                (c.tcu->*set)(milliseconds(number(c.words[0], low, high, what)));
                return std::string();
            }};
}

// A text for one TCU: "NAME N TEXT" (or HEX).
ControlCommand withText(const char* name, const char* arguments, const char* help,
                        std::function<void(Simulator&, const std::string&)> use) {
    return {name, arguments, help, [use = std::move(use)](ControlCall& c) {
                use(*c.tcu, c.text);
                return std::string();
            }};
}

// To add a command, add a row. N is resolved into c.number and c.tcu and does not appear in
// c.words, so c.words[0] is the first argument after N. An argument in brackets may be missing,
// and its action has to check for that. TEXT or HEX has to come last, and its content arrives in
// c.text.
std::vector<ControlCommand> buildCommands() {
    // 100 years of 366 days, 3,162,240,000 seconds, as the limit of the offset in either
    // direction.
    constexpr long kMaxSeconds = 100L * 366 * 86400;
    std::vector<ControlCommand> t;
    t.push_back({"list", "", "each TCU: number, plugged or unplugged, port, serial number", [](ControlCall& c) {
                     std::string out = "ok " + std::to_string(c.site.size());
                     for (int n = 0; n < c.site.size(); ++n) out += "\n" + describe(c.site, n);
                     return out;
                 }});
    t.push_back({"add", "[SERIAL]", "plug in one more TCU; replies with its number and port", [](ControlCall& c) {
                     const int n = c.site.add(c.words.empty() ? std::string() : c.words[0]);
                     // prepare may be empty, hence the test. It runs before the reply is made, so
                     // the new TCU is set up by the time its number is announced.
                     if (c.prepare) c.prepare(c.site.tcu(n), n);
                     return "ok " + describe(c.site, n);
                 }});
    t.push_back({"unplug", "N", "pull its cable: the pty hangs up, its sysfs entry goes", [](ControlCall& c) {
                     c.site.unplug(c.number);
                     return std::string();
                 }});
    t.push_back({"plug", "N [SERIAL]", "put it back: a new pty, its entry with its (or this) serial number",
                 [](ControlCall& c) {
                     // c.words is empty when no serial number was given, as execute() skips a
                     // missing optional argument.
                     if (c.words.empty()) c.site.plug(c.number);
                     else c.site.plug(c.number, c.words[0]);
                     return std::string();
                 }});
    t.push_back({"hangup", "N", "the pty hangs up, the sysfs entry stays", [](ControlCall& c) {
                     c.tcu->hangUp();
                     return std::string();
                 }});
    t.push_back({"hangup-after", "N BYTES", "hang up once it has sent BYTES more bytes", [](ControlCall& c) {
                     c.tcu->hangUpAfterBytes(number(c.words[0], 0, 1L << 30, "byte count"));
                     return std::string();
                 }});
    t.push_back(toggle("silent", "answer nothing at all", &Simulator::setSilent));
    t.push_back(toggle("noack", "no ACK byte after \"?\"", &Simulator::setNoAck));
    t.push_back(duration("delay", "wait before each answer", 0, 600000, "delay", &Simulator::setAnswerDelay));
    t.push_back(duration("boot", "restart time (silent meanwhile)", 0, 600000, "restart time", &Simulator::setBootDelay));
    t.push_back({"offset", "N SECONDS", "clock offset from local time", [](ControlCall& c) {
                     c.tcu->setClockOffset(std::chrono::seconds(number(c.words[0], -kMaxSeconds, kMaxSeconds, "offset")));
                     return std::string();
                 }});
    t.push_back(withText("garbage", "N HEX", "send these bytes now, e.g. 00B002",
                         [](Simulator& s, const std::string& text) { s.sendGarbage(fromHex(text)); }));
    // Uses sendGarbage() like the command before it, but passes the text as typed instead of
    // decoding hex.
    t.push_back(withText("half", "N TEXT", "send half a line: TEXT without its CR",
                         [](Simulator& s, const std::string& text) { s.sendGarbage(text); }));
    t.push_back(withText("line", "N TEXT", "send a line now (a late line of an ended job)",
                         [](Simulator& s, const std::string& text) { s.sendLine(text); }));
    t.push_back(withText("queue", "N TEXT", "send a line once no dialogue is open",
                         [](Simulator& s, const std::string& text) { s.queueLine(text); }));
    t.push_back({"ignore", "N LETTER TIMES", "do not answer LETTER (or ?) the next TIMES", [](ControlCall& c) {
                     // Checks only the length, so "?" is accepted too. Console::wake() looks up
                     // its count under that character.
                     if (c.words[0].size() != 1) throw std::invalid_argument("one letter expected: " + c.words[0]);
                     c.tcu->ignoreLetter(c.words[0][0], static_cast<int>(number(c.words[1], 0, 1000000, "times")));
                     return std::string();
                 }});
    t.push_back({"fault", "N POINT K silent|hangup", "once, at after-f, after-lt, entry K or listing line K",
                 [](ControlCall& c) {
                     // K has to be given for after-f and after-lt as well, though Console compares
                     // it only at the counted points. "fault 0 entry 2 silent" arrives as number 0
                     // and the words entry, 2 and silent.
                     c.tcu->faultAt(point(c.words[0]), static_cast<int>(number(c.words[1], 0, 1000000, "K")),
                                    fault(c.words[2]));
                     return std::string();
                 }});
    t.push_back(withText("replace", "N TEXT", "TEXT in place of the next data line",
                         [](Simulator& s, const std::string& text) { s.replaceNextDataLine(text); }));
    t.push_back({"insert", "N K TEXT", "TEXT into the next listing after K lines", [](ControlCall& c) {
                     // "insert 0 3 hello" arrives with words[0] = "3" and text = "hello".
                     c.tcu->insertListingLine(static_cast<int>(number(c.words[0], 0, 1000000, "K")), c.text);
                     return std::string();
                 }});
    t.push_back(toggle("err", "\"#err\" instead of \"#receive\"", &Simulator::errForReceive));
    t.push_back(toggle("noprompt", "no \">\" after \"C\"", &Simulator::noPromptAfterC));
    t.push_back(toggle("frames", "periodic radio frames", &Simulator::emitFrames));
    t.push_back(duration("period", "radio frame period", 1, 3600000, "period", &Simulator::setFramePeriod));
    t.push_back({"storm", "N on|off|every",
                 "radio frames at random moments, also around the prompt; every: before every line of every answer",
                 [](ControlCall& c) {
                     using Stream = Simulator::FrameStream;
                     // "every" has to be tested before onOff(), which throws for anything but on
                     // and off.
                     c.tcu->streamFrames(c.words[0] == "every" ? Stream::BeforeEveryLine
                                         : onOff(c.words[0])   ? Stream::AtRandom
                                                               : Stream::Off);
                     return std::string();
                 }});
    t.push_back({"promptframe", "N PLACE",
                 "once, a frame at the next \"?\"'s answer: split, before-ack, after-ack, around-ack or after-prompt",
                 [](ControlCall& c) {
                     c.tcu->frameAtNextPrompt(framePlace(c.words[0]));
                     return std::string();
                 }});
    t.push_back({"units", "N [COUNT]", "the radio units it hears (COUNT of them); replies with each and its state",
                 [](ControlCall& c) {
                     // Without COUNT the command only reports. The reply is built after the
                     // change, so it shows the new count.
                     if (!c.words.empty())
                         c.tcu->setUnits(static_cast<int>(number(c.words[0], 0, RadioUnits::kMaxCount, "unit count")));
                     return "ok " + std::to_string(c.tcu->units()) + c.tcu->describeUnits();
                 }});
    t.push_back({"quiet", "N ADDRESS on|off", "a unit (12.34.0.2) falls quiet, or is heard again", [](ControlCall& c) {
                     // A false result means the address matched no unit; throwing makes it an
                     // error reply instead of an "ok".
                     if (!c.tcu->setUnitQuiet(unitAddress(c.words[0]), onOff(c.words[1])))
                         throw std::invalid_argument("no unit of this TCU: " + c.words[0] + " (see units N)");
                     return std::string();
                 }});
    // help() is called when the command runs, not while the table is built. Calling it here
    // directly would enter commands() again during the initialization of its static table, which
    // C++ leaves undefined.
    t.push_back({"help", "", "this list", [](ControlCall&) { return "ok\n" + Control::help(); }});
    return t;
}

// The argument names of a command: "N [SERIAL]" gives N and [SERIAL].
std::vector<std::string> argumentNames(const ControlCommand& command) { return words(command.arguments, 64); }

// These two names make an argument take the rest of the line, blanks included. Any other name
// stands for a single word.
bool isRestOfLine(const std::string& argument) { return argument == "TEXT" || argument == "HEX"; }

}  // namespace

// prepare is handed to the actions through ControlCall; of these only add calls it, with the new
// TCU and its number.
Control::Control(Site& site, std::function<void(Simulator&, int)> prepare)
    : site_(site), prepare_(std::move(prepare)) {}

const std::vector<ControlCommand>& Control::commands() {
    // Built on the first call and constant afterwards, so the pointer that execute() takes into it
    // stays valid.
    static const std::vector<ControlCommand> table = buildCommands();
    return table;
}

const std::string& Control::help() {
    static const std::string text = [] {
        // The descriptions start in one column; a longer synopsis has its
        // description on the next line.
        constexpr std::size_t kColumn = 27;
        std::string out = "Control commands (N: a TCU's number from 0, MS: milliseconds):\n";
        for (const ControlCommand& c : commands()) {
            std::string synopsis = "  " + c.name + (c.arguments.empty() ? "" : " " + c.arguments);
            // A synopsis shorter than the column is padded and so keeps at least one blank before
            // its description. "  fault N POINT K silent|hangup" has 31 characters, and its
            // description moves to the next line.
            if (synopsis.size() < kColumn) synopsis.append(kColumn - synopsis.size(), ' ');
            else synopsis += "\n" + std::string(kColumn, ' ');
            out += synopsis + c.help + "\n";
        }
        return out;
    }();
    return text;
}

std::string Control::execute(const std::string& line) {
    const std::vector<std::string> head = words(line, 1);
    // Blank lines and lines starting with # get an empty reply, neither "ok" nor an error, so a
    // script may contain them.
    if (head.empty() || head[0][0] == '#') return {};
    const std::string& name = head[0];
    const ControlCommand* command = nullptr;
    for (const ControlCommand& c : commands())
        if (c.name == name) command = &c;
    if (command == nullptr) return "error: unknown command " + name + " (try help)";
    try {
        const std::vector<std::string> names = argumentNames(*command);
        ControlCall call{site_, prepare_, -1, nullptr, {}, {}};
        // The name and each word argument; a final TEXT or HEX takes the rest.
        const bool takesText = !names.empty() && isRestOfLine(names.back());
        // For "line" with N and TEXT this is 1 + 2 - 1 = 2 words; for "quiet" with its three word
        // arguments it is 4.
        const std::size_t wordCount = 1 + names.size() - (takesText ? 1 : 0);
        std::size_t end = 0;
        const std::vector<std::string> given = words(line, wordCount, end);
        std::size_t next = 1;
        // next walks through the given words in step with the argument names, starting after the
        // command's name. A missing optional argument is skipped; any other missing one is an
        // error, with a message of its own for N.
        for (const std::string& arg : names) {
            if (isRestOfLine(arg)) break;
            const bool optional = arg.front() == '[';
            if (next >= given.size()) {
                if (optional) continue;
                if (arg == "N") throw std::invalid_argument(name + ": which TCU?");
                throw std::invalid_argument(name + ": too few arguments");
            }
            if (arg == "N") {
                // The range check comes before the lookup, so site_.tcu() gets only numbers below
                // size(). With no TCU at all the upper limit is -1, and every number is refused.
                call.number = static_cast<int>(number(given[next], 0, site_.size() - 1, "TCU number"));
                call.tcu = &site_.tcu(call.number);
            } else {
                call.words.push_back(given[next]);
            }
            ++next;
        }
        if (takesText) {
            // One blank after the last word, then the text as it stands.
            if (end < line.size()) call.text = line.substr(end + 1);
            if (call.text.empty()) throw std::invalid_argument(name + ": text expected");
        }
        const std::string reply = command->action(call);
        if (!reply.empty()) return reply;
        // describe() runs after the action, so the reply shows the state it left behind: "unplug
        // 0" answers with "unplugged".
        return "ok " + (call.number >= 0 ? describe(site_, call.number) : std::string());
    } catch (const std::exception& e) {
        // Covers the argument checks above as well as whatever standard exception the action lets
        // out, so bad input ends as a reply and not in the caller.
        return std::string("error: ") + e.what();
    }
}

}  // namespace sim
