// ChildProcess on real children (/bin/sh scripts): exit codes and signals,
// programs that cannot be run, the child's signals, group, arguments,
// environment and streams, closed pipes, deadlines, and that nothing is left
// behind: no descriptor, no zombie. What a child's set-up gives is the same
// whether it is to end with this process or not (two ways to start it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "client/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using client::ChildError;
using client::ChildOptions;
using client::ChildProcess;
using client::ChildStream;
using client::Clock;

// The script travels as a single argument after -c. The streams stay at their defaults, which are
// pipes for input, output and error; tests change other fields before they construct the child.
ChildOptions shell(const std::string& script) {
    ChildOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", script};
    return o;
}

// The iterator itself holds a descriptor open while it lists the directory, so the count is one
// higher than what the process otherwise has open. Callers compare two counts taken this way, and
// the extra one cancels out.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Reads standard output until it ends (bounded).
std::string outputOf(ChildProcess& child, Clock::duration bound = 10s) {
    const auto deadline = Clock::now() + bound;
    std::string out;
    // outputFd() turns to -1 once the stream has ended, which is the normal way out. If the
    // deadline comes first, the text read so far is returned and the caller's comparison fails
    // instead of the test hanging.
    while (child.outputFd() >= 0 && Clock::now() < deadline) {
        child.waitReadable(deadline);
        child.readOutput(out);
    }
    return out;
}

// Reads standard output until text appears in it (bounded).
bool waitForOutput(ChildProcess& child, std::string& out, const std::string& text) {
    const auto deadline = Clock::now() + 10s;
    // The text is looked for before the end of the stream is tested, so text that arrives together
    // with the end still counts. out may hold more than the text on return.
    while (out.find(text) == std::string::npos) {
        if (child.outputFd() < 0 || Clock::now() >= deadline) return false;
        child.waitReadable(deadline);
        child.readOutput(out);
    }
    return true;
}

// Leaves exactly free descriptors below the limit until the object goes:
// the holes below the highest open one are filled, the limit set above it.
class FreeDescriptors {
public:
    // Numbers 0 to highest end up in use and the limit is highest + 1 + free. With highest 4 and
    // free 2 the limit is 7, which leaves just 5 and 6 to be handed out.
    explicit FreeDescriptors(int free) {
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            // open returns the lowest unused number, so the first one above highest shows that no
            // hole is left. That one is closed again because it must count as free.
            if (fd > highest) {
                ::close(fd);
                break;
            }
            fillers_.push_back(fd);
        }
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // The hard limit is kept and just the soft one lowered; an unprivileged process can raise
        // the soft limit again, and the destructor relies on that.
        rlimit low = saved_;
        low.rlim_cur = static_cast<rlim_t>(highest + 1 + free);
        ::setrlimit(RLIMIT_NOFILE, &low);
    }
    ~FreeDescriptors() {
        ::setrlimit(RLIMIT_NOFILE, &saved_);
        for (int fd : fillers_) ::close(fd);
    }

private:
    rlimit saved_{};
    std::vector<int> fillers_;
};

// The two ways a child is started: posix_spawn, and fork and exec for one
// that ends with this process.
constexpr bool kEndingWithParent[] = {false, true};

