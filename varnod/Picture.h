// What the driver has said about the installation so far, kept as the bytes
// it wrote, so that a client that connects late is told it exactly as if it
// had been there: the greeter, the latest "channels", the start-up's
// failures (a port search that failed, a channel given up), the latest
// connect or disconnect indication of each channel, and "init_done" once
// start-up ended.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "json/jsonx.h"

namespace varnod {

class Picture {
public:
    // Takes note of one of the driver's messages: message is it parsed, raw
    // the bytes the driver wrote for it, its NUL included. A greeter begins
    // a new picture (a new run of the driver).
    void observe(const jsonx::json& message, const std::string& raw);
    // Forgets everything (the driver has gone).
    void clear();

    // The picture as one run of bytes, in the order the driver sends them.
    std::string replay() const;

    struct Port {
        int channel = 0;
        std::string name;
        bool lost = false;  // its device has gone (disconnected last)
    };
    // The channels of the latest "channels" event, each lost when its last
    // indication was a disconnect or the event listed it as lost.
    std::vector<Port> ports() const;
    bool initDone() const { return !initDone_.empty(); }

private:
    // Start-up failures kept at most; a driver writes one or two.
    static constexpr std::size_t kMaxFailures = 64;

    std::string greeter_;
    std::string failures_;
    std::size_t failureCount_ = 0;
    std::string channels_;
    std::map<int, Port> ports_;
    std::map<int, std::string> indications_;  // channel -> its latest indication
    std::string initDone_;
};

}  // namespace varnod
