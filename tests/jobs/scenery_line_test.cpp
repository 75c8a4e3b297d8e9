// Scenery lines both ways, the host entry checks and the upload progress.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "jobs/SceneryLine.h"

namespace sc = jobs::scenery;

namespace {

// Builds an entry by position in the order hour, minute, days, dom, month, grNo, br. All seven are
// plain ints, so two swapped arguments still compile; check the order whenever a row is added.
// Nothing is range-checked here, which lets the tables use values such as minute 99.
sc::SceneryEntry entry(int hour, int minute, int days, int dom, int month, int grNo, int br) {
    sc::SceneryEntry e;
    e.hour = hour; e.minute = minute; e.days = days; e.dom = dom; e.month = month; e.grNo = grNo; e.br = br;
    return e;
}

TEST(SceneryLine, FormatsZeroFilledFieldsWithLowerCaseDays) {
    struct Case { sc::SceneryEntry e; const char* line; };
    // Each number is padded to its column width, and days becomes two lower-case hexadecimal
    // digits: 127 gives 7f and 10 gives 0a. The groups 000.000 and 255 are the same in every row,
    // whatever the entry holds. The 99.99 row shows that the width sets the limit, not the clock
    // or the calendar.
    const Case cases[] = {
        {entry(6, 30, 127, 1, 12, 5, 200), "06.30-7f-01.12-000.000.005.255-200"},
        {entry(0, 0, 0, 0, 0, 0, 0), "00.00-00-00.00-000.000.000.255-000"},
        {entry(99, 99, 255, 99, 99, 999, 255), "99.99-ff-99.99-000.000.999.255-255"},
        {entry(23, 5, 10, 31, 1, 16, 7), "23.05-0a-31.01-000.000.016.255-007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sc::formatLine(c.e), c.line);
}

TEST(SceneryLine, ParsesListingLinesIgnoringTheFixedFields) {
    struct Case { const char* line; sc::SceneryEntry e; };
    // Hexadecimal digits are read in either case: Ab is 10 * 16 + 11 = 171. In the same row
    // 123.456 and 000 stand where the formatter writes 000.000 and 255, and they leave no trace in
    // the entry. That row also keeps a brightness of 999, a value fromJson refuses.
    const Case cases[] = {
        {"06.30-7F-01.12-000.000.005.255-200", entry(6, 30, 127, 1, 12, 5, 200)},
        {"06.30-7f-01.12-000.000.005.255-200", entry(6, 30, 127, 1, 12, 5, 200)},
        {"23.59-Ab-31.12-123.456.999.000-999", entry(23, 59, 171, 31, 12, 999, 999)},
    };
    for (const Case& c : cases) {
        const auto got = sc::parseLine(c.line);
        // The optional must hold a value before the next line dereferences it, so this is an
        // ASSERT, which leaves the test at once, and not an EXPECT.
        ASSERT_TRUE(got.has_value()) << c.line;
        EXPECT_TRUE(*got == c.e) << c.line << " read as " << sc::formatLine(*got);
    }
}

TEST(SceneryLine, RejectsLinesThatAreNotSceneryLines) {
    // Every width and separator must match exactly and nothing may follow the last digit. A
    // refused line gives an empty optional and no exception, unlike fromJson, which throws.
    const char* lines[] = {
        "6.30-7F-01.12-000.000.005.255-200",     // short hour
        "06.30-7G-01.12-000.000.005.255-200",    // not hexadecimal
        "06.30-7F-01.12-000.000.005.255-2000",   // long brightness
        "06.30-7F-01.12-000.000.005.255-200 ",   // trailing blank
        "06:30-7F-01.12-000.000.005.255-200",    // wrong separator
        "06.30-7F-01.12-000.000.5.255-200",
        ">", "<", "ACK", "",
    };
    for (const char* line : lines)
        EXPECT_FALSE(sc::parseLine(line).has_value()) << line;
}

TEST(SceneryLine, FormatAndParseRoundTrip) {
    // The second sample gives each field a different small number, so a parser that mixes up two
    // fields can't pass by chance. The values stay within what both directions keep.
    const sc::SceneryEntry samples[] = {entry(6, 30, 127, 1, 12, 5, 200), entry(0, 1, 2, 3, 4, 5, 6),
                                        entry(99, 0, 255, 0, 99, 999, 255)};
    for (const auto& e : samples) {
        const auto back = sc::parseLine(sc::formatLine(e));
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == e) << sc::formatLine(e);
    }
}

TEST(SceneryLine, JsonEntriesBothWays) {
    const jsonx::json j = sc::toJson(entry(6, 30, 127, 1, 12, 5, 200));
    // The expected text has its keys in alphabetical order, because the writer sorts them, and not
    // in the order of the entry's fields.
    EXPECT_EQ(j.dump(), R"({"br":200,"days":127,"dom":1,"grNo":5,"hour":6,"minute":30,"month":12})");
    EXPECT_TRUE(sc::fromJson(j, "data[0]") == entry(6, 30, 127, 1, 12, 5, 200));
    // Absent keys count as 0; texts and reals take the lenient conversions.
    EXPECT_TRUE(sc::fromJson(jsonx::json::parse(R"({"hour":"7","br":12.6})"), "data[0]") ==
                entry(7, 0, 0, 0, 0, 0, 13));
}

TEST(SceneryLine, HostEntriesOutsideTheirFieldsAreRejected) {
    struct Case { const char* json; const char* what; };
    // The limits are 99 for hour and dom, 255 for days and br, and 999 for grNo. The lenient
    // conversions would count [1] and {"h":1} as 1, so containers need a refusal of their own. The
    // path given by the caller is quoted with the field name added, while text that is no number
    // reports the bare stoi message without a path.
    const Case cases[] = {
        {R"({"hour":100})", "Invalid parameter \"data[3].hour\""},
        {R"({"minute":-1})", "Invalid parameter \"data[3].minute\""},
        {R"({"days":256})", "Invalid parameter \"data[3].days\""},
        {R"({"days":300})", "Invalid parameter \"data[3].days\""},
        {R"({"dom":100})", "Invalid parameter \"data[3].dom\""},
        {R"({"month":-5})", "Invalid parameter \"data[3].month\""},
        {R"({"grNo":1000})", "Invalid parameter \"data[3].grNo\""},
        {R"({"br":256})", "Invalid parameter \"data[3].br\""},
        {R"({"br":1e30})", "Invalid parameter \"data[3].br\""},
        {R"({"br":[1]})", "Invalid parameter \"data[3].br\""},
        {R"({"hour":{"h":1}})", "Invalid parameter \"data[3].hour\""},
        {R"({"hour":"x"})", "invalid stoi argument"},
        {R"({"hour":"99999999999"})", "stoi argument out of range"},
        {R"([1,2])", "Invalid parameter \"data[3]\""},
        {R"(5)", "Invalid parameter \"data[3]\""},
        {R"("06.30")", "Invalid parameter \"data[3]\""},
    };
    for (const Case& c : cases) {
        try {
            sc::fromJson(jsonx::json::parse(c.json), "data[3]");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::exception& e) {
            // Wrapping the expected text in a std::string makes this compare characters and not
            // two pointers.
            EXPECT_EQ(e.what(), std::string(c.what)) << c.json;
        }
    }
}

TEST(SceneryLine, UploadProgressRoundsHalvesUp) {
    struct Case { std::int64_t k, n; int progress; };
    // The result is 20 + 80 * k / n, rounded to the nearest whole number, so it runs from 20 to
    // 100. For k = 1 and n = 160 that is 20.5, which becomes 21; for 999 of 1000 it is 99.92, so
    // 100 can appear before the last step. In the last row 80 * 3000000000 is 240000000000, far
    // beyond 32 bits.
    const Case cases[] = {
        {0, 4, 20}, {1, 4, 40}, {2, 4, 60}, {3, 4, 80},
        {0, 1, 20},
        {1, 160, 21},   // 0.5 rounds up
        {1, 3, 47},     // 26.67
        {2, 3, 73},     // 53.33
        {999, 1000, 100},  // 79.92
        {1, 1000, 20},  // 0.08
        {7, 1000, 21},  // 0.56
        {3000000000LL, 4000000000LL, 80},  // needs 64 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(sc::uploadProgress(c.k, c.n), c.progress) << c.k << " of " << c.n;
}

}  // namespace
