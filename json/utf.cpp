/*
 * Turns UTF-16 into UTF-8 and inspects or shortens existing UTF-8 by byte pattern. Both convert
 * overloads run one template loop, which hands decode a callback that supplies units and encode a
 * callback that takes bytes. Decoding errors travel as exceptions only as far as that loop, where
 * they become U+FFFD. The two functions on UTF-8 text work on bytes directly and share no state
 * with the conversion.
 */
#include "json/utf.h"

namespace utf {

const char* invalid_encoding_exception::what() const noexcept { return "Invalid UTF encoding"; }

const char32_t replacement_character = 0xFFFD;

namespace {

bool isHighSurrogate(char16_t u) noexcept { return (u & 0xFC00) == 0xD800; }
bool isLowSurrogate(char16_t u) noexcept { return (u & 0xFC00) == 0xDC00; }

template <typename Units>
std::string convertUnits(const Units& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    // Shares i with the loop below, so whatever decode takes, even before throwing, moves the loop
    // forward. Each pass takes at least one unit, which is why malformed input cannot stall it.
    const unit_source next = [&](char16_t& u) {
        if (i >= text.size()) return false;
        u = static_cast<char16_t>(text[i++]);
        return true;
    };
    const byte_sink put = [&](std::uint8_t b) { out += static_cast<char>(b); };
    while (i < text.size()) {
        char32_t c;
        try {
            c = decode(next);
        } catch (...) {
            // The units the decoder took are not read again.
            c = replacement_character;
        }
        encode(c, put);
    }
    return out;
}

}  // namespace

char32_t decode(const unit_source& next) {
    char16_t u = 0;
    if (!next(u)) return replacement_character;
    if (isLowSurrogate(u)) throw invalid_encoding_exception();
    if (isHighSurrogate(u)) {
        char16_t v = 0;
        // The second unit has already been taken when this throws, so an unpaired high surrogate
        // and the unit after it yield one replacement together.
        if (!next(v) || !isLowSurrogate(v)) throw invalid_encoding_exception();
        // Each half carries ten bits, offset by 0x10000: D83D DE00 gives (0x3D << 10 | 0x200) +
        // 0x10000 = 0x1F600.
        return ((static_cast<char32_t>(u & 0x3FF) << 10) | static_cast<char32_t>(v & 0x3FF)) + 0x10000;
    }
    return u;
}

void encode(char32_t c, const byte_sink& put) {
    if (c < 0x80) {
        put(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
        put(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
        put(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // For example, 0x20AC becomes E2 82 AC.
        put(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
        put(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        put(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x200000) {
        put(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
        put(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
        put(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        put(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
        encode(replacement_character, put);
    }
}

std::string head(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // Back off over continuation bytes so that the cut falls before the lead
    // byte of a sequence; a UTF-8 sequence has at most three of them.
    std::size_t cut = maxBytes;
    // text[cut] is the first byte dropped, and is in range because longer text got past the return
    // above. With bytes 61 E2 82 AC and maxBytes 3, cut goes from 3 to 1, leaving just 61.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
    return text.substr(0, cut);
}

std::size_t firstInvalid(const std::string& text) {
    const std::size_t n = text.size();
    auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must lie
        // in: that range is what rules out overlong forms, surrogates and
        // values past U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead == 0xE0) length = 3, low = 0xA0;
        else if (lead == 0xED) length = 3, high = 0x9F;
        else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
        else if (lead == 0xF0) length = 4, low = 0x90;
        else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
        else if (lead == 0xF4) length = 4, high = 0x8F;
        else return i;
        // The bounds test must come first, as it guards the reads. The result is the lead's
        // offset, not the offending byte's: E0 80 80 at the start gives 0, since 80 is below A0.
        if (i + 1 >= n || byte(i + 1) < low || byte(i + 1) > high) return i;
        for (std::size_t k = 2; k < length; ++k)
            if (i + k >= n || (byte(i + k) & 0xC0) != 0x80) return i;
        i += length;
    }
    return std::string::npos;
}

std::string convert(const std::u16string& text) { return convertUnits(text); }
std::string convert(const std::wstring& text) { return convertUnits(text); }

}  // namespace utf
