/*
 * Pulls section names, option names and page references out of man page source and out of usage
 * text with line-by-line scans and regular expressions, not a full roff parser. The man page
 * readers share one pattern: a .SH line switches the scan on or off, and lines inside the wanted
 * section are turned into plain text before words are picked from them. Options and references
 * come back as sets, so repeats collapse and two option sets compare directly.
 */
#include "ManPage.h"

#include <regex>
#include <sstream>

namespace packaging {

namespace {

// Drops one trailing carriage return per line, so text with CRLF ends gives the same lines as text
// with LF.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
    }
    return result;
}

// The search may match at position 0 only, so the rest of a long text is not scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool isComment(const std::string& line) { return startsWith(line, ".\\\"") || startsWith(line, "'\\\""); }

// A tag line as plain text: font changes, \- and \& resolved, a leading
// font macro (.B, .BR, .BI, ...) dropped.
std::string plainTag(std::string line) {
    static const std::regex macro(R"(^\.(B|I|R|BR|BI|IB|IR|RB|RI|SM|SB)\s+)");
    // The bracket and parenthesis forms stand before the single character; otherwise \f[B] would
    // lose only \f[ and leave B] in the text.
    static const std::regex font(R"(\\f(\[[^\]]*\]|\(..|.))");
    line = std::regex_replace(line, macro, "");
    line = std::regex_replace(line, font, "");
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '-' || line[i + 1] == '&' || line[i + 1] == '|')) {
            if (line[i + 1] == '-') out += '-';
            ++i;
        } else if (line[i] == '"') {
            // A quote becomes a blank, so quoted macro arguments stay separate words.
            out += ' ';
        } else {
            out += line[i];
        }
    }
    return out;
}

// Words that name options: - or -- and a letter or ?, at the start
// of the text or after a blank, comma, bracket or bar.
void addOptionWords(const std::string& text, std::set<std::string>& into) {
    // The required start keeps the hyphen in read-only from counting as an option. In "-p,
    // --port=PORT" the words are -p and --port, as = ends a word.
    static const std::regex word(R"((?:^|[\s,\[|])(--?[A-Za-z?][-A-Za-z0-9]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        into.insert((*it)[1].str());
}

}  // namespace

const std::vector<std::string>& requiredSections() {
    static const std::vector<std::string> names{"NAME",        "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                                "EXIT STATUS", "ENVIRONMENT", "FILES",    "EXAMPLES"};
    return names;
}

std::vector<std::string> manSections(const std::string& page) {
    std::vector<std::string> names;
    for (const std::string& line : lines(page)) {
        if (!startsWith(line, ".SH")) continue;
        std::string name = line.substr(3);
        std::string clean;
        for (char c : name)
            if (c != '"') clean += c;
        const std::size_t first = clean.find_first_not_of(" \t");
        const std::size_t last = clean.find_last_not_of(" \t");
        // A .SH line without a name still gives an empty entry, so the order and number of
        // headings are kept.
        names.push_back(first == std::string::npos ? std::string() : clean.substr(first, last - first + 1));
    }
    return names;
}

std::set<std::string> seeAlso(const std::string& page) {
    // Blanks before the parenthesis are allowed because "name (1)" is what remains of a .BR line;
    // it is stored as name(1).
    static const std::regex reference(R"(([A-Za-z][-A-Za-z0-9_.]*)\s*\((\d[a-z]*)\))");
    std::set<std::string> names;
    bool inside = false;
    for (const std::string& line : lines(page)) {
        if (isComment(line)) continue;
        if (startsWith(line, ".SH")) {
            inside = line.find("SEE ALSO") != std::string::npos;
            continue;
        }
        if (!inside) continue;
        const std::string text = plainTag(line);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1].str() + "(" + (*it)[2].str() + ")");
    }
    return names;
}

std::set<std::string> manOptions(const std::string& page) {
    std::set<std::string> options;
    bool inOptions = false;
    bool tagNext = false;
    for (const std::string& line : lines(page)) {
        if (isComment(line)) continue;
        if (startsWith(line, ".SH")) {
            const std::string rest = line.substr(3);
            inOptions = rest.find("OPTIONS") != std::string::npos;
            // A tag still awaited when a section ends must not be taken from the next one.
            tagNext = false;
            continue;
        }
        if (!inOptions) continue;
        if (line == ".TP" || startsWith(line, ".TP ") || line == ".TQ") {
            tagNext = true;
            continue;
        }
        // Empty lines and comments leave the wait on; the first other line after .TP is the tag,
        // and the description below it is ignored.
        if (tagNext && !line.empty()) {
            addOptionWords(plainTag(line), options);
            tagNext = false;
        }
    }
    return options;
}

std::set<std::string> helpOptions(const std::string& text) {
    // Only options chained by commas from the start of the line count, so one mentioned in the
    // description is left out. "  -h, --help  Show" gives -h in the first group and ", --help" in
    // the second.
    static const std::regex optionLine(R"(^\s+(--?[A-Za-z?][-A-Za-z0-9]*)((\s*,\s*--?[A-Za-z?][-A-Za-z0-9]*)*))");
    static const std::regex more(R"(--?[A-Za-z?][-A-Za-z0-9]*)");
    std::set<std::string> options;
    for (const std::string& line : lines(text)) {
        std::smatch m;
        if (!std::regex_search(line, m, optionLine)) continue;
        options.insert(m[1].str());
        const std::string rest = m[2].str();
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), more); it != std::sregex_iterator(); ++it)
            options.insert(it->str());
    }
    return options;
}

}  // namespace packaging
