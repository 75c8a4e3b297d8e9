// The driver for a poll loop, against small scripted drivers: messages in
// both forms, input queued while the pipe is full, quit with the last
// words handed on, a driver that ignores quit or stops reading.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <poll.h>

#include "client/PolledDriver.h"

namespace {

using namespace std::chrono_literals;
using client::Clock;
using client::MessageSplitter;
using client::PolledDriver;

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
            pollfd fds[2] = {{driver.outputFd(), POLLIN, 0}, {driver.inputFd(), POLLOUT, 0}};
            ::poll(fds, 2, 100);
            if (fds[1].revents) driver.writeSome();
            if (fds[0].revents && !driver.readSome([this](const std::string& m) { messages.push_back(m); })) break;
        }
        return messages.size() >= count;
    }
};

TEST(PolledDriver, MessagesInEitherFormThenQuitWithTheLastWords) {
    const std::string script = R"(read c; printf '\n%s\0\n{"n":2}\0' "$c"; read q; printf '\n{"bye":1}\0'; exit 4)";
    for (const auto form : {MessageSplitter::Form::Trimmed, MessageSplitter::Form::Raw}) {
        Scripted s(script, form);
        s.driver.send("{\"n\":1}\n");
        ASSERT_TRUE(s.until(2));
        const std::string lead = form == MessageSplitter::Form::Raw ? "\n" : "";
        EXPECT_EQ(s.messages, (std::vector<std::string>{lead + "{\"n\":1}", lead + "{\"n\":2}"}));
        EXPECT_EQ(s.driver.quit(10s, [&](const std::string& m) { s.messages.push_back(m); }), 4);
        EXPECT_EQ(s.messages.back(), lead + "{\"bye\":1}");
        EXPECT_TRUE(s.driver.outputEnded());
        EXPECT_TRUE(s.said.empty());
    }
}

TEST(PolledDriver, InputWaitsWhileThePipeIsFullAndADriverThatStopsReadingLosesIt) {
    // A driver that reads nothing: what is sent waits in the queue.
    Scripted idle("exec sleep 30");
    EXPECT_EQ(idle.driver.inputFd(), -1) << "nothing waits to be written";
    idle.driver.send(std::string(1 << 20, 'x'));
    EXPECT_GT(idle.driver.queued(), 0u);
    EXPECT_GE(idle.driver.inputFd(), 0);
    // It ignores quit: killed once the bound passes, and said so.
    EXPECT_EQ(idle.driver.quit(200ms, [](const std::string&) {}), 128 + SIGKILL);
    EXPECT_EQ(idle.said, std::vector<std::string>{"the driver did not end in time; killing it"});

    Scripted deaf(R"(exec 0<&-; printf 'closed\0'; exec sleep 30)");
    ASSERT_TRUE(deaf.until(1));
    deaf.driver.send("{\"cmd\":\"getRTC\"}\x02\n");
    EXPECT_FALSE(deaf.driver.writeSome());
    EXPECT_EQ(deaf.driver.queued(), 0u);
    EXPECT_EQ(deaf.said, std::vector<std::string>{"writing to the driver failed: cannot write to /bin/sh: Broken pipe"});
}

}  // namespace
