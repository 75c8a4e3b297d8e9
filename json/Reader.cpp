// The lenient reader: a byte-at-a-time lexer with line and column, and a
// recursive parser whose nesting depth is bounded so that hostile input
// cannot exhaust the stack.
#include "json/jsonx.h"

#include "json/NumberText.h"
#include "json/utf.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace jsonx {

namespace {

constexpr int kEnd = -1;
constexpr int kMaxDepth = 512;
constexpr std::size_t kQuotedTokenBytes = 256;

// Takes bytes from a stream buffer, one at a time, never backing up.
class StreamSource {
public:
    explicit StreamSource(std::istream& in) : in_(in), buf_(in.good() ? in.rdbuf() : nullptr) {}

    int next() {
        if (buf_) {
            const auto c = buf_->sbumpc();
            if (!std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
                return static_cast<unsigned char>(std::streambuf::traits_type::to_char_type(c));
            }
            buf_ = nullptr;
        }
        in_.setstate(std::ios_base::eofbit);
        return kEnd;
    }

private:
    std::istream& in_;
    std::streambuf* buf_;
};

// Takes bytes from a string in memory (parse()).
class TextSource {
public:
    explicit TextSource(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

    int next() noexcept { return p_ == end_ ? kEnd : static_cast<unsigned char>(*p_++); }

private:
    const char* p_;
    const char* end_;
};

bool isSpace(int c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename Source>
class Parser {
public:
    explicit Parser(Source& source) : source_(source) {}

    // Takes the first byte; a stream that throws is reported like any failure.
    void start() {
        cur_ = source_.next();
        if (cur_ == '\n') {
            ++line_;
        } else if (cur_ != kEnd) {
            ++column_;
        }
    }

    int line() const noexcept { return line_; }
    int column() const noexcept { return column_; }

    // After a value: only white space is left.
    void end() {
        skipSpace();
        if (cur_ == kEnd) return;
        if (cur_ >= 0x20 && cur_ < 0x7F) throw std::runtime_error("Text after the value: '" + byteText(cur_) + "'");
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(cur_ & 0xFF));
        throw std::runtime_error(std::string("Text after the value: byte ") + hex);
    }

    // The top-level value: an array's elements each to sink as it is read,
    // none kept; anything else is read and dropped. False for no array.
    template <typename Sink>
    bool elements(Sink&& sink) {
        skipSpace();
        if (cur_ != '[') {
            json dropped;
            value(dropped, 0);
            return false;
        }
        items(1, sink);
        return true;
    }

    void value(json& target, int depth) {
        target.clear();
        skipSpace();
        switch (cur_) {
        case '"': string(target); break;
        case '[': array(target, depth + 1); break;
        case '{': object(target, depth + 1); break;
        default: bare(target); break;
        }
    }

private:
    void advance() {
        if (cur_ == kEnd) return;
        const int c = source_.next();
        if (c == kEnd) {
            cur_ = kEnd;
            return;
        }
        cur_ = c;
        if (c == '\n') {
            ++line_;
            column_ = 0;
        } else {
            ++column_;
        }
    }

    void skipSpace() {
        while (cur_ != kEnd && isSpace(cur_)) advance();
    }

    [[noreturn]] static void prematureEnd() { throw std::runtime_error("Premature EOF"); }

    static std::string byteText(int c) {
        // The end of the stream shows as the byte 0xFF.
        return std::string(1, static_cast<char>(c == kEnd ? 0xFF : c));
    }

    void enter(int depth) const {
        if (depth > kMaxDepth) {
            throw std::runtime_error("Nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        }
    }

    void stringText(std::string& out) {
        skipSpace();
        if (cur_ != '"') throw std::runtime_error("Expected '\"', got '" + byteText(cur_) + "'");
        advance();
        for (;;) {
            if (cur_ == kEnd) prematureEnd();
            if (cur_ == '\\') {
                // The escaped byte is kept literally; of the escapes only a
                // lone surrogate is translated (see unicodeEscape).
                advance();
                if (cur_ == kEnd) prematureEnd();
                if (cur_ == 'u') {
                    unicodeEscape(out);
                    continue;
                }
            } else if (cur_ == '"') {
                break;
            }
            out += static_cast<char>(cur_);
            advance();
        }
        advance();
    }

    // The rest of a \u escape, the current character at its 'u'. A lone
    // surrogate (a high one not directly followed by a low one's escape, or a
    // low one on its own) has no UTF-8 form and becomes U+FFFD; every other
    // escape keeps its letters, like any escaped character. Leaves the
    // current character at the first byte that is not part of the escape.
    void unicodeEscape(std::string& out) {
        Unit unit = hexUnit();
        for (;;) {
            if (!unit.isSurrogate()) {
                unit.appendLetters(out);
                return;
            }
            if (!unit.isHigh()) {
                appendReplacement(out);
                return;
            }
            if (cur_ != '\\') {
                appendReplacement(out);
                return;
            }
            advance();
            if (cur_ == kEnd) prematureEnd();
            if (cur_ != 'u') {
                // Another escape follows the high surrogate: it stands alone.
                appendReplacement(out);
                out += static_cast<char>(cur_);
                advance();
                return;
            }
            Unit next = hexUnit();
            if (next.isSurrogate() && !next.isHigh()) {
                // A pair is no lone surrogate: both escapes keep their letters.
                unit.appendLetters(out);
                next.appendLetters(out);
                return;
            }
            appendReplacement(out);
            unit = std::move(next);
        }
    }

    // The 'u' and up to four hexadecimal digits after it.
    struct Unit {
        std::string digits;

        bool complete() const noexcept { return digits.size() == 4; }
        unsigned value() const { return static_cast<unsigned>(std::stoul(digits, nullptr, 16)); }
        bool isSurrogate() const { return complete() && (value() & 0xF800) == 0xD800; }
        bool isHigh() const { return (value() & 0xFC00) == 0xD800; }
        void appendLetters(std::string& out) const {
            out += 'u';
            out += digits;
        }
    };

    Unit hexUnit() {
        Unit unit;
        advance();
        while (unit.digits.size() < 4 && cur_ != kEnd && isHexDigit(cur_)) {
            unit.digits += static_cast<char>(cur_);
            advance();
        }
        return unit;
    }

    static bool isHexDigit(int c) noexcept {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    static void appendReplacement(std::string& out) {
        utf::encode(utf::replacement_character, [&out](std::uint8_t b) { out += static_cast<char>(b); });
    }

    void string(json& target) {
        std::string text;
        stringText(text);
        target = json(std::move(text));
    }

    void array(json& target, int depth) {
        target = json::make(json::Array);
        items(depth, [&target](json&& element) { target.append(std::move(element)); });
    }

    // The elements of the array at the current '[', each to sink as it is read.
    template <typename Sink>
    void items(int depth, Sink&& sink) {
        enter(depth);
        advance();
        skipSpace();
        for (;;) {
            if (cur_ == ']') {
                advance();
                return;
            }
            if (cur_ == kEnd) prematureEnd();
            // No rule consumes a brace here; going on would parse the same
            // empty element for ever.
            if (cur_ == '}') throw std::runtime_error("Unexpected '}' in array");
            json element;
            value(element, depth);
            sink(std::move(element));
            skipSpace();
            if (cur_ == ',') {
                advance();
                skipSpace();
            }
        }
    }

    void object(json& target, int depth) {
        enter(depth);
        target = json::make(json::Object);
        advance();
        skipSpace();
        if (cur_ == '}') {
            advance();
            return;
        }
        for (;;) {
            if (cur_ == kEnd) prematureEnd();
            std::string key;
            stringText(key);
            skipSpace();
            if (cur_ != ':') throw std::runtime_error("Expected ':', got '" + byteText(cur_) + "'");
            advance();
            skipSpace();
            json member;
            value(member, depth);
            target.setMember(std::move(key), std::move(member));
            skipSpace();
            if (cur_ == ',') {
                advance();
                skipSpace();
            }
            if (cur_ == '}') {
                advance();
                return;
            }
        }
    }

    void bare(json& target) {
        skipSpace();
        token_.clear();
        while (cur_ != kEnd && !isSpace(cur_) && cur_ != ',' && cur_ != ']' && cur_ != '}') {
            token_ += static_cast<char>(cur_);
            advance();
        }
        classify(token_, target);
    }

    // First match wins. The two integer patterns are matched by their exact
    // hand-written equivalents; the number pattern runs only on tokens that
    // can match it at all.
    static void classify(const std::string& token, json& target) {
        if (token.empty()) return;
        if (token.size() == 4 && token.compare(0, 4, "null", 4) == 0) {
            target = json::make(json::Null);
        } else if (token.size() == 4 && token.compare(0, 4, "true", 4) == 0) {
            target = true;
        } else if (token.size() == 5 && token.compare(0, 5, "false", 5) == 0) {
            target = false;
        } else if (matchesUnsigned(token)) {
            target = unsignedFromToken(token);
        } else if (matchesSigned(token)) {
            target = signedFromToken(token);
        } else if (mayMatchNumber(token) && std::regex_match(token, numberPattern())) {
            target = realFromToken(token);
        } else {
            // A long token is quoted by its start only, so that the message of a
            // huge input stays small.
            const std::string shown = utf::head(token, kQuotedTokenBytes);
            throw std::runtime_error("Unexpected token: \"" + shown + (shown.size() < token.size() ? "..." : "") +
                                     "\"");
        }
    }

    Source& source_;
    int cur_ = kEnd;
    int line_ = 1;
    int column_ = 0;
    std::string token_;
};

// An exception of the caller's element handler, carried through the
// reader's own handling unchanged.
struct HandlerFailed {};

// Runs read on a started parser; every failure of the reader becomes one
// runtime error that names the line and column where it stopped.
template <typename Source, typename Read>
void reading(Parser<Source>& parser, Read&& read) {
    try {
        parser.start();
        read();
    } catch (const HandlerFailed&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Syntax error ") + e.what() + " in line " +
                                 std::to_string(parser.line()) + ", column " +
                                 std::to_string(parser.column()));
    } catch (...) {
        throw std::runtime_error("Syntax error ... in line " + std::to_string(parser.line()) +
                                 ", column " + std::to_string(parser.column()));
    }
}

template <typename Source>
void readFrom(Source& source, json& target, bool whole = false) {
    target.clear();
    Parser<Source> parser(source);
    try {
        reading(parser, [&] {
            json result;
            parser.value(result, 0);
            if (whole) parser.end();
            target = std::move(result);
        });
    } catch (...) {
        target.clear();
        throw;
    }
}

}  // namespace

bool json::parseElements(const std::string& text, const std::function<void(json&&)>& each) {
    TextSource source(text);
    Parser<TextSource> parser(source);
    std::exception_ptr handlerError;
    bool array = false;
    try {
        reading(parser, [&] {
            array = parser.elements([&](json&& element) {
                try {
                    each(std::move(element));
                } catch (...) {
                    handlerError = std::current_exception();
                    throw HandlerFailed{};
                }
            });
        });
    } catch (const HandlerFailed&) {
        std::rethrow_exception(handlerError);
    }
    return array;
}

void json::read(std::istream& in) {
    StreamSource source(in);
    readFrom(source, *this);
}

json json::parse(const std::string& text) {
    TextSource source(text);
    json value;
    readFrom(source, value);
    return value;
}

json json::parseWhole(const std::string& text) {
    TextSource source(text);
    json value;
    readFrom(source, value, true);
    return value;
}

}  // namespace jsonx
