// The harness's watched program: its output is read all the while, so a child
// that writes much is never held up on a full pipe while a test waits on
// something else, and what it wrote is all there once it has ended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "harness/Broker.h"
#include "harness/WatchedProgram.h"

namespace {

using namespace std::chrono_literals;

// Waits (bounded) for a line on the FIFO at path, opened without blocking:
// until a writer opens it, poll sees nothing.
std::string readFifo(const std::string& path, std::chrono::milliseconds bound) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "cannot open the FIFO";
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (got.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;  // its writer went without the line
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return got;
}

TEST(WatchedProgram, AChattyChildGoesOnWhileTheTestWaitsOnSomethingElse) {
    harness::TempDir dir;
    const std::string fifo = dir.file("done");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Four mebibytes, far more than a pipe holds, then a word on the FIFO.
    harness::WatchedProgram child("/bin/sh", {"-c", "head -c 4194304 /dev/zero | tr '\\0' x; echo done > " + fifo});
    EXPECT_EQ(readFifo(fifo, 20s), "done\n") << "the child stayed blocked on its output";
    EXPECT_EQ(child.waitExit(10s), 0);
    EXPECT_EQ(child.output(), std::string(4194304, 'x'));
}

TEST(WatchedProgram, OutputIsWaitedForAndAChildStillRunningIsEnded) {
    harness::WatchedProgram child("/bin/sh", {"-c", "echo ready; echo oops >&2; exec sleep 60"});
    EXPECT_TRUE(child.waitOutput("oops", 10s)) << child.output();
    EXPECT_NE(child.output().find("ready\n"), std::string::npos);
    EXPECT_FALSE(child.waitExit(10ms));
    EXPECT_FALSE(child.waitOutput("never said", 50ms));
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitExit(10s), 128 + SIGTERM);
    // A text that can no longer come is not waited for.
    EXPECT_FALSE(child.waitOutput("never said", 10s));
}

}  // namespace
