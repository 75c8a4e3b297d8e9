// Drives a job through a channel by a script: each entry is one input (the
// command's start, a received line, or a time-out) and the transcript entries
// it must produce, so a failure names the exchange that went wrong.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeChannel.h"

namespace jobstest {

inline const std::string kStart = "<start>";
inline const std::string kTimeout = "<timeout>";

struct Exchange {
    std::string input;  // kStart, kTimeout or a line
    std::vector<std::string> expected;
};

inline void play(FakeChannel& channel, const jsonx::json& cmd, const std::vector<Exchange>& script) {
    for (const Exchange& e : script) {
        SCOPED_TRACE("input " + e.input);
        channel.clearTranscript();
        if (e.input == kStart)
            runCommand(channel, cmd);
        else if (e.input == kTimeout)
            channel.runner().timeout();
        else
            channel.runner().receive(e.input);
        EXPECT_THAT(channel.transcript(), ::testing::ElementsAreArray(e.expected));
    }
}

}  // namespace jobstest