// ECHILD means that the pid is no longer a child of this process, so someone has already collected
// it. A running child makes waitpid return 0 and a zombie makes it return the pid; both give
// false.
bool reaped(int pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(ChildProcess, ExitCodesAndSignalsWithAndWithoutProcessDescriptor) {
    struct Case {
        const char* script;
        int code;
    };
    // A child ended by a signal is reported as 128 plus its number, for example 128 + 15 = 143 for
    // SIGTERM. The exit 3 after each kill would show up as code 3 if the signal had not ended the
    // shell.
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -TERM $$; exit 3", 128 + SIGTERM},
        {"kill -KILL $$; exit 3", 128 + SIGKILL},
        {"kill -USR1 $$; exit 3", 128 + SIGUSR1},
    };
    for (const bool descriptor : {true, false}) {
        for (const Case& c : cases) {
            ChildOptions o = shell(c.script);
            o.processDescriptor = descriptor;
            ChildProcess child(o);
            // exitFd() is a real descriptor just when one was asked for; the exit codes below must
            // be the same without it.
            EXPECT_EQ(child.exitFd() >= 0, descriptor) << c.script;
            EXPECT_EQ(child.waitExit(Clock::now() + 10s), std::optional<int>(c.code)) << c.script << " " << descriptor;
            EXPECT_EQ(child.exitCode(), std::optional<int>(c.code));
            // Reaped once: later calls give the same code.
            EXPECT_EQ(child.tryWait(), std::optional<int>(c.code));
            // Killing a child that has already ended gives its stored code, not 128 + SIGKILL.
            EXPECT_EQ(child.kill(), c.code);
        }
    }
    EXPECT_EQ(client::exitText(3), "exit code 3");
    EXPECT_EQ(client::exitText(128 + SIGKILL), "ended by signal 9");
}

TEST(ChildProcess, AProgramThatCannotBeRunIsTheErrorNamingItAndLeavesNothing) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const std::string dir = ::testing::TempDir() + "child_process_test_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string plain = dir + "/not-executable";
    // A file created by ofstream gets no execute permission, so running it is refused although its
    // content is a valid script.
    std::ofstream(plain) << "#!/bin/sh\nexit 0\n";
    struct Case {
        std::string program;
        bool searchPath;
        std::string why;
    };
    const Case cases[] = {
        {"/nonexistent/VarnoTCU", false, "No such file or directory"},
        {plain, false, "Permission denied"},
        {dir, false, "Permission denied"},
        {"sh", false, "No such file or directory"},  // not looked up without searchPath
        {"no-such-program-anywhere", true, "No such file or directory"},
    };
    const int before = openDescriptors();
    for (const bool ending : kEndingWithParent) {
        for (const Case& c : cases) {
            ChildOptions o;
            o.program = c.program;
            o.searchPath = c.searchPath;
            o.endWithParent = ending;
            try {
                // The constructor itself has to throw: a failed exec is known before it returns,
                // not later as an exit code.
                ChildProcess child(o);
                ADD_FAILURE() << c.program << " started";
            } catch (const ChildError& e) {
                EXPECT_EQ(std::string(e.what()), "cannot start " + c.program + ": " + c.why) << ending;
            }
        }
        int status = 0;
        // With -1 waitpid asks about all children. The result -1 means there are none at all,
        // neither running nor zombie, so this also needs earlier tests to have left none.
        EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a child was left";
    }
    ChildOptions badStreams = shell("exit 0");
    // Output cannot be directed into itself; the constructor rejects this combination.
    badStreams.out = ChildStream::ToOutput;
    EXPECT_THROW(ChildProcess child(badStreams), ChildError);
    EXPECT_EQ(openDescriptors(), before);
    std::filesystem::remove_all(dir);

    for (const bool ending : kEndingWithParent) {
        ChildOptions found;
        found.program = "sh";
        found.searchPath = true;
        // Code 4 can only come from the script, so it shows that sh was found through the search
        // path and really ran.
        found.args = {"-c", "exit 4"};
        found.endWithParent = ending;
        ChildProcess child(found);
        EXPECT_EQ(child.waitExit(Clock::now() + 10s), std::optional<int>(4));
    }
}

