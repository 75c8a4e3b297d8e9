// Turns the bytes on standard input into host commands for the main loop:
// commands end at 0x02, control bytes are dropped, each command is parsed and
// its channel resolved on the reader's own thread. Failures are reported to
// the host by the reader itself, quoting at most the start of the command,
// and reading goes on with the next byte.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "protocol/CommandFramer.h"
#include "common/InputSource.h"
#include "common/Wake.h"
#include "driver/Output.h"
#include "json/jsonx.h"

namespace driver {

class StdinReader {
public:
    // Called with each parsed command; resolves its channel and posts it
    // (throws to reject the command, e.g. "Invalid channel 3").
    using Accept = std::function<void(jsonx::json command)>;
    // Called once when the input has ended or failed.
    using Ended = std::function<void()>;

    // fd: the C runtime's file number of the input (0: standard input).
    StdinReader(int fd, Output& output, Accept accept, Ended ended);
    ~StdinReader();
    StdinReader(const StdinReader&) = delete;
    StdinReader& operator=(const StdinReader&) = delete;

    void start();
    // Wakes the reader and waits for its thread to end. Not from the reader's
    // own callbacks.
    void stop();

private:
    void loop();
    void handle(const std::string& text);
    void reportOverlong(const std::string& held);
    // id: the refused command's "id", added when not empty.
    void report(const std::string& message, const std::string& id = {});

    common::InputSource input_;
    Output& output_;
    Accept accept_;
    Ended ended_;
    common::Wake wake_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace driver
