/*
 * Writes a manual page as man(7) markup into one string stream, section by section. Fixed prose is
 * typed here with its escapes in place; texts from the envelope, message, event and command tables
 * pass through prose, literal or bold first, so that roff prints them instead of obeying them.
 * describe walks a Parameter tree, for the envelope as well as for each command's data.
 */
#include "protocol/ReferencePage.h"

#include <sstream>

#include "protocol/Commands.h"
#include "protocol/Limits.h"
#include "protocol/Messages.h"
#include "json/NumberText.h"

namespace protocol {

namespace {

// Text for a line of running prose: backslashes and apostrophes escaped,
// and a line never starts with a control character.
std::string prose(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // A lone backslash would start a roff escape, and a plain apostrophe may be set as a curly
        // quote; \e and \(aq print the characters themselves.
        if (c == '\\') out += "\\e";
        else if (c == '\'') out += "\\(aq";
        else out += c;
    }
    // A line that begins with a full stop is read as a roff request and would not be printed. \&
    // has no width but takes the first place. Only the start is looked at, so text is meant to be
    // a single line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// Text that is typed as it stands (JSON, names): minus signs kept minus.
std::string literal(const std::string& text) {
    std::string out;
    // prose runs first: the other way round it would turn the backslash of each \- into \e. A bare
    // hyphen may come out as a typographic one, which spoils copied JSON; -120 becomes \-120.
    for (const char c : prose(text)) {
        if (c == '-') out += "\\-";
        else out += c;
    }
    return out;
}

// A phrase of the tables as a sentence: capital first, full stop last.
std::string sentence(std::string text) {
    // back() below needs at least one character.
    if (text.empty()) return text;
    if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    if (text.back() != '.') text += '.';
    return text;
}

// \fR goes back to roman, not to the font before, so the result belongs in roman text.
std::string bold(const std::string& text) { return "\\fB" + literal(text) + "\\fR"; }

// .EX turns filling off, so each entry keeps a line of its own. Requests are still obeyed there,
// hence the escaping.
void example(std::ostringstream& out, const std::vector<std::string>& lines) {
    out << ".RS\n.EX\n";
    for (const std::string& line : lines) out << literal(line) << "\n";
    out << ".EE\n.RE\n";
}

// One tagged paragraph per parameter, its path as the tag, then those of
// its members and elements.
void describe(std::ostringstream& out, const Parameter& p, const std::string& path) {
    // The bracket grows piece by piece. An integer accepted from 0 to 255 but useful to a TCU from
    // 1 to 16 reads "integer, 0 to 255; 1 to 16 on a TCU".
    std::string kind = typeName(p.type);
    if (p.required) kind += ", required";
    const std::string limits = limitsText(p);
    if (!limits.empty()) kind += ", " + limits;
    if (p.type == Type::Integer && p.tcuNarrower()) kind += "; " + tcuRangeText(p) + " on a TCU";
    if (p.absentIsZero) kind += "; absent counts as 0";
    out << ".TP\n" << bold(path) << " (" << prose(kind) << ")\n" << prose(sentence(p.meaning)) << "\n";
    for (const Parameter& m : p.members) describe(out, m, memberPath(path, m.name));
    // element() throws unless there is exactly one shape, so the size is tested before the call.
    if (p.type == Type::Array && p.items.size() == 1) {
        const Parameter& e = p.element();
        // No index, as one shape stands for all elements: a member hour is listed as data[].hour
        // where a refusal names data[3].hour.
        const std::string each = path + "[]";
        // Elements of an object have no line of their own: their members do.
        if (e.type == Type::Object) {
            for (const Parameter& m : e.members) describe(out, m, memberPath(each, m.name));
        } else {
            // An element that is itself an array gets data[][] for its own elements.
            describe(out, e, each);
        }
    }
}

void header(std::ostringstream& out, const std::string& version) {
    // The date field stays empty: the page depends only on the arguments, the tables and the
    // constants.
    out << ".TH VARNO\\-COMMANDS 7 \"\" \"Varno " << literal(version) << "\" \"Varno Manual\"\n"
        << ".SH NAME\n"
        << "varno\\-commands \\- the commands and messages of the VarnoTCU driver\n";
}

void description(std::ostringstream& out) {
    out << ".SH DESCRIPTION\n"
           ".B VarnoTCU\n"
           "serves the TCUs it drives to its parent process, the host, as JSON on its\n"
           "standard input and standard output.\n"
           "The host writes a command as one JSON object followed by the byte 0x02 (a\n"
           "line feed after it does no harm: control bytes between commands are\n"
           "dropped). The driver writes each message as one JSON text followed by a\n"
           "NUL byte, with white space around it that the host ignores.\n"
           ".PP\n"
           "Every command that carries an \\fBid\\fR gets exactly one answer: a\n"
           "response or an exception, and nothing for that \\fBid\\fR after it.\n"
           "Each channel (one TCU) runs its commands in arrival order, one at a time.\n"
           ".SS Members of every command\n";
    for (const Parameter& m : envelope()) describe(out, m, m.name);
    // data has no entry in envelope(), as its shape differs between commands, so its paragraph is
    // typed here.
    out << ".TP\n" << bold("data")
        << " (as the command takes it)\nThe command's parameters; see COMMANDS. Other members are ignored.\n";
    // Apart from the two jsonx constants these exception texts are typed by hand and have to
    // follow the driver's wording.
    out << ".SS Refusals\n"
           "A command whose parameters are wrong starts nothing on the TCU and is\n"
           "answered with one exception that names the member:\n"
           ".TP\n"
        << bold("Mandatory parameter \"data.grNo\" not found")
        << "\nA required member is absent or null.\n"
           ".TP\n"
        << bold("Invalid parameter \"data.grNo\"")
        << "\nA member has the wrong type or lies outside its limits.\n"
           ".TP\n"
        << bold(jsonx::kNoDecimal) << ", " << bold(jsonx::kDecimalOutOfRange)
        << "\nAn integer member is a text that holds no number, or too large a one.\n"
           ".TP\n"
        << bold("Command \"name\" not found") << ", " << bold("Mandatory parameter \"cmd\" not found")
        << "\nThe name is not one of the commands below, or there is none.\n"
           ".TP\n"
        << bold("Not connected to TCU")
        << "\nThe channel's TCU is not connected; every command needs it except those\n"
           "that say otherwise.\n";
}

void messages(std::ostringstream& out) {
    out << ".SH MESSAGES\n"
           "A host tells the driver's messages apart by their members, tested in this\n"
           "order; a message with none of them is a response.\n";
    for (const MessageKind& k : messageKinds()) {
        out << ".SS " << (k.identifier.empty() ? "Response" : "\"" + literal(k.identifier) + "\"") << "\n"
            << prose(k.summary) << "\n";
        for (const Field& f : k.fields)
            out << ".TP\n" << bold(f.name) << " (" << prose(f.type) << ")\n" << prose(sentence(f.meaning)) << "\n";
        out << ".PP\n";
        example(out, {k.example});
    }
}

void events(std::ostringstream& out) {
    out << ".SH EVENTS\n"
           "Information events carry the driver's event identifier as \\fBid\\fR and\n"
           "their name as \\fBinfo.event\\fR.\n";
    for (const InfoEvent& e : infoEvents()) {
        out << ".SS " << literal(e.name) << "\n"
            << "Written " << prose(e.when) << ".\n";
        if (!e.data.empty()) out << ".PP\n" << bold("info.data") << ": " << prose(e.data) << ".\n";
        out << ".PP\n";
        example(out, {e.example});
    }
}

void commandSection(std::ostringstream& out) {
    out << ".SH COMMANDS\n"
           "Integers are JSON numbers; a text that holds a number is read as that\n"
           "number, and a fraction is rounded. Members that a command does not name\n"
           "are ignored.\n";
    // Holds the family last printed. A line starts where the family changes and lists every
    // command of it, so a family's commands must stand together in the table: the order A, B, A
    // would print A's list twice.
    std::string family;
    for (const Command& c : commands()) {
        if (c.family != family) {
            family = c.family;
            out << ".PP\n" << bold(family) << ":";
            bool first = true;
            for (const Command& other : commands())
                if (other.family == family) {
                    out << (first ? " " : ", ") << literal(other.name);
                    first = false;
                }
            out << ".\n";
        }
    }
    for (const Command& c : commands()) {
        out << ".SS " << literal(c.name) << "\n" << prose(c.summary) << "\n";
        if (!c.needsConnection) out << "It runs also when the channel's TCU is not connected.\n";
        out << ".PP\n";
        // data may be absent and is tested before it is dereferenced. Its own name is empty, so
        // the root path is given here.
        if (c.data) {
            out << "Parameters:\n";
            describe(out, *c.data, "data");
            out << ".PP\n";
        } else {
            out << "No parameters.\n.PP\n";
        }
        // result and progress are phrases that get their full stop here; summary and notes are
        // printed as they stand and must bring their own.
        out << "Result: " << prose(c.result) << ".\n";
        if (!c.progress.empty()) out << ".PP\nProgress: " << prose(c.progress) << ".\n";
        if (!c.notes.empty()) out << ".PP\n" << prose(c.notes) << "\n";
        out << ".PP\nExample:\n";
        std::vector<std::string> lines{c.example};
        if (!c.exampleResponse.empty()) lines.push_back(c.exampleResponse);
        example(out, lines);
    }
}

void limits(std::ostringstream& out) {
    // Both numbers come from the constants, but "(1 MiB)" is typed and must change with
    // kMaxCommandBytes.
    out << ".SH LIMITS\n"
           ".TP\n"
           "Command size\n"
           "A command longer than "
        << kMaxCommandBytes << " bytes (1 MiB) is refused unread with an exception.\n"
        << ".TP\n"
           "Waiting commands\n"
           "Up to "
        << kQueueLimit
        << " commands wait for a busy channel; one more is refused at once with\n"
           ".BR \"Command queue full\" .\n";
}

void examples(std::ostringstream& out) {
    out << ".SH EXAMPLES\n"
           "One command from the shell, through\n"
           ".BR varno ,\n"
           "which fills in \\fBch\\fR and \\fBid\\fR and prints the result:\n"
           ".PP\n";
    // literal makes the apostrophes \(aq, so the shell quotes come out straight and the line can
    // be pasted.
    example(out, {"varno raw '{\"cmd\":\"setMaxBr\",\"data\":80}'"});
}

void seeAlso(std::ostringstream& out, const std::vector<std::string>& pages) {
    if (pages.empty()) return;
    out << ".SH SEE ALSO\n";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string& page = pages[i];
        // Splits "varno(1)" into varno, which .BR sets bold, and (1), which it sets roman with the
        // comma. An entry without a bracket makes substr(open) throw std::out_of_range.
        const std::size_t open = page.find('(');
        out << ".BR " << literal(page.substr(0, open)) << " " << page.substr(open) << (i + 1 < pages.size() ? "," : "")
            << "\n";
    }
}

}  // namespace

std::string referencePage(const std::string& version, const std::vector<std::string>& seeAlsoPages) {
    std::ostringstream out;
    // The title line has to come before any section.
    header(out, version);
    description(out);
    messages(out);
    events(out);
    commandSection(out);
    limits(out);
    examples(out);
    seeAlso(out, seeAlsoPages);
    return out.str();
}

}  // namespace protocol
