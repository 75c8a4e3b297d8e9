// Collects the events a channel posts, for tests to wait on with a bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "link/Event.h"

namespace linktest {

// What a test needs of an event: copies, so they outlive the channel.
struct Posted {
    int kind = 0;
    int channel = 0;
    jsonx::json payload;
    bool secondary = false;

    std::string monitor() const { return payload.find("monitor").toText(); }
    std::string exception() const { return payload.find("exception").toText(); }
};

class EventLog {
public:
    tcu::EventSink sink();

    // The first event at or after position from that satisfies pred, waiting
    // up to bound; nothing when none came.
    std::optional<Posted> waitFor(const std::function<bool(const Posted&)>& pred,
                                  std::chrono::milliseconds bound = std::chrono::seconds(10), std::size_t from = 0);
    std::optional<Posted> waitForMonitor(const std::string& line, std::chrono::milliseconds bound = std::chrono::seconds(10));
    std::optional<Posted> waitForException(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(10));

    std::vector<Posted> all() const;
    std::vector<std::string> monitorLines() const;
    std::size_t size() const;
    std::size_t count(const std::function<bool(const Posted&)>& pred) const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Posted> events_;
};

}  // namespace linktest
