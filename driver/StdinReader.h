// Turns the bytes on standard input into host commands for the main loop:
// commands end at 0x02, control bytes are dropped, each command is parsed and
// its channel resolved on the reader's own thread. Failures are reported to
// the host by the reader itself, and reading goes on with the next byte.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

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

    StdinReader(int fd, Output& output, Accept accept, Ended ended);
    ~StdinReader();
    StdinReader(const StdinReader&) = delete;
    StdinReader& operator=(const StdinReader&) = delete;

    void start();
    // Wakes the reader and waits for its thread to end. Not from the reader's
    // own callbacks.
    void stop();

    // Cuts bytes into command texts; public so that the framing is testable
    // without a thread. Calls onCommand for every non-empty text.
    class Framer {
    public:
        template <class OnCommand>
        void feed(const char* bytes, std::size_t count, OnCommand&& onCommand) {
            for (std::size_t i = 0; i < count; ++i) {
                const unsigned char byte = static_cast<unsigned char>(bytes[i]);
                if (byte == 0x02) {
                    std::string text;
                    text.swap(text_);
                    if (!text.empty())
                        onCommand(text);
                } else if (byte >= 0x20 && byte != 0x7F) {
                    text_.push_back(static_cast<char>(byte));
                }
            }
        }

    private:
        std::string text_;
    };

private:
    void loop();
    void handle(const std::string& text);
    void report(const std::string& message);

    int fd_;
    Output& output_;
    Accept accept_;
    Ended ended_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace driver
