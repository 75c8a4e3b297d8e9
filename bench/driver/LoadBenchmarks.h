// The driver under load: a channel beside a silent one, a burst of commands
// to one channel, a TCU line without end, sixteen channels kept busy at once
// and the memory of sixteen initialised channels. Each call is one run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "bench/driver/Benchmarks.h"

namespace bench {

// What a message is to the host: the command it answers finally (a response
// or an exception bearing its "id"), or nothing for events and progress.
struct Answer {
    std::string id;
    bool response = false;
};
std::optional<Answer> finalAnswer(const std::string& message);

struct IsolationRun {
    double aloneP99Ms = 0;         // getRTC on channel 0 of a driver whose channel 1 is idle and healthy
    double besideSilentP99Ms = 0;  // the same in a driver whose channel 1's TCU is silent, a command waiting on it
};
IsolationRun runIsolation(const Settings& s);

struct BurstRun {
    long sent = 0;
    long answered = 0;          // commands that got exactly one final answer
    long responses = 0;         // of them, responses (the rest: "Command queue full" and the like)
    double burstPerS = 0;       // responses per second, from the first write to the last response
    double serialPerS = 0;      // getRTC per second one at a time, on the same channel
};
BurstRun runBurst(const Settings& s, int commands);

// Peak resident memory (MiB) of a driver whose TCU sends bytes bytes without
// a carriage return, measured once the channel answers again.
double runLongLine(const Settings& s, std::size_t bytes);

// Keeps depth getRTC in flight on every one of channels channels (0 ..
// channels-1) until each has had perChannel answers; returns the answers per
// second. Throws when one fails or a channel stops answering.
double keepBusy(DriverProcess& driver, int channels, int perChannel, int depth);

// The TCUs take a wire's time to answer here (see LoadBenchmarks.cpp).
struct ScalingRun {
    double onePerS = 0;  // getRTC per second, one channel kept busy
    double allPerS = 0;  // the same summed over channels kept busy at once
};
ScalingRun runScaling(const Settings& s, int channels);

// Resident memory (MiB) of a driver with tcus initialised channels.
double runInitialisedRss(const Settings& s, int tcus);

}  // namespace bench