TEST(ChildProcess, AStepThatFailsAfterTheFirstLeavesNothingBehind) {
    const int before = openDescriptors();
    struct Case {
        int free;
        std::string error;
    };
    // A pipe takes two descriptors. With 2 free the first pipe uses both; with 6 free the three
    // default pipes use them all, 3 x 2 = 6, and nothing remains for the process descriptor.
    const Case cases[] = {
        // The first pipe is made, the second cannot be.
        {2, "cannot start /bin/sh: no pipe: Too many open files"},
        // Every pipe is made and the child runs; its process descriptor
        // cannot be had, so the child is ended and reaped again.
        {6, "cannot watch /bin/sh: no process descriptor: Too many open files"},
    };
    for (const Case& c : cases) {
        {
            // The limit lives in an inner scope because counting descriptors afterwards needs one
            // itself, and the fillers would be counted too.
            FreeDescriptors limit(c.free);
            try {
                // Sleeping for 30 seconds keeps the child from ending by itself, so finding no
                // child below means that it was ended and reaped by the failed start.
                ChildProcess child(shell("exec sleep 30"));
                ADD_FAILURE() << "started with " << c.free << " free descriptors";
            } catch (const ChildError& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
        }
        EXPECT_EQ(openDescriptors(), before) << c.error;
        int status = 0;
        EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a child was left: " << c.error;
    }
}

TEST(ChildProcess, TheChildHasDefaultSignalsNoneBlockedAndItsOwnGroup) {
    // What this process ignores and blocks, the child must not inherit.
    struct sigaction ignore {}, previous {};
    // An ignored signal stays ignored across exec, and so does a blocked one, whereas handlers are
    // reset. The start therefore has to undo both explicitly.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &previous);
    sigset_t term, oldMask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &oldMask);
    for (const bool ending : kEndingWithParent) {
        // Were SIGINT still ignored, the kill would do nothing and the script would go on to exit
        // 3 instead of giving 130.
        ChildOptions interrupting = shell("kill -INT $$; exit 3");
        interrupting.endWithParent = ending;
        ChildProcess interrupted(interrupting);
        EXPECT_EQ(interrupted.waitExit(Clock::now() + 10s), std::optional<int>(128 + SIGINT)) << ending;
        // Were SIGTERM still blocked, it would stay pending and the script would again reach exit
        // 3 instead of giving 143.
        ChildOptions terminating = shell("kill -TERM $$; exit 3");
        terminating.endWithParent = ending;
        ChildProcess terminated(terminating);
        EXPECT_EQ(terminated.waitExit(Clock::now() + 10s), std::optional<int>(128 + SIGTERM)) << ending;
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGINT, &previous, nullptr);

    for (const bool ending : kEndingWithParent) {
        // read blocks on the input pipe, which this process keeps open, so the child is still
        // there when its group is asked for.
        ChildOptions own = shell("read line");
        own.endWithParent = ending;
        ChildProcess grouped(own);
        // A group whose id equals the child's pid is led by the child. It must be in place as soon
        // as the constructor returns, since nothing here waits for it.
        EXPECT_EQ(::getpgid(grouped.pid()), grouped.pid()) << ending;
        ChildOptions shared = shell("read line");
        shared.ownProcessGroup = false;
        shared.endWithParent = ending;
        ChildProcess sharing(shared);
        EXPECT_EQ(::getpgid(sharing.pid()), ::getpgrp()) << ending;
    }
}

TEST(ChildProcess, ArgumentsAndEnvironmentArriveAsGiven) {
    ::setenv("VARNO_CHILD_TEST_KEPT", "kept", 1);
    ::setenv("VARNO_CHILD_TEST_REPLACED", "old", 1);
    ::setenv("VARNO_CHILD_TEST_REMOVED", "here", 1);
    ChildOptions o;
    o.program = "/bin/sh";
    // After -c and the script, "sh" becomes $0 and the rest become "$@". The empty argument shows
    // as "||" in the result, and * and $HOME must arrive unexpanded. ${...-unset} prints "unset"
    // just for a variable that does not exist, not for an empty one.
    o.args = {"-c",
              R"(printf '%s|' "$@"; printf '%s|' "$VARNO_CHILD_TEST_KEPT" "$VARNO_CHILD_TEST_REPLACED" "$VARNO_CHILD_TEST_ADDED" "${VARNO_CHILD_TEST_REMOVED-unset}")",
              "sh", "a b", "", "*", "$HOME", "line\nbreak"};
    // These entries are laid over the inherited environment, which is why the KEPT variable still
    // arrives. The value "x=y" checks that an equals sign inside a value survives.
    o.env = {{"VARNO_CHILD_TEST_REPLACED", "new"}, {"VARNO_CHILD_TEST_ADDED", "x=y"}};
    o.unsetEnv = {"VARNO_CHILD_TEST_REMOVED"};
    for (const bool ending : kEndingWithParent) {
        o.endWithParent = ending;
        ChildProcess child(o);
        EXPECT_EQ(outputOf(child), "a b||*|$HOME|line\nbreak|kept|new|x=y|unset|") << ending;
        EXPECT_EQ(child.waitExit(Clock::now() + 10s), std::optional<int>(0));
    }
    for (const char* name : {"VARNO_CHILD_TEST_KEPT", "VARNO_CHILD_TEST_REPLACED", "VARNO_CHILD_TEST_REMOVED"}) ::unsetenv(name);
}

