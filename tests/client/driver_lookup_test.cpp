// Which driver a name means: beside the running program, then on PATH; and
// the running program's own path, read whole however long it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "client/ChildProcess.h"
#include "client/DriverLookup.h"

namespace {

namespace fs = std::filesystem;
using client::Clock;

TEST(DriverLookup, BesideTheProgramThenOnThePath) {
    EXPECT_EQ(client::resolveDriverProgram("/opt/x/VarnoTCU", "/nowhere", "/bin"), "/opt/x/VarnoTCU");
    EXPECT_EQ(client::resolveDriverProgram("sh", "/nowhere", "/nowhere:/bin"), "/bin/sh");
    EXPECT_EQ(client::resolveDriverProgram("sh", "/bin", "/usr/bin"), "/bin/sh");
    EXPECT_EQ(client::resolveDriverProgram("no-such-driver", "/bin", "/usr/bin"), "no-such-driver");
}

void executable(const fs::path& file) {
    std::ofstream(file) << "#!/bin/sh\nexit 0\n";
    fs::permissions(file, fs::perms::owner_all);
}

// The lookup as a program at a path far longer than a first guess of its
// length, run with a PATH of its own: its own path must come whole, or the
// driver beside it is missed.
TEST(DriverLookup, TheRunningProgramsOwnPathWholeAtAnyLength) {
    const fs::path base = fs::path(::testing::TempDir()) / ("driver_lookup_" + std::to_string(::getpid()));
    fs::path deep = base;
    for (int i = 0; i < 6; ++i) deep /= std::string(120, static_cast<char>('a' + i));
    const fs::path onPath = base / "path";
    fs::create_directories(deep);
    fs::create_directories(onPath);
    const fs::path program = deep / "varno_find_driver";
    fs::copy_file(VARNO_FIND_DRIVER, program);
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_GT(program.string().size(), 700u);

    struct Case {
        const char* name;
        bool beside, onPath;
        fs::path expected;
    };
    const Case cases[] = {
        {"beside it first", true, true, deep / "VarnoTCU"},
        {"then on PATH", false, true, onPath / "VarnoTCU"},
        {"else the bare name", false, false, "VarnoTCU"},
    };
    for (const Case& c : cases) {
        fs::remove(deep / "VarnoTCU");
        fs::remove(onPath / "VarnoTCU");
        if (c.beside) executable(deep / "VarnoTCU");
        if (c.onPath) executable(onPath / "VarnoTCU");
        client::ChildOptions o;
        o.program = program.string();
        o.env = {{"PATH", "/nonexistent:" + onPath.string()}};
        o.err = client::ChildStream::Inherit;
        client::ChildProcess child(o);
        std::string out;
        ASSERT_EQ(child.waitExit(Clock::now() + std::chrono::seconds(10), &out), std::optional<int>(0)) << c.name;
        while (child.readOutput(out) == client::ChildProcess::Read::Data) {
        }
        EXPECT_EQ(out, program.string() + "\n" + c.expected.string() + "\n") << c.name;
    }
    fs::remove_all(base);
}

}  // namespace
