// The host parameter readers the command handlers check "data" with.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "jobs/HostParameters.h"

namespace params = jobs::params;

namespace {

// Returns the exception's text, or "" when nothing is thrown. Every text expected of it below is
// non-empty, so a call that wrongly succeeds fails the comparison too.
std::string failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(HostParameters, IntegerConversions) {
    struct Case { const char* json; std::int64_t value; };
    // Reals round to the nearest integer with halves away from zero: 49.5 gives 50 and -0.5 gives
    // -1. Texts convert as std::stoi does, skipping leading blanks and stopping at the first
    // non-digit. Numbers beyond 64 bits saturate.
    const Case cases[] = {
        {"50", 50}, {"-1", -1}, {R"("50")", 50}, {R"(" 12abc")", 12}, {"49.5", 50}, {"-0.5", -1},
        {"1e30", std::numeric_limits<std::int64_t>::max()},
        {"-1e30", std::numeric_limits<std::int64_t>::min()},
        {"18446744073709551615", std::numeric_limits<std::int64_t>::max()},  // never wraps to -1
        {"true", 1}, {"null", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(params::integer(jsonx::json::parse(c.json), "data"), c.value) << c.json;
    EXPECT_EQ(params::integer(jsonx::json(), "data"), 0);
}

TEST(HostParameters, IntegerFailures) {
    struct Case { const char* json; const char* what; };
    // An array or object is refused even when empty, and the message carries the path passed in.
    // Texts are limited to the range of int, so "3000000000" fails although the result type has 64
    // bits.
    const Case cases[] = {
        {"[1]", "Invalid parameter \"data.br\""},
        {"[]", "Invalid parameter \"data.br\""},
        {R"({"a":1})", "Invalid parameter \"data.br\""},
        {R"("x")", "invalid stoi argument"},
        {R"("")", "invalid stoi argument"},
        {R"("3000000000")", "stoi argument out of range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure([&] { params::integer(jsonx::json::parse(c.json), "data.br"); }), c.what) << c.json;
}

TEST(HostParameters, RangesAndMandatoryMembers) {
    const jsonx::json command = jsonx::json::parse(R"({"data":{"grNo":17,"br":null},"list":[1]})");
    // Both limits belong to the range: 17 is refused for 1 to 16, but accepted below once the
    // upper limit is 17.
    EXPECT_EQ(failure([&] { params::integerIn(command.find("data").find("grNo"), "data.grNo", 1, 16); }),
              "Invalid parameter \"data.grNo\"");
    EXPECT_EQ(params::integerIn(command.find("data").find("grNo"), "data.grNo", 1, 17), 17);
    // A member that is null counts as missing, exactly like one that is absent.
    EXPECT_EQ(failure([&] { params::required(command.find("data"), "br", "data.br"); }),
              "Mandatory parameter \"data.br\" not found");
    EXPECT_EQ(failure([&] { params::required(command.find("data"), "watt", "data.watt"); }),
              "Mandatory parameter \"data.watt\" not found");
    // A member that exists with the wrong type is reported as invalid, not as missing.
    EXPECT_EQ(failure([&] { params::requiredObject(command, "list", "list"); }), "Invalid parameter \"list\"");
    EXPECT_EQ(failure([&] { params::requiredObject(command, "none", "none"); }),
              "Mandatory parameter \"none\" not found");
    EXPECT_EQ(params::memberPath(params::elementPath("data", 3), "hour"), "data[3].hour");
}

}  // namespace
