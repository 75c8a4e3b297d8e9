#include "client/StandardJson.h"

#include <stdexcept>

#include "json/utf.h"

namespace client {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four digits after "\u" at text[at], as a UTF-16 unit.
char32_t unitAt(const std::string& text, std::size_t at) {
    if (at + 4 > text.size()) throw std::runtime_error("\\u without four hexadecimal digits");
    char32_t unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0) throw std::runtime_error("\\u without four hexadecimal digits");
        unit = unit * 16 + static_cast<char32_t>(digit);
    }
    return unit;
}

bool isHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append(std::string& out, char32_t c) {
    // Quote and backslash stay escaped: the driver's reader takes those two.
    if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
        return;
    }
    utf::encode(c, [&out](std::uint8_t b) { out += static_cast<char>(b); });
}

}  // namespace

std::string decodeJsonEscapes(const std::string& text) {
    if (text.find('\\') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString || c != '\\') {
            if (c == '"') inString = !inString;
            out += c;
            continue;
        }
        if (++i >= text.size()) throw std::runtime_error("an escape at the end of the text");
        switch (text[i]) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            char32_t c32 = unitAt(text, i + 1);
            i += 4;
            if (isLow(c32)) throw std::runtime_error("a lone surrogate \\u" + text.substr(i - 3, 4));
            if (isHigh(c32)) {
                if (text.compare(i + 1, 2, "\\u") != 0) throw std::runtime_error("a lone surrogate \\u" + text.substr(i - 3, 4));
                const char32_t low = unitAt(text, i + 3);
                if (!isLow(low)) throw std::runtime_error("a lone surrogate \\u" + text.substr(i - 3, 4));
                c32 = 0x10000 + ((c32 - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            append(out, c32);
            break;
        }
        default:
            throw std::runtime_error(std::string("no such escape in JSON: \\") + text[i]);
        }
    }
    return out;
}

jsonx::json parseStandardJson(const std::string& text) { return jsonx::json::parseWhole(decodeJsonEscapes(text)); }

}  // namespace client