TEST(ChildProcess, StreamsGoWhereAsked) {
    struct Case {
        const char* name;
        ChildStream in, out, err;
        std::string expectOut, expectErr;
    };
    // cat copies the input until its end, so a null input ends it at once, while a piped input
    // holds the script there until the pipe is closed.
    const std::string script = "cat; echo out; echo err >&2";
    const Case cases[] = {
        {"separate pipes", ChildStream::Null, ChildStream::Pipe, ChildStream::Pipe, "out\n", "err\n"},
        {"error into output", ChildStream::Null, ChildStream::Pipe, ChildStream::ToOutput, "out\nerr\n", ""},
        {"output into error", ChildStream::Null, ChildStream::ToError, ChildStream::Pipe, "", "out\nerr\n"},
        {"output discarded", ChildStream::Null, ChildStream::Null, ChildStream::Pipe, "", "err\n"},
        {"input piped", ChildStream::Pipe, ChildStream::Pipe, ChildStream::Null, "fed\nout\n", ""},
    };
    for (const bool ending : kEndingWithParent) {
      for (const Case& c : cases) {
        SCOPED_TRACE(ending ? "ending with this process" : "spawned");
        ChildOptions o = shell(script);
        o.in = c.in;
        o.out = c.out;
        o.err = c.err;
        o.endWithParent = ending;
        ChildProcess child(o);
        EXPECT_EQ(child.inputFd() >= 0, c.in == ChildStream::Pipe) << c.name;
        EXPECT_EQ(child.outputFd() >= 0, c.out == ChildStream::Pipe) << c.name;
        EXPECT_EQ(child.errorFd() >= 0, c.err == ChildStream::Pipe) << c.name;
        if (child.inputFd() >= 0) {
            EXPECT_TRUE(child.writeAll("fed\n", Clock::now() + 10s));
            // Without this cat would keep waiting for more input and the script would never reach
            // its echo lines.
            child.closeInput();
        }
        std::string out, err;
        EXPECT_EQ(child.waitExit(Clock::now() + 10s, &out, &err), std::optional<int>(0)) << c.name;
        // The child may have written just before it ended, so what is still in the pipes is added
        // to what waitExit collected.
        child.readOutput(out);
        child.readError(err);
        EXPECT_EQ(out, c.expectOut) << c.name;
        EXPECT_EQ(err, c.expectErr) << c.name;
      }
    }
}

