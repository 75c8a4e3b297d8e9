// Where --version counts: only where the option parser would read an option.
#include "common/VersionOption.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

bool requested(std::vector<std::string> args, const char* optstring = "c:h") {
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return common::versionRequested(static_cast<int>(args.size()), argv.data(), optstring);
}

TEST(VersionOption, FoundOnlyAmongTheOptions) {
    struct Case {
        std::vector<std::string> args;
        bool expected;
    };
    const Case cases[] = {
        {{"--version"}, true},
        {{"-h", "--version"}, true},
        {{"-c", "site", "--version"}, true},
        {{"-csite", "--version"}, true},
        {{"-x", "--version"}, true},
        {{}, false},
        {{"-c", "--version"}, false},       // the configuration name
        {{"-hc", "--version"}, false},      // c takes the next element
        {{"--", "--version"}, false},       // after the end of the options
        {{"-", "--version"}, false},        // a lone - ends them too
        {{"file", "--version"}, false},     // so does the first operand
        {{"--versions"}, false},
        {{"--version=1"}, false},
        {{"-version"}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(requested(c.args), c.expected) << shown;
    }
    // Another program's option string decides which letters take arguments.
    EXPECT_TRUE(requested({"-s", "--version"}, "n:sh"));
    EXPECT_FALSE(requested({"-n", "--version"}, "n:sh"));
}

TEST(VersionOption, TextIsADottedVersion) {
    EXPECT_TRUE(std::regex_match(common::versionText(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
        << common::versionText();
}

}  // namespace
