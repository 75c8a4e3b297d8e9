// The tests reach no varnod of the PC's. A decoy listens at the user's
// socket ($XDG_RUNTIME_DIR/varno/varnod.sock, the first a host looks for)
// while a representative few tests run: one for each way a test starts a
// host (varno's runner and its shell lines, the bridge's rig, varnod's
// tests with hubs of their own, VarnoPad's window with its own driver and
// with a named varnod). None of them may connect to it. The system's socket
// is kept away by the --no-hub that the same runners give.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "harness/TempDir.h"
#include "harness/WatchedProgram.h"

namespace {

using namespace std::chrono_literals;

// A socket where a host would find varnod; it takes every connection and
// closes it at once, so that a host which reaches it fails at once instead
// of waiting for an answer, and counts them.
class Decoy {
public:
    explicit Decoy(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) throw std::runtime_error("a socket path too long: " + path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 64) != 0 ||
            ::pipe2(wake_, O_CLOEXEC) != 0)
            throw std::runtime_error("no decoy at " + path + ": " + std::strerror(errno));
        thread_ = std::thread([this] { serve(); });
    }
    ~Decoy() {
        const char stop = 1;
        const ssize_t n = ::write(wake_[1], &stop, 1);
        (void)n;  // one byte into an empty pipe
        thread_.join();
        for (const int fd : {fd_, wake_[0], wake_[1]}) ::close(fd);
    }
    Decoy(const Decoy&) = delete;
    Decoy& operator=(const Decoy&) = delete;

    int contacts() const { return contacts_; }

private:
    void serve() {
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            for (;;) {
                const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0) break;
                ::close(connection);
                ++contacts_;
            }
        }
    }

    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<int> contacts_{0};
    std::thread thread_;
};

struct TestRun {
    const char* program;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string passed;  // what the program says when all it ran passed
};

TEST(Isolation, NoTestReachesAVarnodAtTheUsersSocket) {
    harness::TempDir runtime;
    ASSERT_EQ(::mkdir(runtime.file("varno").c_str(), 0700), 0);
    Decoy decoy(runtime.file("varno/varnod.sock"));
    std::vector<TestRun> runs;
#ifdef VARNO_CLI_VARNO_TEST
    runs.push_back({VARNO_CLI_VARNO_TEST,
                    {"--gtest_filter=ExitCodes.NoTcu:ExitCodes.FailingTcuGivesItsText:Clock.ReadAsItIsAndLeftAlone:"
                     "ClosedOutput.TheNextVarnoFindsThePortFree"},
                    {},
                    "[  PASSED  ] 4 tests."});
#endif
#ifdef VARNO_BRIDGE_BRIDGE_TEST
    runs.push_back({VARNO_BRIDGE_BRIDGE_TEST, {"--gtest_filter=Bridge.RetainedStateOfTwoTcusAndOnlineAvailability"}, {},
                    "[  PASSED  ] 1 test."});
#endif
#ifdef VARNO_VARNOD_HUB_TEST
    runs.push_back({VARNO_VARNOD_HUB_TEST, {"--gtest_filter=Hub.VarnoRunsItsCommandThroughVarnodAndSaysSo"}, {},
                    "[  PASSED  ] 1 test."});
#endif
#ifdef VARNO_GUI_MAINWINDOW_TEST
    runs.push_back({VARNO_GUI_MAINWINDOW_TEST,
                    {"statusBarSaysWhoseDriverAndExitLeavesVarnodRunning"},
                    {{"QT_QPA_PLATFORM", "offscreen"}, {"LSAN_OPTIONS", "suppressions=" VARNO_GUI_LSAN ":print_suppressions=0"}},
                    "Totals: 3 passed, 0 failed"});
#endif
    ASSERT_FALSE(runs.empty());
    for (const TestRun& run : runs) {
        SCOPED_TRACE(run.program);
        client::ChildOptions options;
        options.program = run.program;
        options.args = run.args;
        options.env = run.env;
        options.env["XDG_RUNTIME_DIR"] = runtime.path();
        options.in = client::ChildStream::Null;
        options.err = client::ChildStream::ToOutput;
        const harness::Finished finished = harness::runToEnd(options, 240s);
        EXPECT_EQ(finished.code, 0) << finished.out;
        EXPECT_NE(finished.out.find(run.passed), std::string::npos) << finished.out;
        EXPECT_EQ(decoy.contacts(), 0) << finished.out;
    }
}

}  // namespace
