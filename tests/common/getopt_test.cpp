// The option parser with the programs' option string "c:h".
#include "common/getopt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    std::string results;  // each result as a character ('.' for -1), c's optarg in parentheses
    int optind = 0;
    std::string diagnostics;
};

Parsed parse(std::vector<std::string> args, const char* optstring = "c:h") {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    common::optind = 1;
    common::optreset = 1;
    common::opterr = 1;
    common::optarg = nullptr;
    Parsed p;
    testing::internal::CaptureStderr();
    for (int guard = 0; guard < 20; ++guard) {
        const int r = common::getopt(static_cast<int>(args.size()), argv.data(), optstring);
        if (r == -1) {
            p.results += '.';
            break;
        }
        p.results += static_cast<char>(r);
        if (r == 'c' && common::optarg) p.results += "(" + std::string(common::optarg) + ")";
    }
    p.diagnostics = testing::internal::GetCapturedStderr();
    p.optind = common::optind;
    return p;
}

}  // namespace

TEST(Getopt, ParsesTheProgramsCommandLines) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* results;
        int optind;
        const char* diagnostics;
    };
    const Case cases[] = {
        {"no arguments", {"prog"}, ".", 1, ""},
        {"help", {"prog", "-h"}, "h.", 2, ""},
        {"two illegal options", {"prog", "-x", "-y"}, "??.", 3, "illegal option -- x\nillegal option -- y\n"},
        {"illegal then help", {"prog", "-x", "-h"}, "?h.", 3, "illegal option -- x\n"},
        {"missing argument", {"prog", "-c"}, "?.", 2, "option requires an argument -- c\n"},
        {"attached argument", {"prog", "-cname"}, "c(name).", 2, ""},
        {"separate argument", {"prog", "-c", "name"}, "c(name).", 3, ""},
        {"argument that looks like an option", {"prog", "-c", "-h"}, "c(-h).", 3, ""},
        {"later -c", {"prog", "-c", "a", "-c", "b"}, "c(a)c(b).", 5, ""},
        {"grouped, help first", {"prog", "-hc"}, "h?.", 2, "option requires an argument -- c\n"},
        {"grouped with argument", {"prog", "-hcname"}, "hc(name).", 2, ""},
        {"double dash ends options", {"prog", "--", "-h"}, ".", 2, ""},
        {"longer double dash ends options", {"prog", "--help", "-h"}, ".", 2, ""},
        {"lone dash ends options", {"prog", "-", "-h"}, ".", 1, ""},
        {"operand ends options", {"prog", "file", "-h"}, ".", 1, ""},
        {"colon as argument", {"prog", "-c:"}, "c(:).", 2, ""},
        {"colon as option", {"prog", "-:"}, "?.", 2, "illegal option -- :\n"},
        {"illegal inside a group", {"prog", "-xh"}, "?h.", 2, "illegal option -- x\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.results, c.results);
        EXPECT_EQ(p.optind, c.optind);
        EXPECT_EQ(p.diagnostics, c.diagnostics);
    }
}

TEST(Getopt, LeadingColonReportsAMissingArgumentQuietly) {
    const Parsed missing = parse({"prog", "-c"}, ":c:h");
    EXPECT_EQ(missing.results, ":.");
    EXPECT_EQ(missing.diagnostics, "");
    const Parsed illegal = parse({"prog", "-x"}, ":c:h");
    EXPECT_EQ(illegal.results, "?.");
    EXPECT_EQ(illegal.diagnostics, "");
}

TEST(Getopt, OpterrZeroSilencesDiagnostics) {
    std::vector<std::string> args = {"prog", "-x", "-c"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    common::optind = 1;
    common::optreset = 1;
    common::opterr = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(common::getopt(3, argv.data(), "c:h"), '?');
    EXPECT_EQ(common::optopt, 'x');
    EXPECT_EQ(common::getopt(3, argv.data(), "c:h"), '?');
    EXPECT_EQ(common::optopt, 'c');
    EXPECT_EQ(common::getopt(3, argv.data(), "c:h"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    common::opterr = 1;
}

TEST(Getopt, DiagnosticsNeverReachStandardOutput) {
    testing::internal::CaptureStdout();
    const Parsed p = parse({"prog", "-x", "-c"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(p.diagnostics, "illegal option -- x\noption requires an argument -- c\n");
}

TEST(Getopt, OptresetStartsANewElement) {
    std::vector<std::string> first = {"prog", "-hh"};
    std::vector<char*> argv;
    for (auto& a : first) argv.push_back(&a[0]);
    common::optind = 1;
    common::optreset = 1;
    EXPECT_EQ(common::getopt(2, argv.data(), "c:h"), 'h');  // stops inside "-hh"

    std::vector<std::string> second = {"prog", "-cX"};
    std::vector<char*> argv2;
    for (auto& a : second) argv2.push_back(&a[0]);
    common::optind = 1;
    common::optreset = 1;
    EXPECT_EQ(common::getopt(2, argv2.data(), "c:h"), 'c');
    EXPECT_STREQ(common::optarg, "X");
    EXPECT_EQ(common::getopt(2, argv2.data(), "c:h"), -1);
}
