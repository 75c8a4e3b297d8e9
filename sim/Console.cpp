/*
 * Plays the device's side of a text dialogue as a state machine: menu_ decides how the next line
 * is understood, and the answer comes back as the bytes of a Reply. line() hands its input to
 * top(), submenu() or upload(), which read and change the shared state_ and choose the next menu.
 * The armed faults in faults_ are consulted on the way, and a one-shot fault is cleared where it
 * takes hold. wake() and breakByte() reset the dialogue from any menu.
 */
#include "sim/Console.h"

#include <algorithm>
#include <cstdio>

#include "sim/TextForm.h"

namespace sim {

namespace {

const char* const kLine = "\r";

std::string threeDigits(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%03d", v);
    return b;
}

}  // namespace

// Has to keep the columns that parseSceneryLine() cuts out. The 000.000 and 255 parts are
// constants here, and the parser drops whatever an uploaded line holds in their place.
std::string sceneryLine(const SceneryEntry& e) {
    char b[64];
    std::snprintf(b, sizeof b, "%02d.%02d-%02X-%02d.%02d-000.000.%03d.255-%03d", e.hour, e.minute, e.days & 0xFF, e.dom,
                  e.month, e.grNo, e.br);
    return b;
}

std::optional<SceneryEntry> parseSceneryLine(const std::string& line) {
    // hour.minute-days-dom.month-a.b.grNo.c-br
    if (!matchesForm(line, "99.99-hh-99.99-999.999.999.999-999")) return std::nullopt;
    SceneryEntry e;
    e.hour = std::stoi(line.substr(0, 2));
    e.minute = std::stoi(line.substr(3, 2));
    e.days = std::stoi(line.substr(6, 2), nullptr, 16);
    e.dom = std::stoi(line.substr(9, 2));
    e.month = std::stoi(line.substr(12, 2));
    e.grNo = std::stoi(line.substr(23, 3));
    e.br = std::stoi(line.substr(31, 3));
    return e;
}

// An ignored "?" uses up one count and leaves the menu and a running upload as they were. An
// accepted one drops unfinished entries and also ends Menu::Silenced.
bool Console::wake() {
    auto it = faults_.ignoreLetter.find('?');
    if (it != faults_.ignoreLetter.end() && it->second > 0) {
        --it->second;
        return false;
    }
    menu_ = Menu::Top;
    incoming_.clear();
    return true;
}

void Console::breakByte() {
    menu_ = Menu::Idle;
    incoming_.clear();
}

Console::Reply Console::booted() {
    menu_ = Menu::Idle;
    return Reply{ack() + kLine, false, false};
}

std::string Console::ack() const { return faults_.errForReceive ? "#err" : "#receive"; }

// The replacement takes the place of whichever data line comes next, a single value or a line of a
// listing. Prompts, openers, closers and acknowledgements do not pass through here.
std::string Console::dataLine(const std::string& line) {
    if (faults_.replaceNextDataLine) {
        std::string replaced = *faults_.replaceNextDataLine;
        faults_.replaceNextDataLine.reset();
        return replaced + kLine;
    }
    return line + kLine;
}

// k matters only at the two counted points; at the others the armed k is ignored. A hang-up is
// reported in reply and leaves menu_ alone, while silence lasts until wake(), breakByte() or
// booted() sets another menu. On true the caller returns without adding its usual answer.
bool Console::faultHere(Simulator::Point point, int k, Reply& reply) {
    if (!faults_.pointFault || faults_.pointFault->point != point) return false;
    bool counted = point == Simulator::Point::AfterEntry || point == Simulator::Point::AfterListingLines;
    if (counted && faults_.pointFault->k != k) return false;
    if (faults_.pointFault->fault == Simulator::Fault::HangUp)
        reply.hangUp = true;
    else
        menu_ = Menu::Silenced;
    faults_.pointFault.reset();
    return true;
}

Console::Reply Console::line(const std::string& text) {
    if (menu_ == Menu::Silenced) return {};
    // Every one-character line counts as a letter here, in whatever menu, so even the ">" that
    // closes an upload can be ignored. The menu does not change, and the sender can repeat the
    // line.
    if (text.size() == 1) {
        auto it = faults_.ignoreLetter.find(text[0]);
        if (it != faults_.ignoreLetter.end() && it->second > 0) {
            --it->second;
            return {};
        }
    }
    switch (menu_) {
    case Menu::Idle:
    case Menu::Top:
        return top(text);
    case Menu::UploadOpen:
    case Menu::UploadEntries:
        return upload(text);
    default:
        return submenu(text);
    }
}

Console::Reply Console::top(const std::string& text) {
    Reply r;
    auto done = [&] {
        r.bytes += ack() + kLine;
        menu_ = Menu::Idle;
    };
    auto open = [&](Menu m) {
        r.bytes += std::string(">") + kLine;
        menu_ = m;
    };
    // Shared by E, H and M. The remainders cut a larger number to the digits of its field: an
    // address part of 1234 is shown as 234.
    char radio[32], address[32];
    std::snprintf(radio, sizeof radio, "%02d-%02d-%02d-%02d", state_.radio[0] % 100, state_.radio[1] % 100,
                  state_.radio[2] % 100, state_.radio[3] % 100);
    std::snprintf(address, sizeof address, "%03d.%03d.", state_.address[0] % 1000, state_.address[1] % 1000);
    if (text.size() != 1) return r;  // the top menu knows only letters
    switch (text[0]) {
    case 'B': open(Menu::B); break;
    case 'G': open(Menu::G); break;
    case 'K': open(Menu::K); break;
    case 'R': open(Menu::R); break;
    case 'S': open(Menu::S); break;
    case 'U': open(Menu::U); break;
    case 'Z': open(Menu::Z); break;
    case 'D': state_.debug = true; done(); break;
    case 'O': state_.debug = false; done(); break;
    case 'E':
        r.bytes += dataLine(radio);
        r.bytes += dataLine(address);
        r.bytes += dataLine(std::string(1, state_.mode));
        r.bytes += dataLine(state_.clock.line());
        done();
        break;
    case 'H': r.bytes += dataLine(address); done(); break;
    case 'M': r.bytes += dataLine(radio); done(); break;
    case 'T': r.bytes += dataLine(state_.clock.line()); done(); break;
    case 'F':
        // When the fault strikes, no prompt is sent and the upload menu is not opened.
        if (faultHere(Simulator::Point::AfterF, 0, r)) break;
        open(Menu::UploadOpen);
        break;
    case 'L': return listing("<", sceneryListing(), ">");
    default: break;  // an unknown letter is not answered
    }
    return r;
}

Console::Reply Console::submenu(const std::string& text) {
    Reply r;
    // The switch needs this copy, since menu_ is set to Idle before the input is looked at. Cases
    // that go one level deeper set menu_ again.
    const Menu menu = menu_;
    menu_ = Menu::Idle;  // every submenu input ends the dialogue unless it opens the next level
    auto done = [&] { r.bytes += ack() + kLine; };
    auto refuse = [&] { r.bytes += std::string("#err") + kLine; };
    switch (menu) {
    case Menu::B:
        if (text == "R") {
            r.bytes += dataLine(threeDigits(state_.controlSetting));
            done();
        } else if (allDigits(text, 1, 3)) {
            state_.controlSetting = std::stoi(text);
            done();
        } else {
            refuse();
        }
        break;
    case Menu::G:
        if (text == "X") {
            r.bytes += dataLine(std::string(1, state_.mode));
            done();
        } else {
            refuse();
        }
        break;
    case Menu::K:
        if (text == "C") {
            state_.watts.fill(0);
            done();
        } else if (text == "R") {
            return listing("STX", programListing(), "ETX");
        } else if (text == "S") {
            r.bytes += std::string(">") + kLine;
            menu_ = Menu::KS;
        } else {
            refuse();
        }
        break;
    case Menu::KS: {
        // group index ";" load, both upper-case hex
        const std::vector<std::string> parts = splitText(text, ';');
        // A text of the wrong form leaves both at -1 and fails the range test below. Eight hex
        // digits can exceed an int, hence long long and the limit before the cast. "A;03E8" stores
        // 1000 at index 10, which programListing() shows as group 11.
        long long group = -1, watts = -1;
        if (parts.size() == 2 && allDigits(parts[0], 1, 8, true) && allDigits(parts[1], 4, 8, true)) {
            group = std::stoll(parts[0], nullptr, 16);
            watts = std::stoll(parts[1], nullptr, 16);
        }
        if (group >= 0 && group < 16 && watts >= 0 && watts <= 0x7FFFFFFF) {
            state_.watts[static_cast<std::size_t>(group)] = static_cast<int>(watts);
            done();
        } else {
            refuse();
        }
        break;
    }
    case Menu::R:
        if (state_.clock.setFromText(text))
            done();
        else
            refuse();
        break;
    case Menu::S: {
        if (matchesForm(text, "999.999.999.999 0 GI999")) {
            state_.lastBrightnessCommand = text;
            done();
        } else {
            refuse();
        }
        break;
    }
    case Menu::U:
        if (text == "R") {
            r.bytes += dataLine(fixedLine());
            done();
        } else if (text == "C") {
            // The menu moves on even when the prompt is held back, so a group line sent without
            // waiting for it is still taken.
            if (!faults_.noPromptAfterC) r.bytes += std::string(">") + kLine;
            menu_ = Menu::UC;
        } else {
            refuse();
        }
        break;
    case Menu::UC: {
        // group "." value, or group ".AAA" for a group that is not fixed
        int group = 0, value = 0;
        // Group 0 is the mark of a refused form, as valid groups run from 1 to 16. "03.128" stores
        // 128 at index 2; "03.AAA" stores -1 there, which fixedLine() prints as AAA again.
        if (matchesForm(text, "99.AAA") || matchesForm(text, "99.999")) {
            group = std::stoi(text.substr(0, 2));
            value = text.compare(3, 3, "AAA") == 0 ? -1 : std::stoi(text.substr(3));
        }
        if (group >= 1 && group <= 16 && value <= 255) {
            state_.fixed[static_cast<std::size_t>(group - 1)] = value;
            done();
        } else {
            refuse();
        }
        break;
    }
    case Menu::Z:
        if (text == "R") {
            r.bytes += dataLine(threeDigits(state_.maxBrightness));
            done();
        } else if (text == "S") {
            r.bytes += std::string(">") + kLine;
            menu_ = Menu::ZS;
        } else if (text == "X") {
            // Nothing is acknowledged yet: the caller carries out the restart and gets the
            // acknowledgement from booted().
            r.restart = true;
        } else {
            refuse();
        }
        break;
    case Menu::ZS:
        // The digit check comes first, so std::stoi is reached only with one to three digits and
        // cannot throw.
        if (allDigits(text, 1, 3) && std::stoi(text) <= 255) {
            state_.maxBrightness = std::stoi(text);
            done();
        } else {
            refuse();
        }
        break;
    default:
        break;
    }
    return r;
}

// Takes "<", then one entry per line, each answered with ACK, then ">". A line that does not parse
// discards all entries received so far and ends the dialogue with "#err".
Console::Reply Console::upload(const std::string& text) {
    Reply r;
    if (menu_ == Menu::UploadOpen) {
        if (text != "<") {
            menu_ = Menu::Idle;
            r.bytes += std::string("#err") + kLine;
            return r;
        }
        if (faultHere(Simulator::Point::AfterLessThan, 0, r)) return r;
        incoming_.clear();
        menu_ = Menu::UploadEntries;
        r.bytes += std::string("ACK") + kLine;
        return r;
    }
    if (text == ">") {
        // The table is replaced only when the upload is closed: a broken
        // transfer leaves the old one.
        state_.scenery = std::move(incoming_);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        incoming_.clear();
        menu_ = Menu::Idle;
        r.bytes += ack() + kLine;
        return r;
    }
    auto entry = parseSceneryLine(text);
    if (!entry) {
        incoming_.clear();
        menu_ = Menu::Idle;
        r.bytes += std::string("#err") + kLine;
        return r;
    }
    incoming_.push_back(*entry);
    // The entry is stored before the check, so k counts it: with k = 2 the first entry gets its
    // ACK and the second does not.
    if (faultHere(Simulator::Point::AfterEntry, static_cast<int>(incoming_.size()), r)) return r;
    r.bytes += std::string("ACK") + kLine;
    return r;
}

Console::Reply Console::listing(const std::string& opener, const std::vector<std::string>& lines,
                                const std::string& closer) {
    Reply r;
    menu_ = Menu::Idle;
    std::vector<std::string> body = lines;
    if (faults_.insertListingLine) {
        // A negative position inserts before the first line, and one past the end appends.
        std::size_t at = static_cast<std::size_t>(std::max(0, faults_.insertListingLine->afterLines));
        if (at > body.size()) at = body.size();
        body.insert(body.begin() + static_cast<long>(at), faults_.insertListingLine->line);
        faults_.insertListingLine.reset();
    }
    r.bytes += opener + kLine;
    // Runs once more than there are lines, so that a fault can strike after i lines for every i
    // from 0 (only the opener sent) to the full count (closer still to come). An inserted line
    // counts too. The bytes gathered so far are still returned.
    for (std::size_t i = 0;; ++i) {
        if (faultHere(Simulator::Point::AfterListingLines, static_cast<int>(i), r)) return r;
        if (i == body.size()) break;
        r.bytes += dataLine(body[i]);
    }
    r.bytes += closer + kLine;
    r.bytes += ack() + kLine;
    return r;
}

std::string Console::fixedLine() const {
    std::string line;
    for (std::size_t i = 0; i < state_.fixed.size(); ++i) {
        if (i) line += ",";
        line += state_.fixed[i] < 0 ? std::string("AAA") : threeDigits(state_.fixed[i]);
    }
    return line;
}

std::vector<std::string> Console::programListing() const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < state_.watts.size(); ++i) {
        // A group with load 0 is left out, so the numbers may have gaps and the list may be empty.
        if (state_.watts[i] == 0) continue;
        char b[32];
        std::snprintf(b, sizeof b, "%02zu %d", i + 1, state_.watts[i]);
        lines.push_back(b);
    }
    return lines;
}

std::vector<std::string> Console::sceneryListing() const {
    std::vector<std::string> lines;
    for (const auto& e : state_.scenery) lines.push_back(sceneryLine(e));
    return lines;
}

}  // namespace sim
