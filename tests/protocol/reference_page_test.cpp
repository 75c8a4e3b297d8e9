// The protocol reference page made from the tables: every command, member,
// message kind and event is on it, and its markup is sound.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

#include "protocol/Commands.h"
#include "protocol/Messages.h"
#include "protocol/ReferencePage.h"

namespace {

const std::vector<std::string> kSeeAlso{"VarnoTCU(1)", "varno(1)", "VarnoSim(1)"};

// Made on first use and then shared by the tests, which only read it.
const std::string& page() {
    static const std::string text = protocol::referencePage("1.2.3", kSeeAlso);
    return text;
}

// getline drops the line feeds and keeps empty lines, and a line feed at the very end adds no
// extra line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Compares whole lines, so a heading or example with anything before or after it does not count as
// found.
bool hasLine(const std::string& wanted) {
    for (const std::string& line : lines(page()))
        if (line == wanted) return true;
    return false;
}

// The roff form of a literal: backslashes, apostrophes and minus signs escaped.
std::string roff(const std::string& text) {
    // Works on one character at a time, so the backslashes it adds are not escaped again: a-b
    // becomes a\-b.
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '\'') out += "\\(aq";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    return out;
}

// The lines of the command's subsection, up to the next one.
std::string subsection(const std::string& name) {
    // The line feeds on both sides keep a name from matching inside a longer one. The result
    // starts after the first line feed and includes the one before the next heading, so a search
    // for a whole last line still works. Without a later heading it runs to the end of the page.
    const std::size_t at = page().find("\n.SS " + name + "\n");
    if (at == std::string::npos) return "";
    return page().substr(at + 1, page().find("\n.SS ", at + 1) - at);
}

// Requires a tagged entry for the parameter and for everything below it, with paths such as
// "data.grNo" and, for members of array elements, "data[].hour".
void expectParameterLines(const protocol::Parameter& p, const std::string& path) {
    EXPECT_TRUE(page().find("\n.TP\n\\fB" + roff(path) + "\\fR (") != std::string::npos) << path;
    for (const protocol::Parameter& m : p.members) expectParameterLines(m, path + "." + m.name);
    if (p.type == protocol::Type::Array) {
        const protocol::Parameter& e = p.element();
        // Elements that are objects need no entry of their own, only their members do. Elements of
        // another type are listed as "data[]".
        if (e.type == protocol::Type::Object) {
            for (const protocol::Parameter& m : e.members) expectParameterLines(m, path + "[]." + m.name);
        } else {
            expectParameterLines(e, path + "[]");
        }
    }
}

TEST(ReferencePage, ListsEveryCommandWithItsDataAndExample) {
    for (const protocol::Command& c : protocol::commands()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hasLine(".SS " + c.name));
        EXPECT_TRUE(hasLine(roff(c.example)));
        if (!c.exampleResponse.empty()) {
            EXPECT_TRUE(hasLine(roff(c.exampleResponse)));
        }
        if (c.data) {
            expectParameterLines(*c.data, "data");
        } else {
            // Looks only in the command's own subsection, since the same sentence may stand under
            // other commands.
            EXPECT_NE(subsection(c.name).find("\nNo parameters.\n"), std::string::npos);
        }
    }
}

TEST(ReferencePage, ListsEveryMessageKindAndEvent) {
    for (const protocol::MessageKind& k : protocol::messageKinds()) {
        SCOPED_TRACE(k.name);
        // A kind is headed by its quoted marker; the response has none and goes by the word
        // Response.
        EXPECT_TRUE(hasLine(k.identifier.empty() ? ".SS Response" : ".SS \"" + k.identifier + "\""));
        EXPECT_TRUE(hasLine(roff(k.example)));
    }
    for (const protocol::InfoEvent& e : protocol::infoEvents()) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(hasLine(".SS " + e.name));
        EXPECT_TRUE(hasLine(roff(e.example)));
    }
}

TEST(ReferencePage, HasTheSectionsOfAManualPageInOrder) {
    std::vector<std::string> sections;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Cutting 4 characters drops ".SH ".
    for (const std::string& line : lines(page()))
        if (line.rfind(".SH ", 0) == 0) sections.push_back(line.substr(4));
    EXPECT_EQ(sections, (std::vector<std::string>{"NAME", "DESCRIPTION", "MESSAGES", "EVENTS", "COMMANDS", "LIMITS",
                                                  "EXAMPLES", "SEE ALSO"}));
    EXPECT_EQ(lines(page()).front(), R"(.TH VARNO\-COMMANDS 7 "" "Varno 1.2.3" "Varno Manual")");
    // Takes everything from the heading to the end of the page, so the comparison also shows that
    // nothing follows. Each reference but the last ends in a comma.
    const std::string see = page().substr(page().find(".SH SEE ALSO\n"));
    EXPECT_EQ(see, ".SH SEE ALSO\n.BR VarnoTCU (1),\n.BR varno (1),\n.BR VarnoSim (1)\n");
    // With no references the section is left out altogether, heading included.
    EXPECT_EQ(protocol::referencePage("1", {}).find(".SH SEE ALSO"), std::string::npos);
}

TEST(ReferencePage, EveryLineThatStartsWithADotOrQuoteIsARequest) {
    // A text line that began with "." or "'" would be read as a request and
    // vanish from the page.
    const std::set<std::string> requests{".TH", ".SH", ".SS", ".TP", ".PP", ".RS", ".RE", ".EX", ".EE", ".B", ".BR"};
    for (const std::string& line : lines(page())) {
        if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
        // The request is the text up to the first space, or the whole line when there is none, as
        // with ".PP".
        EXPECT_EQ(requests.count(line.substr(0, line.find(' '))), 1u) << line;
    }
}

}  // namespace
