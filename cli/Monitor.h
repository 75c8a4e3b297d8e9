// varno monitor: the driver's monitor lines as they come, optionally with
// wall-clock time stamps and the radio frames decoded, until Ctrl-C.
#pragma once

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "cli/Session.h"

namespace cli {

struct MonitorOptions {
    bool timestamps = false;
    bool decode = false;
    std::shared_ptr<std::ostream> file;  // -o FILE, opened before the driver starts
};

// Follows the driver until SIGINT or SIGTERM (exit 0) or its end (exit 1).
int runMonitor(Session& session, const MonitorOptions& options);

// The wall-clock time of a message stamped tm (milliseconds within its
// minute) that arrives at now, as ISO 8601 local time with milliseconds:
// "2026-12-31T10:00:03.123+01:00".
std::string eventTime(long long tm, std::chrono::system_clock::time_point now);

}  // namespace cli