TEST(ChildProcess, AClosedPipeIsAnErrorOrAnEndNeverASignal) {
    // SIGPIPE keeps its default here: a write that raised it would end the test.
    ASSERT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);
    // The input is closed before "closed" is printed, so once that text is seen the write must
    // fail. The sleep keeps the process alive, which makes the closed pipe the cause and not the
    // child's end.
    ChildProcess closesInput(shell("exec 0<&-; echo closed; exec sleep 30"));
    std::string out;
    ASSERT_TRUE(waitForOutput(closesInput, out, "closed"));
    try {
        closesInput.writeSome("x", 1);
        ADD_FAILURE() << "a write to a closed pipe succeeded";
    } catch (const ChildError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write to /bin/sh: Broken pipe");
    }
    sigset_t pending;
    sigpending(&pending);
    // Blocking SIGPIPE during the write is not enough: a signal left pending would strike as soon
    // as it was unblocked.
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));

    ChildProcess closesOutput(shell("exec 1>&-; exec sleep 30"));
    const auto deadline = Clock::now() + 10s;
    std::string got;
    ChildProcess::Read r = ChildProcess::Read::Empty;
    // Empty means nothing to read for now and Ended means the stream is over, so the loop goes on
    // just for Empty.
    while (r == ChildProcess::Read::Empty && Clock::now() < deadline) {
        closesOutput.waitReadable(deadline);
        r = closesOutput.readOutput(got);
    }
    EXPECT_EQ(r, ChildProcess::Read::Ended);
    EXPECT_EQ(closesOutput.outputFd(), -1);
    // Ended is reported once; later reads give Empty. A loop that waits for Ended after this point
    // would run to its deadline.
    EXPECT_EQ(closesOutput.readOutput(got), ChildProcess::Read::Empty);
    EXPECT_EQ(closesOutput.exitCode(), std::nullopt);  // its end of the pipe, not its end

    ChildProcess ended(shell("exit 0"));
    ASSERT_EQ(ended.waitExit(Clock::now() + 10s), std::optional<int>(0));
    EXPECT_THROW(ended.writeAll("after the end", Clock::now() + 10s), ChildError);
    ended.closeInput();
    // Writing after closeInput() throws instead of returning 0, because 0 stands for a pipe that
    // is full for the moment.
    EXPECT_THROW(ended.writeSome("x", 1), ChildError);
}

TEST(ChildProcess, EveryWaitEndsAtItsDeadline) {
    // Both ways of noticing the child's end, with and without a process descriptor, must keep to
    // the deadline and not give up before it.
    for (const bool descriptor : {true, false}) {
        ChildOptions o = shell("exec sleep 30");
        o.processDescriptor = descriptor;
        ChildProcess child(o);
        auto deadline = Clock::now() + 100ms;
        EXPECT_EQ(child.waitExit(deadline), std::nullopt);
        EXPECT_GE(Clock::now(), deadline);
        EXPECT_EQ(child.tryWait(), std::nullopt);

        deadline = Clock::now() + 100ms;
        EXPECT_FALSE(child.waitReadable(deadline).any());
        EXPECT_GE(Clock::now(), deadline);

        // sleep reads nothing: the pipe fills and the write gives up.
        deadline = Clock::now() + 100ms;
        // 1 << 20 is 1048576 bytes, far above the usual 65536 of a Linux pipe, so the write cannot
        // complete unless the child reads.
        EXPECT_FALSE(child.writeAll(std::string(1 << 20, 'x'), deadline));
        EXPECT_GE(Clock::now(), deadline);
        // The pipe is still full from the write above, so a single byte is neither waited for nor
        // treated as an error.
        EXPECT_EQ(child.writeSome("x", 1), 0u);

        // kill() also collects the child: it returns 128 + 9 = 137, and the next check finds
        // nothing left to wait for.
        EXPECT_EQ(child.kill(), 128 + SIGKILL);
        EXPECT_TRUE(reaped(child.pid()));
    }
}

