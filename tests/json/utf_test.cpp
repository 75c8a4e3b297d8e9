// UTF-16 to UTF-8 conversion of the port listing's texts.
#include "json/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string bytes(std::initializer_list<unsigned> list) {
    std::string out;
    for (unsigned b : list) out += static_cast<char>(b);
    return out;
}

}  // namespace

TEST(UtfConvert, EncodesAndReplacesMalformedUnits) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", u"", ""},
        {"ASCII", u"COM3", "COM3"},
        {"two bytes", u"\u00e9", bytes({0xC3, 0xA9})},
        {"largest two bytes", u"\u07ff", bytes({0xDF, 0xBF})},
        {"three bytes", u"\u20ac", bytes({0xE2, 0x82, 0xAC})},
        {"surrogate pair", {0xD83D, 0xDE00}, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"last code point", {0xDBFF, 0xDFFF}, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {"lone low surrogate", {0xDC00}, bytes({0xEF, 0xBF, 0xBD})},
        {"low surrogate between letters", {u'a', 0xDFFF, u'b'}, "a" + bytes({0xEF, 0xBF, 0xBD}) + "b"},
        {"high surrogate then ordinary unit", {0xD800, u'x'}, bytes({0xEF, 0xBF, 0xBD})},
        {"high surrogate then ordinary unit then more", {0xD800, u'x', u'y'}, bytes({0xEF, 0xBF, 0xBD}) + "y"},
        {"high surrogate last", {u'a', 0xDBFF}, "a" + bytes({0xEF, 0xBF, 0xBD})},
        {"two high surrogates then a low one", {0xD800, 0xD801, 0xDC00}, bytes({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})},
        {"NUL unit", std::u16string(1, u'\0'), std::string(1, '\0')},
        {"description", u"Silicon Labs CP210x USB to UART Bridge (COM3)",
         "Silicon Labs CP210x USB to UART Bridge (COM3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf::convert(c.units), c.utf8);
        EXPECT_EQ(utf::convert(std::wstring(c.units.begin(), c.units.end())), c.utf8);
    }
}

TEST(UtfDecode, ThrowsOnMalformedSurrogatesAndGivesReplacementAtTheEnd) {
    const auto sourceOf = [](std::vector<char16_t> units) {
        return [units, i = std::size_t{0}](char16_t& u) mutable {
            if (i >= units.size()) return false;
            u = units[i++];
            return true;
        };
    };
    EXPECT_EQ(utf::decode(sourceOf({})), utf::replacement_character);
    EXPECT_EQ(utf::decode(sourceOf({0x41})), U'A');
    EXPECT_EQ(utf::decode(sourceOf({0xD83D, 0xDE00})), U'\U0001F600');
    EXPECT_THROW(utf::decode(sourceOf({0xDC00})), utf::invalid_encoding_exception);
    EXPECT_THROW(utf::decode(sourceOf({0xD800})), utf::invalid_encoding_exception);
    EXPECT_THROW(utf::decode(sourceOf({0xD800, 0x41})), utf::invalid_encoding_exception);
    EXPECT_STREQ(utf::invalid_encoding_exception().what(), "Invalid UTF encoding");
}

TEST(UtfEncode, UsesOneToFourBytesAndReplacesTheRest) {
    struct Case {
        char32_t c;
        std::string utf8;
    };
    const Case cases[] = {
        {0x0, std::string(1, '\0')},
        {0x7F, bytes({0x7F})},
        {0x80, bytes({0xC2, 0x80})},
        {0x800, bytes({0xE0, 0xA0, 0x80})},
        {0xFFFF, bytes({0xEF, 0xBF, 0xBF})},
        {0x10000, bytes({0xF0, 0x90, 0x80, 0x80})},
        {0x1FFFFF, bytes({0xF7, 0xBF, 0xBF, 0xBF})},
        {0x200000, bytes({0xEF, 0xBF, 0xBD})},
        {0xFFFFFFFF, bytes({0xEF, 0xBF, 0xBD})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned long>(c.c));
        std::string out;
        utf::encode(c.c, [&](std::uint8_t b) { out += static_cast<char>(b); });
        EXPECT_EQ(out, c.utf8);
    }
}

TEST(UtfHead, CutsAtMostTheBytesAskedWithoutSplittingACharacter) {
    const std::string e = bytes({0xC3, 0xA9});           // two bytes
    const std::string euro = bytes({0xE2, 0x82, 0xAC});  // three bytes
    const std::string smile = bytes({0xF0, 0x9F, 0x98, 0x80});
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxBytes;
        std::string head;
    };
    const Case cases[] = {
        {"shorter than the bound", "abc", 4, "abc"},
        {"exactly the bound", "abcd", 4, "abcd"},
        {"ASCII cut", "abcdef", 4, "abcd"},
        {"two-byte character whole", "ab" + e + "x", 4, "ab" + e},
        {"two-byte character would be split", "abc" + e, 4, "abc"},
        {"three-byte character split after its first byte", "abc" + euro, 4, "abc"},
        {"three-byte character split after its second byte", "ab" + euro, 4, "ab"},
        {"four-byte character whole", "a" + smile + "b", 5, "a" + smile},
        {"four-byte character split after its third byte", "a" + smile, 4, "a"},
        {"only a character that does not fit", smile, 2, ""},
        {"stray continuation bytes are cut after three", bytes({0x61, 0x80, 0x80, 0x80, 0x80, 0x80}), 5,
         bytes({0x61, 0x80})},
        {"bound zero", "abc", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(utf::head(c.text, c.maxBytes), c.head) << c.name;
}

TEST(UtfFirstInvalid, FindsTheFirstByteThatIsNoWellFormedSequence) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t at;  // npos: valid
    };
    constexpr std::size_t ok = std::string::npos;
    const Case cases[] = {
        {"empty", "", ok},
        {"ASCII with NUL and DEL", std::string("a\0b\x7F", 4), ok},
        {"every length at its ends",
         bytes({0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF}),
         ok},
        {"last before the surrogates", bytes({0xED, 0x9F, 0xBF}), ok},
        {"stray continuation byte", "ab" + bytes({0x80}), 2},
        {"C0 and C1 are overlong leads", bytes({0x41, 0xC0, 0x80}), 1},
        {"overlong two-byte form", bytes({0xC1, 0xBF}), 0},
        {"overlong three-byte form", bytes({0xE0, 0x9F, 0xBF}), 0},
        {"overlong four-byte form", bytes({0xF0, 0x8F, 0xBF, 0xBF}), 0},
        {"high surrogate", bytes({0x61, 0xED, 0xA0, 0x80}), 1},
        {"low surrogate", bytes({0xED, 0xBF, 0xBF}), 0},
        {"past U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), 0},
        {"F5 and above", bytes({0xF5, 0x80, 0x80, 0x80}), 0},
        {"cut short at the end", "x" + bytes({0xE2, 0x82}), 1},
        {"ASCII inside a sequence", bytes({0xE2, 0x41, 0xAC}), 0},
        {"valid, then a bad one", bytes({0xC3, 0xA9, 0xFF}), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(utf::firstInvalid(c.text), c.at) << c.name;
}
