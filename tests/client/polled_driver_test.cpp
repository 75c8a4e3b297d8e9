// The driver for a poll loop, against small scripted drivers: messages in
// both forms, input queued while the pipe is full, quit with the last
// words handed on, a driver that ignores quit or stops reading.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "client/PolledDriver.h"

namespace {

using namespace std::chrono_literals;
using client::Clock;
using client::MessageSplitter;
using client::PolledDriver;

// The driver is declared last, so the vectors its callbacks fill exist before it and outlive it.
// The diagnostics callback holds this, so an object must stay where it was built.
struct Scripted {
    std::vector<std::string> said;       // the diagnostics
    std::vector<std::string> messages;
    PolledDriver driver;
    Scripted(const std::string& script, MessageSplitter::Form form = MessageSplitter::Form::Trimmed)
        : driver("/bin/sh", {"-c", script}, form, [this](const std::string& line) { said.push_back(line); }) {}

    // Polls as a loop would until count messages came (bounded).
    bool until(std::size_t count) {
        const auto deadline = Clock::now() + 10s;
        while (messages.size() < count && Clock::now() < deadline) {
            // With nothing queued inputFd() is -1, which poll skips, leaving revents 0; otherwise
            // an idle, writable pipe would wake the loop at once each time round.
            pollfd fds[2] = {{driver.outputFd(), POLLIN, 0}, {driver.inputFd(), POLLOUT, 0}};
            ::poll(fds, 2, 100);
            if (fds[1].revents) driver.writeSome();
            // Stops when the driver has nothing more to give. Messages handed over by that last
            // read still count in the result below.
            if (fds[0].revents && !driver.readSome([this](const std::string& m) { messages.push_back(m); })) break;
        }
        return messages.size() >= count;
    }
};

TEST(PolledDriver, MessagesInEitherFormThenQuitWithTheLastWords) {
    // The script echoes the line it reads, adds a second message, then blocks until quit sends
    // another line, answers "bye" and exits with 4. Each message has a newline before it and a NUL
    // after it, which is where the two forms differ.
    const std::string script = R"(read c; printf '\n%s\0\n{"n":2}\0' "$c"; read q; printf '\n{"bye":1}\0'; exit 4)";
    for (const auto form : {MessageSplitter::Form::Trimmed, MessageSplitter::Form::Raw}) {
        Scripted s(script, form);
        // The newline is needed: the shell's read waits for the end of a line.
        s.driver.send("{\"n\":1}\n");
        ASSERT_TRUE(s.until(2));
        const std::string lead = form == MessageSplitter::Form::Raw ? "\n" : "";
        EXPECT_EQ(s.messages, (std::vector<std::string>{lead + "{\"n\":1}", lead + "{\"n\":2}"}));
        // quit returns the script's own exit status and passes on what arrives after the quit
        // command, so "bye" is not lost between the last poll and the end.
        EXPECT_EQ(s.driver.quit(10s, [&](const std::string& m) { s.messages.push_back(m); }), 4);
        EXPECT_EQ(s.messages.back(), lead + "{\"bye\":1}");
        EXPECT_TRUE(s.driver.outputEnded());
        EXPECT_TRUE(s.said.empty());
    }
}

TEST(PolledDriver, InputWaitsWhileThePipeIsFullAndADriverThatStopsReadingLosesIt) {
    // A driver that reads nothing: what is sent waits in the queue.
    Scripted idle("exec sleep 30");
    // The script's exec replaces the shell, so the process killed further down is the sleep itself
    // and no child is left holding the pipes.
    EXPECT_EQ(idle.driver.inputFd(), -1) << "nothing waits to be written";
    // 1 MiB is more than a pipe takes by default, so a part must stay queued, and inputFd() then
    // gives a descriptor to poll.
    idle.driver.send(std::string(1 << 20, 'x'));
    EXPECT_GT(idle.driver.queued(), 0u);
    EXPECT_GE(idle.driver.inputFd(), 0);
    // It ignores quit: killed once the bound passes, and said so.
    EXPECT_EQ(idle.driver.quit(200ms, [](const std::string&) {}), 128 + SIGKILL);
    // The status 137 above is 128 plus the signal number, as a shell reports it.
    EXPECT_EQ(idle.said, std::vector<std::string>{"the driver did not end in time; killing it"});

    Scripted deaf(R"(exec 0<&-; printf 'closed\0'; exec sleep 30)");
    // Waits for "closed", printed after the script shut its input. Sent earlier, the command could
    // still fit in the pipe and the write would succeed.
    ASSERT_TRUE(deaf.until(1));
    deaf.driver.send("{\"cmd\":\"getRTC\"}\x02\n");
    EXPECT_FALSE(deaf.driver.writeSome());
    // The queue is dropped after the failure, so a poll loop does not keep trying, and the failure
    // is told exactly once.
    EXPECT_EQ(deaf.driver.queued(), 0u);
    EXPECT_EQ(deaf.said, std::vector<std::string>{"writing to the driver failed: cannot write to /bin/sh: Broken pipe"});
}

// A stand-in for varnod: a listening socket in a folder of its own, and
// its end of the one connection.
struct StandIn {
    std::string dir, path;
    int listening = -1, served = -1;
    StandIn() {
        // mkdtemp replaces the X characters in place, so it needs a writable string.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/varno-polled-XXXXXX";
        dir = ::mkdtemp(pattern.data()) ? pattern : "";
        path = dir + "/varnod.sock";
        listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        // Listening starts in the constructor, before a client can connect. A failure aborts, as a
        // gtest ASSERT cannot be used in a constructor.
        if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(listening, 4) != 0)
            std::abort();
    }
    ~StandIn() {
        for (int fd : {served, listening})
            if (fd >= 0) ::close(fd);
        // The overload with an error code does not throw for a failed removal, which a destructor
        // must not let out.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::unique_ptr<client::HubConnection> connect() {
        // One thread can do both ends: the kernel completes the connection from the listen backlog
        // before accept4 takes it.
        auto connection = std::make_unique<client::HubConnection>(path);
        served = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        return connection;
    }
    void write(const std::string& bytes) const { ASSERT_EQ(::send(served, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
    // What the client wrote until it closed its end (bounded).
    std::string readToEnd() const {
        std::string got;
        char buffer[4096];
        for (;;) {
            pollfd p{served, POLLIN, 0};
            // The marker makes the comparison in the test fail with what was read, instead of
            // blocking for ever on a connection left open.
            if (::poll(&p, 1, 5000) != 1) return got + "<no end>";
            const ssize_t n = ::recv(served, buffer, sizeof buffer, 0);
            if (n <= 0) return got;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
};

TEST(PolledDriver, OnAConnectionToVarnodItSpeaksTheSameAndItsQuitEndsTheConnectionAlone) {
    StandIn varnod;
    std::vector<std::string> said, messages;
    PolledDriver driver(varnod.connect(), MessageSplitter::Form::Raw, [&](const std::string& l) { said.push_back(l); });
    EXPECT_TRUE(driver.shared());
    EXPECT_EQ(driver.describe(), "varnod at " + varnod.path);
    // Over a connection there is no child process, so there is neither a process number nor an
    // exit descriptor to poll.
    EXPECT_EQ(driver.pid(), -1);
    EXPECT_EQ(driver.exitFd(), -1);
    EXPECT_EQ(driver.inputFd(), -1) << "nothing waits to be written";
    // The length is given because the text holds a NUL: 7 bytes of message, the NUL, a newline and
    // 5 bytes of the next message. That one is completed by the following write.
    varnod.write(std::string("{\"n\":1}\0\n{\"n\":", 14));
    varnod.write(std::string("2}\0", 3));
    const auto deadline = Clock::now() + 10s;
    while (messages.size() < 2 && Clock::now() < deadline) {
        pollfd p{driver.outputFd(), POLLIN, 0};
        ::poll(&p, 1, 100);
        if (p.revents) {
            ASSERT_TRUE(driver.readSome([&](const std::string& m) { messages.push_back(m); }));
        }
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"{\"n\":1}", "\n{\"n\":2}"}));
    driver.send("{\"cmd\":\"getRTC\"}\x02\n");
    // A command this short goes into the socket buffer at once, so nothing waits.
    EXPECT_EQ(driver.queued(), 0u);
    EXPECT_FALSE(driver.tryWait()) << "connected: it runs";
    // varnod does not close at once here: the bound ends the wait, and the
    // connection is closed all the same; varnod got the command and quit.
    EXPECT_EQ(driver.quit(100ms, [](const std::string&) {}), 0);
    // Reading to the end returns only because quit closed the connection. The quit command has the
    // same STX and LF ending as the command before it.
    EXPECT_EQ(varnod.readToEnd(), "{\"cmd\":\"getRTC\"}\x02\n{\"cmd\":\"quit\"}\x02\n");
    EXPECT_TRUE(driver.outputEnded());
    EXPECT_TRUE(said.empty());
}

TEST(PolledDriver, WhenVarnodClosesTheConnectionTheDriverHasEnded) {
    StandIn varnod;
    PolledDriver driver(varnod.connect(), MessageSplitter::Form::Trimmed, {});
    varnod.write(std::string("{\"last\":1}\0", 11));
    ::close(varnod.served);
    // Keeps the destructor from closing the same number again, which might belong to another
    // descriptor by then.
    varnod.served = -1;
    std::vector<std::string> messages;
    const auto deadline = Clock::now() + 10s;
    // The message was written before the close, so it must be delivered before the output counts
    // as ended. The result of readSome is not asserted, since the end is expected here.
    while (!driver.outputEnded() && Clock::now() < deadline) {
        pollfd p{driver.outputFd(), POLLIN, 0};
        ::poll(&p, 1, 100);
        if (p.revents) driver.readSome([&](const std::string& m) { messages.push_back(m); });
    }
    EXPECT_TRUE(driver.outputEnded());
    EXPECT_EQ(messages, std::vector<std::string>{"{\"last\":1}"});
    // A closed connection counts as an exit with status 0, whereas tryWait gives nothing while it
    // is open.
    EXPECT_EQ(driver.tryWait(), std::optional<int>(0));
    EXPECT_EQ(driver.reap(1s), 0);
}

}  // namespace
