// UTF-16 to UTF-8 conversion for the texts of the port listing (malformed
// UTF-16 is replaced by U+FFFD, never reported), cutting UTF-8 text short
// for messages that quote it, and telling whether bytes are UTF-8 at all.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace utf {

class invalid_encoding_exception : public std::exception {
public:
    const char* what() const noexcept override;
};

// U+FFFD REPLACEMENT CHARACTER.
extern const char32_t replacement_character;

// Stores the next unit into its argument and returns true, or returns false at the end.
using unit_source = std::function<bool(char16_t&)>;
// Takes one byte of output.
using byte_sink = std::function<void(std::uint8_t)>;

// Decodes one code point. Throws invalid_encoding_exception for a lone low
// surrogate, or a high surrogate without a low one after it; an exhausted
// source gives U+FFFD.
char32_t decode(const unit_source& next);

// Encodes one code point as UTF-8 (up to four bytes; larger values as U+FFFD).
void encode(char32_t c, const byte_sink& put);

// The UTF-8 form of a wide string.
std::string convert(const std::u16string& text);
std::string convert(const std::wstring& text);  // each wchar_t holds one 16-bit unit

// The longest start of text of at most maxBytes bytes that does not end
// inside a UTF-8 sequence (the whole text when it is no longer); for quoting
// the start of a long input.
std::string head(const std::string& text, std::size_t maxBytes);

// The offset of the first byte of text that does not begin (or continue) a
// well-formed UTF-8 sequence: a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate or a value past U+10FFFF. npos when
// the whole text is UTF-8.
std::size_t firstInvalid(const std::string& text);

}  // namespace utf
