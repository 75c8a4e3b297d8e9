#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "DialogueScript.h"
#include "FakeChannel.h"

namespace {

using jobstest::command;
using jobstest::FakeChannel;
using jobstest::kStart;
using jobstest::kTimeout;
using jobstest::play;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Restart, Dialogue) {
    FakeChannel ch;
    play(ch, command(R"({"cmd":"restart","id":"r"})"),
         {{kStart, {"send ?", "arm 5000"}},
          {":", {"stop", "progress 25", "send Z", "arm 5000"}},
          {"#receive", {}},
          {">", {"stop", "progress 50", "send X", "arm 16000"}},
          {"booting", {}},
          {"#receive", {"stop", "progress 100", "stop", "response {\"ch\":0,\"result\":0}"}}});
}

TEST(Restart, TimeOuts) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* error;
    };
    const Case cases[] = {
        {"prompt", {}, "error No answer from TCU #r"},
        {"menu", {":"}, "error Timeout waiting for prompt #r"},
        {"reboot", {":", ">"}, "error Timeout waiting for reboot #r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChannel ch;
        jobstest::runCommand(ch, command(R"({"cmd":"restart","id":"r"})"));
        for (const std::string& line : c.lines)
            ch.runner().receive(line);
        ch.runner().timeout();
        EXPECT_THAT(ch.entries("error"), ElementsAre(c.error));
        EXPECT_FALSE(ch.runner().isRunning());
    }
}

TEST(Reboot, BreakByteThenAcknowledgement) {
    FakeChannel ch;
    play(ch, command(R"({"cmd":"reboot","id":"b"})"),
         {{kStart, {"event 3 Reboot TCU", "break", "arm 16000"}},
          {":", {}},
          {"OK #receive", {}},
          {"#receive", {"stop", "stop", "response {\"ch\":0,\"result\":0}"}}});
    EXPECT_THAT(ch.entries("send"), IsEmpty());
}

// One break byte: the second would need the counter at -1 beforehand.
TEST(Reboot, GivesUpAfterOneBreakByte) {
    FakeChannel ch;
    play(ch, command(R"({"cmd":"reboot","id":"b"})"),
         {{kStart, {"event 3 Reboot TCU", "break", "arm 16000"}},
          {kTimeout, {"stop", "error Reboot of TCU failed, giving up #b"}},
          {kTimeout, {}}});
}

TEST(Reboot, ChannelWithoutAUsableLink) {
    struct Case {
        const char* name;
        bool attached;
        bool breakThrows;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"not attached", false, false, {"stop", "error COM port not attached #b"}},
        {"port closed under the channel", true, true,
         {"event 3 Reboot TCU", "stop", "error Serial port is not open: /dev/x #b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChannel ch;
        ch.attached = c.attached;
        if (c.breakThrows)
            ch.breakFailure = [] { throw std::runtime_error("Serial port is not open: /dev/x"); };
        EXPECT_NO_THROW(jobstest::runCommand(ch, command(R"({"cmd":"reboot","id":"b"})")));
        EXPECT_THAT(ch.transcript(), ::testing::ElementsAreArray(c.expected));
        EXPECT_FALSE(ch.runner().isRunning());
    }
}

TEST(Quit, PostsTheQuitEventAndLeavesARunningJobAlone) {
    FakeChannel ch(2);
    jobstest::runCommand(ch, command(R"({"cmd":"getRTC","id":"g"})"));
    ch.clearTranscript();
    jobstest::runCommand(ch, command(R"({"cmd":"quit","id":"q"})"));
    EXPECT_THAT(ch.transcript(), ElementsAre("event 8 {\"result\":0}"));
    EXPECT_TRUE(ch.runner().isRunning());
    // Also on a channel that is not attached (the default channel).
    FakeChannel idle(-1);
    idle.attached = false;
    jobstest::runCommand(idle, command(R"({"cmd":"quit"})"));
    EXPECT_THAT(idle.transcript(), ElementsAre("event 8 {\"result\":0}"));
}

}  // namespace
