// The reader classifies integer tokens without a regex; these cases hold the
// hand-written matchers to the three token patterns.
#include "json/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <string>

TEST(NumberPatterns, HandMatchersAgreeWithThePatterns) {
    // The tokens mix numbers with near misses such as "+-1", "7." and "1e+". The one ending in a
    // NUL needs the constructor with a length; built from a plain literal it would shrink to "1"
    // and match.
    const std::string tokens[] = {
        "0", "7", "007", "18446744073709551616", "-7", "+7", "-0", "+", "-", "--1", "+-1", "1-", "1+1",
        "7.0", "7e3", "7E+3", "-0.5", "+7.0", ".5", "7.", "01.5", "-01", "1e", "1e+", "0x1F", "1.2.3",
        "e5", "-e5", "1ee5", "NaN", "Infinity", "-Infinity", "nul", "", " 1", "1 ", std::string("1\0", 2),
        "\xd9\xa3",  // an Arabic-Indic digit is no \d
    };
    for (const auto& t : tokens) {
        SCOPED_TRACE("token \"" + t + "\"");
        EXPECT_EQ(jsonx::matchesUnsigned(t), std::regex_match(t, jsonx::unsignedPattern()));
        EXPECT_EQ(jsonx::matchesSigned(t), std::regex_match(t, jsonx::signedPattern()));
        // The prescreen is held in one direction only. It may let through a token that turns out
        // to be no number, but refusing a real number would keep the full pattern from ever seeing
        // it.
        if (std::regex_match(t, jsonx::numberPattern())) {
            EXPECT_TRUE(jsonx::mayMatchNumber(t)) << "the prescreen would hide a number";
        }
    }
}

TEST(NumberPatterns, TokenConversionsReportRangeLikeTheStandardOnes) {
    EXPECT_EQ(jsonx::unsignedFromToken("18446744073709551615"), 18446744073709551615ULL);
    // Leading zeros don't count towards the range: this token is longer than the largest unsigned
    // number, yet its value is 1.
    EXPECT_EQ(jsonx::unsignedFromToken("00000000000000000000000001"), 1u);
    EXPECT_EQ(jsonx::signedFromToken("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(jsonx::signedFromToken("+00009"), 9);
    struct Case {
        const char* token;
        int which;  // 0 unsigned, 1 signed, 2 real
        const char* message;
    };
    // A signed token needs its sign. Without one, 9223372036854775808 is reported as invalid; the
    // same digits after a plus are out of range. Reals too small to represent, such as 1e-400, are
    // errors too and don't become 0.
    const Case cases[] = {
        {"18446744073709551616", 0, "stoull argument out of range"},
        {"99999999999999999999", 0, "stoull argument out of range"},
        {"9223372036854775808", 1, "invalid stoll argument"},
        {"+9223372036854775808", 1, "stoll argument out of range"},
        {"-9223372036854775809", 1, "stoll argument out of range"},
        {"1e309", 2, "stod argument out of range"},
        {"1e-400", 2, "stod argument out of range"},
        {"x", 2, "invalid stod argument"},
        {"", 0, "invalid stoull argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        try {
            if (c.which == 0) jsonx::unsignedFromToken(c.token);
            if (c.which == 1) jsonx::signedFromToken(c.token);
            if (c.which == 2) jsonx::realFromToken(c.token);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(NumberPatterns, RealsIgnoreTheProcessLocale) {
    // A decimal-comma locale, when the machine has one, must not change "0.5".
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    bool commaLocale = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            commaLocale = true;
            break;
        }
    }
    // Skipping here needs no restore, since a setlocale call that fails leaves the locale as it
    // was.
    if (!commaLocale) GTEST_SKIP() << "no decimal-comma locale installed";
    const double value = jsonx::realFromToken("0.5");
    // The old locale is back before the check, so a wrong value can't carry the comma locale into
    // later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(value, 0.5);
}
