// Percent and TCU-scale conversions, the texts the brightness jobs send and
// the parse of the TCU's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "jobs/BrightnessValues.h"

namespace br = jobs::brightness;

namespace {

TEST(BrightnessValues, TcuScaleToPercentRoundsPerCommand) {
    struct Case { int tcu, fixed, max; };
    // 128 gives 12800 / 255 = 50.2 and 127 gives 49.8, so two neighbouring TCU values share 50
    // percent. The scale has 256 steps for 101 percents, so the conversion can't be undone
    // exactly.
    const Case cases[] = {
        {0, 0, 0}, {255, 100, 100}, {128, 50, 50}, {127, 50, 50},
        {1, 0, 0}, {2, 1, 1}, {3, 1, 1}, {254, 100, 100}, {51, 20, 20}, {64, 25, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(br::fixedPercent(c.tcu), c.fixed) << "tcu " << c.tcu;
        EXPECT_EQ(br::maxPercent(c.tcu), c.max) << "tcu " << c.tcu;
    }
}

// getFixed adds 127 before dividing by 255, getMaxBr 128. No TCU value
// tells the two apart: tcu * 100 leaves a remainder by 255 that is a
// multiple of 5, never 127, so both round every value to its nearest
// percent (and no value lies half-way). The whole scale is checked against
// that rounding, so truncating (1 and 2 below) or rounding up (3) would show.
TEST(BrightnessValues, BothRoundingsGiveTheNearestPercentOnTheWholeScale) {
    for (int tcu = 0; tcu <= 255; ++tcu) {
        // The reference is computed in floating point, independently of the integer arithmetic
        // under test.
        const long nearest = std::lround(tcu * 100.0 / 255.0);
        EXPECT_EQ(br::fixedPercent(tcu), nearest) << "tcu " << tcu;
        EXPECT_EQ(br::maxPercent(tcu), nearest) << "tcu " << tcu;
        // A remainder of 127 is the one case where the two would differ: adding 127 gives 254 and
        // rounds down, adding 128 gives 255 and rounds up.
        EXPECT_NE((tcu * 100) % 255, 127) << "a value half-way between the roundings";
    }
    EXPECT_EQ(br::fixedPercent(2), 1);  // 0.78: not truncated
    EXPECT_EQ(br::maxPercent(2), 1);
    EXPECT_EQ(br::fixedPercent(1), 0);  // 0.39: not rounded up
    EXPECT_EQ(br::maxPercent(1), 0);
}

TEST(BrightnessValues, PercentToTcuSaturatesWithoutOverflow) {
    struct Case { std::int64_t percent; int tcu; };
    // Rounding is to the nearest step with halves going up: 1 percent is 2.55 and gives 3, 50 is
    // 127.5 and gives 128, 99 is 252.45 and gives 252. Anything above 100 stays at 255. The last
    // row is the smallest percent whose product with 255 no longer fits 64 bits.
    const Case cases[] = {
        {0, 0}, {1, 3}, {50, 128}, {99, 252}, {100, 255}, {150, 255},
        {INT64_MAX, 255},  // p*255 would overflow
        {INT64_MAX / 255 + 1, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(br::percentToTcu(c.percent), c.tcu) << "percent " << c.percent;
}

TEST(BrightnessValues, Texts) {
    struct Case { std::string got, want; };
    // Group numbers are filled to two digits and values to three. Group and maximum texts take
    // percents and convert them, so 4 percent becomes 10.2 and then "010", while the addressed
    // text carries its value unchanged: 200 stays 200. A negative percent gives "AAA" in a group
    // text, down to the lowest 64-bit value.
    const Case cases[] = {
        {br::groupText(3, 50), "03.128"},
        {br::groupText(3, -1), "03.AAA"},
        {br::groupText(16, 0), "16.000"},
        {br::groupText(1, 100), "01.255"},
        {br::groupText(1, INT64_MIN), "01.AAA"},
        {br::maximumText(100), "255"},
        {br::maximumText(150), "255"},
        {br::maximumText(0), "000"},
        {br::maximumText(4), "010"},
        {br::addressedText({192, 168, 1, 10}, 200), "192.168.001.010 0 GI200"},
        {br::addressedText({0, 0, 0, 0}, 0), "000.000.000.000 0 GI000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(BrightnessValues, ControlSettingLineIsExactlyThreeWordCharacters) {
    struct Case { const char* line; bool is; };
    // Word characters are letters, digits and the underscore, so "A1_" passes and the hyphen in
    // "A-B" does not.
    const Case cases[] = {
        {"A1_", true}, {"007", true}, {"AB", false}, {"ABCD", false},
        {"A-B", false}, {"", false}, {">", false}, {"#receive", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(br::isControlSettingLine(c.line), c.is) << c.line;
}

TEST(BrightnessValues, FixedLineGivesSixteenPercents) {
    const auto got = br::parseFixedLine("255,128,000,AAA,001,003,127,254,010,020,030,040,050,060,070,080");
    // Fatal on purpose: dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(got.has_value());
    // AAA reads back as -1, the same value that groupText writes as AAA. The numbers are rounded
    // like fixedPercent: 010 is 3.92 and gives 4, 070 is 27.45 and gives 27.
    const std::vector<int> want = {100, 50, 0, -1, 0, 1, 50, 100, 4, 8, 12, 16, 20, 24, 27, 31};
    EXPECT_EQ(*got, want);
}

TEST(BrightnessValues, FixedLinesThatAreNotOneAreIgnored) {
    // A line with the wrong shape yields no value instead of an exception, so the caller can tell
    // other traffic from a broken answer. "-12" has three characters, but the hyphen is not a word
    // character.
    const char* lines[] = {
        "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000",       // 15 fields
        "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000",  // 17 fields
        "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,00",    // short field
        "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,-12",   // not a word
        ">", "#receive", "",
    };
    for (const char* line : lines)
        EXPECT_FALSE(br::parseFixedLine(line).has_value()) << line;
}

TEST(BrightnessValues, BadFixedFieldsThrowTheirTexts) {
    struct Case { std::string line, what; };
    const std::string head = "000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,";
    // These lines have the right shape, sixteen fields of three word characters, so they count as
    // an answer and their bad values throw. Above 255 the message quotes the whole line, not just
    // the field. "_12" passes the shape check because of its underscore and fails only in the
    // number conversion.
    const Case cases[] = {
        {head + "999", "Invalid data string: " + head + "999"},
        {head + "256", "Invalid data string: " + head + "256"},
        {head + "aaa", "invalid stoi argument"},  // only the capitals mean "not fixed"
        {head + "_12", "invalid stoi argument"},
    };
    for (const Case& c : cases) {
        try {
            br::parseFixedLine(c.line);
            ADD_FAILURE() << "no exception for " << c.line;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.what) << c.line;
        }
    }
}

TEST(BrightnessValues, MaximumAnswer) {
    struct Case { std::string line; int percent; std::string what; };
    // Unlike the fixed line, this answer has no shape check: "0" is accepted, and "12abc" is read
    // as 12, which is 4.7 percent and gives 5. An empty text in the last column means that the
    // line must parse.
    const Case cases[] = {
        {"255", 100, ""}, {"127", 50, ""}, {"128", 50, ""}, {"0", 0, ""}, {"12abc", 5, ""},
        {"999", 0, "Invalid data string: 999"},
        {"-12", 0, "Invalid data string: -12"},
        {"abc", 0, "invalid stoi argument"},
        {"99999999999", 0, "stoi argument out of range"},
    };
    for (const Case& c : cases) {
        try {
            const int got = br::parseMaxLine(c.line);
            // Catches a row that should have thrown but returned a value. The opposite mistake
            // shows in the handler below, where the exception's text is compared with "".
            EXPECT_TRUE(c.what.empty()) << c.line << " gave " << got;
            EXPECT_EQ(got, c.percent) << c.line;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.what) << c.line;
        }
    }
}

}  // namespace
