// What every child of a test gets: it dies with the process that started
// it, however that ends, and it finds no varnod of the PC's: an empty
// runtime folder of the test's own, and --no-hub for the hosts unless the
// test chooses their driver.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness/TestChild.h"
#include "harness/WatchedProgram.h"

namespace {

using namespace std::chrono_literals;

TEST(TestChild, ItDiesWithTheProcessThatStartedItWhenThatIsKilled) {
    // The parent starts it as a test does: through ChildProcess with the
    // option, as a watched program, as the harness's driver.
    for (const char* how : {"ending", "watched", "driver"}) {
        SCOPED_TRACE(how);
        client::ChildOptions options;
        options.program = VARNO_TEST_PARENT;
        options.args = {how};
        options.err = client::ChildStream::ToOutput;  // its input stays open: it ends only when killed
        harness::WatchedProgram parent(options);
        ASSERT_TRUE(parent.waitOut([](const std::string& out) { return out.find('\n') != std::string::npos; }, 10s))
            << parent.output();
        const int child = std::stoi(parent.output());
        const int watch = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        if (watch < 0 && errno == ENOSYS) GTEST_SKIP() << "no process descriptors to watch a stranger's child with";
        ASSERT_GE(watch, 0) << std::strerror(errno);
        parent.signal(SIGKILL);
        EXPECT_EQ(parent.waitExit(10s), std::optional<int>(128 + SIGKILL));
        pollfd ended{watch, POLLIN, 0};
        const bool gone = ::poll(&ended, 1, 10000) == 1;
        EXPECT_TRUE(gone) << "the child outlived its parent";
        if (!gone) ::syscall(SYS_pidfd_send_signal, watch, SIGKILL, nullptr, 0);
        ::close(watch);
    }
}

TEST(TestChild, ItSeesAnEmptyRuntimeFolderOfItsOwnUnlessTheTestNamesOne) {
    const std::string own = harness::runtimeDir();
    const char* outer = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_NE(own, outer ? outer : "");
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        std::vector<std::string> unset;
        std::string seen;
    };
    const Case cases[] = {
        {"by default", {}, {}, own + "|700|"},
        {"named", {{"XDG_RUNTIME_DIR", "/elsewhere"}}, {}, "/elsewhere||"},
        {"unset", {}, {"XDG_RUNTIME_DIR"}, "unset||"},
    };
    for (const Case& c : cases) {
        client::ChildOptions options;
        options.program = "/bin/sh";
        options.args = {"-c", R"sh(d=${XDG_RUNTIME_DIR-unset}; printf '%s|%s|%s' "$d" "$(stat -c %a "$d" 2>/dev/null)" "$(ls -A "$d" 2>/dev/null)")sh"};
        options.env = c.env;
        options.unsetEnv = c.unset;
        const harness::Finished run = harness::runToEnd(options, 10s);
        EXPECT_EQ(run.code, 0) << c.name;
        EXPECT_EQ(run.out, c.seen) << c.name;
    }
}

TEST(TestChild, AHostRunsItsOwnDriverUnlessTheTestChoosesOne) {
    using Args = std::vector<std::string>;
    struct Case {
        Args given, run;
    };
    const Case cases[] = {
        {{}, {"--no-hub"}},
        {{"--json", "rtc"}, {"--no-hub", "--json", "rtc"}},
        {{"--hub", "/s", "rtc"}, {"--hub", "/s", "rtc"}},
        {{"--hub=/s", "rtc"}, {"--hub=/s", "rtc"}},
        {{"rtc", "--no-hub"}, {"rtc", "--no-hub"}},
        {{"--hubs"}, {"--no-hub", "--hubs"}},
    };
    for (const Case& c : cases) EXPECT_EQ(harness::ownDriver(c.given), c.run);
}

}  // namespace