TEST(ChildProcess, WaitingForTheEndReadsWhatTheChildWrites) {
    // Far more than a pipe holds: a wait that did not read would never end.
    ChildProcess child(shell("head -c 1048576 /dev/zero; head -c 300000 /dev/zero >&2; exit 5"));
    std::string out, err;
    EXPECT_EQ(child.waitExit(Clock::now() + 20s, &out, &err), std::optional<int>(5));
    // One read may return just part of what the pipe still holds after the exit, so reading goes
    // on until no data comes.
    while (child.readOutput(out) == ChildProcess::Read::Data) {
    }
    while (child.readError(err) == ChildProcess::Read::Data) {
    }
    EXPECT_EQ(out.size(), 1048576u);
    EXPECT_EQ(err.size(), 300000u);

    ChildProcess discarded(shell("head -c 1048576 /dev/zero; exit 6"));
    // No strings are passed, yet the output has to be drained all the same, or head would block on
    // the full pipe and exit 6 would not be reached.
    EXPECT_EQ(discarded.waitExit(Clock::now() + 20s), std::optional<int>(6));

    // A large input taken whole by a child that reads it.
    ChildProcess reader(shell("wc -c"));
    EXPECT_TRUE(reader.writeAll(std::string(1 << 20, 'y'), Clock::now() + 20s));
    // wc prints its count when the input ends, so the pipe must be closed before its output is
    // read.
    reader.closeInput();
    EXPECT_EQ(outputOf(reader), "1048576\n");
    EXPECT_EQ(reader.waitExit(Clock::now() + 10s), std::optional<int>(0));
}

TEST(ChildProcess, NothingIsLeftBehind) {
    // A descriptor of this process without close-on-exec stays here; above
    // the numbers a start uses for itself.
    const int low = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(low, 0);
    // F_DUPFD picks the lowest free number from 10 upwards and leaves close-on-exec off on the
    // copy, so a plain exec would pass it on.
    const int open = ::fcntl(low, F_DUPFD, 10);
    ::close(low);
    ASSERT_GE(open, 10);
    for (const bool ending : kEndingWithParent) {
        // The shell looks in its own /proc entry for that number, so a descriptor that slipped
        // through is seen from the child's side.
        ChildOptions o = shell("if [ -e /proc/$$/fd/" + std::to_string(open) + " ]; then echo leaked; else echo clean; fi");
        o.endWithParent = ending;
        ChildProcess child(o);
        EXPECT_EQ(outputOf(child), "clean\n") << ending;
    }
    ::close(open);

    // Counted after the descriptor above is closed, so that the final comparison covers just what
    // the children below used.
    const int before = openDescriptors();
    std::vector<int> pids;
    int grandchild = -1;
    for (const bool ending : kEndingWithParent) {
        {
            ChildOptions o = shell("exit 0");
            o.endWithParent = ending;
            ChildProcess done(o);
            pids.push_back(done.pid());
            done.waitExit(Clock::now() + 10s);
        }
        {
            // Still running, with a child of its own: both go with it.
            ChildOptions o = shell("sleep 30 & echo $!; wait");
            o.endWithParent = ending;
            ChildProcess running(o);
            pids.push_back(running.pid());
            std::string out;
            // Waiting for the newline makes sure that the whole pid has arrived and not just its
            // first digits; stoi then stops at the newline.
            ASSERT_TRUE(waitForOutput(running, out, "\n"));
            grandchild = std::stoi(out);
        }
        // The grandchild is not a child of this process, so waitpid cannot watch it, but a process
        // descriptor can. The call also fails when the process is already gone, and then there is
        // nothing to wait for.
        const int watch = static_cast<int>(::syscall(SYS_pidfd_open, grandchild, 0));
        if (watch >= 0) {
            pollfd p{watch, POLLIN, 0};
            // The descriptor becomes readable when the process ends. The 10 seconds allowed are
            // well below the 30 of the sleep, so its natural end cannot satisfy the check.
            EXPECT_EQ(::poll(&p, 1, 10000), 1) << "the child's own child outlived it";
            ::close(watch);
        }
    }
    for (const bool descriptor : {true, false}) {
        ChildOptions o = shell("exec sleep 30");
        o.processDescriptor = descriptor;
        // The object is destroyed while its child still runs, so the destructor alone has to end
        // and reap it, with or without a process descriptor.
        ChildProcess killed(o);
        pids.push_back(killed.pid());
    }
    // All the objects are gone by now, so a pid that can still be waited for is a child that its
    // destructor did not collect.
    for (const int pid : pids) EXPECT_TRUE(reaped(pid)) << pid;
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
