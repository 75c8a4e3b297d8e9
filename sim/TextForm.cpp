/*
 * Checks and splits short command texts character by character, with plain ASCII comparisons that
 * depend on no locale.
 */
#include "sim/TextForm.h"

namespace sim {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpperHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F'); }
bool isHex(char c) { return isUpperHex(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

bool matchesForm(const std::string& text, const char* form) {
    std::size_t i = 0;
    for (; form[i]; ++i) {
        // Text shorter than the form fails here; text longer than it fails at the final length
        // check.
        if (i >= text.size()) return false;
        const char c = text[i];
        switch (form[i]) {
        case '9': if (!isDigit(c)) return false; break;
        case 'h': if (!isHex(c)) return false; break;
        case 'H': if (!isUpperHex(c)) return false; break;
        default: if (c != form[i]) return false; break;
        }
    }
    return i == text.size();
}

// Gives one piece more than there are separators: "a,,b" split at ',' yields "a", "" and "b", and
// an empty text yields one empty piece.
std::vector<std::string> splitText(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(sep, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Both length bounds are inclusive; with minLen 0 an empty text passes.
bool allDigits(const std::string& text, std::size_t minLen, std::size_t maxLen, bool hex) {
    if (text.size() < minLen || text.size() > maxLen) return false;
    for (char c : text)
        if (!(hex ? isUpperHex(c) : isDigit(c))) return false;
    return true;
}

}  // namespace sim
