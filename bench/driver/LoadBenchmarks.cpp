/*
 * Measures drivers under load, each run with simulated TCUs and driver processes of its own. A run
 * waits until the channels are initialised before it loads them or reads a figure. The
 * installation is declared before its driver and so is destroyed after it. Where several commands
 * are in flight, finalAnswer picks the final answers out of the message stream and the first
 * letter of the id tells whether they belong to the load.
 */
#include "bench/driver/LoadBenchmarks.h"

#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/driver/Installation.h"
#include "bench/driver/Percentiles.h"
#include "bench/driver/ProcStats.h"

namespace bench {
namespace {

using std::chrono::milliseconds;

// Generous bounds: they only end a run that has gone wrong.
constexpr milliseconds kAnswerBound{20000};
// Covers a whole burst, whereas keepBusy renews its bound for each message.
constexpr milliseconds kBurstBound{300000};

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The id is not escaped, so it must hold no quote or backslash.
std::string getRtc(const std::string& id, int channel) {
    return "{\"cmd\":\"getRTC\",\"id\":\"" + id + "\",\"ch\":" + std::to_string(channel) + "}";
}

}  // namespace

// Searches the text instead of parsing JSON, so it relies on keys and colons being written without
// white space between them.
std::optional<Answer> finalAnswer(const std::string& m) {
    // Tested before the id, so that a progress message bearing a command's id does not pass for
    // its final answer.
    if (m.find("\"monitor\":") != std::string::npos || m.find("\"progress\":") != std::string::npos ||
        m.find("\"info\":") != std::string::npos)
        return std::nullopt;
    const std::string key = "\"id\":\"";
    const std::size_t at = m.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    // In {"id":"b7"} the key is found at 1 and is 6 long, so the id runs from 7 up to the quote at
    // 9.
    const std::size_t from = at + key.size();
    const std::size_t to = m.find('"', from);
    if (to == std::string::npos)
        return std::nullopt;
    Answer a;
    a.id = m.substr(from, to - from);
    a.response = m.find("\"exception\":") == std::string::npos;
    return a;
}

namespace {

// One exchange at a time. Callers give warm-up and serial runs negative starting numbers, which
// keeps them apart from the measured ones that count from 0.
std::vector<double> exchanges(DriverProcess& driver, int count, int from, int channel) {
    std::vector<double> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(exchangeThroughDriver(driver, from + i, channel));
    return samples;
}

}  // namespace

// Two drivers with two TCUs each, side by side: in one, channel 1's TCU is
// silent and a command waits on it (5 s for its acknowledgement); the
// other's are both healthy. Their channel-0 exchanges alternate, so a busy
// machine disturbs both alike.
IsolationRun runIsolation(const Settings& s) {
    Installation healthy(2), faulty(2);
    DriverProcess alone(s.driver, healthy.environment());
    DriverProcess beside(s.driver, faulty.environment());
    awaitInitialised(alone, 2);
    awaitInitialised(beside, 2);
    exchanges(alone, s.warmup, -100000, 0);
    exchanges(beside, s.warmup, -100000, 0);
    // Silenced only now, because the channel had to answer during start-up.
    faulty.onChannel(1).setSilent(true);
    // Not awaited here: the command has to stay pending while the channel 0 exchanges run.
    beside.send(getRtc("silent", 1));
    std::vector<double> aloneMs, besideMs;
    const auto t0 = Clock::now();
    for (int i = 0; i < s.commands; ++i) {
        aloneMs.push_back(exchangeThroughDriver(alone, i, 0));
        besideMs.push_back(exchangeThroughDriver(beside, i, 0));
    }
    // Beyond 5 s the pending command may have given up, and later samples would no longer be taken
    // beside a waiting one. The run only warns and still returns its figures.
    if (secondsSince(t0) > 5.0)
        std::cerr << "bench_driver: the exchanges beside the silent TCU outlasted its acknowledgement wait\n";
    IsolationRun run;
    run.aloneP99Ms = percentile(aloneMs, 99);
    run.besideSilentP99Ms = percentile(besideMs, 99);
    return run;
}

BurstRun runBurst(const Settings& s, int commands) {
    Installation installation(1);
    DriverProcess driver(s.driver, installation.environment());
    awaitInitialised(driver, 1);
    BurstRun run;
    exchanges(driver, s.warmup, -100000, 0);
    const auto serial0 = Clock::now();
    exchanges(driver, s.commands, -200000, 0);
    run.serialPerS = s.commands / secondsSince(serial0);

    std::map<std::string, int> answers;
    std::string all;
    // The 0x02 after the last command is cut off again below, because send adds one itself.
    for (int i = 0; i < commands; ++i)
        all += getRtc("b" + std::to_string(i), 0) + '\x02';
    const auto t0 = Clock::now();
    // One write of the whole burst, as a host that sends without waiting.
    driver.send(all.substr(0, all.size() - 1));
    run.sent = commands;
    auto lastResponse = t0;
    const auto deadline = t0 + kBurstBound;
    long finals = 0;
    // Ends on the number of different ids answered, so a repeated answer cannot stand in for one
    // still due.
    while (finals < commands) {
        auto m = driver.nextText(deadline);
        if (!m)
            throw std::runtime_error("the burst was not answered in time: " + std::to_string(finals) + " of " +
                                     std::to_string(commands));
        auto a = finalAnswer(*m);
        if (!a || a->id.empty() || a->id[0] != 'b')
            continue;
        // A second answer to an id raises its count to 2, which leaves that command out of the
        // answered total.
        if (++answers[a->id] == 1)
            ++finals;
        if (a->response) {
            ++run.responses;
            lastResponse = Clock::now();
        }
    }
    for (const auto& [id, n] : answers)
        run.answered += n == 1 ? 1 : 0;
    // Measured to the last response, so refusals that come after it do not lower the rate. Without
    // any response lastResponse is still t0, and the rate is set to 0.
    const double seconds = std::chrono::duration<double>(lastResponse - t0).count();
    run.burstPerS = seconds > 0 ? run.responses / seconds : 0;
    std::cerr << "bench_driver: burst of " << commands << ": " << run.responses << " responses, "
              << (finals - run.responses) << " refused, " << run.burstPerS << " responses/s against "
              << run.serialPerS << " one at a time\n";
    return run;
}

double runLongLine(const Settings& s, std::size_t bytes) {
    Installation installation(1);
    DriverProcess driver(s.driver, installation.environment());
    awaitInitialised(driver, 1);
    // The carriage return follows separately, so the driver meets all these bytes before the line
    // ends.
    installation.tcu(0).sendGarbage(std::string(bytes, 'A'));
    installation.tcu(0).sendGarbage("\r");
    if (!installation.tcu(0).waitIdle(milliseconds(120000)))
        throw std::runtime_error("the simulator did not send the long line in time");
    // Once the channel answers again, the driver has read the whole line.
    exchangeThroughDriver(driver, 0, 0);
    // The peak covers the process's whole life, start-up included, so it can be read after the
    // line has been dealt with.
    const double peak = peakResidentMiB(driver.pid());
    std::cerr << "bench_driver: a line of " << bytes << " bytes: peak " << peak << " MiB\n";
    return peak;
}

// Works as a sliding window: each channel is first filled to depth, then each answer releases one
// more command on the channel it came from. With depth 4 and perChannel 10, 4 go out at first and
// the first 6 answers send the rest.
double keepBusy(DriverProcess& driver, int channels, int perChannel, int depth) {
    std::vector<int> sent(static_cast<std::size_t>(channels), 0);
    long answered = 0;
    const long total = static_cast<long>(channels) * perChannel;
    // The counter serves both as the number in the id and as the count of commands sent, so
    // channel 3 starts with c3_0.
    auto sendOne = [&](int ch) {
        driver.send(getRtc("c" + std::to_string(ch) + "_" + std::to_string(sent[static_cast<std::size_t>(ch)]++), ch));
    };
    const auto t0 = Clock::now();
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < depth && i < perChannel; ++i)
            sendOne(ch);
    while (answered < total) {
        auto m = driver.nextText(Clock::now() + kAnswerBound);
        if (!m)
            throw std::runtime_error("a busy channel stopped answering");
        auto a = finalAnswer(*m);
        // At least one character must follow the c, since the channel number is read from there.
        if (!a || a->id.size() < 2 || a->id[0] != 'c')
            continue;
        if (!a->response)
            throw std::runtime_error("getRTC failed under load: " + *m);
        ++answered;
        // For c12_7 the conversion starts at 12_7 and stops at the underscore, giving channel 12.
        const int ch = std::stoi(a->id.substr(1));
        if (sent[static_cast<std::size_t>(ch)] < perChannel)
            sendOne(ch);
    }
    return static_cast<double>(total) / secondsSince(t0);
}

// Each simulated TCU takes this long before each answer, about what a clock
// line takes on the wire at 115200 baud. One channel's rate is then bounded
// by the TCU, as with real ones, and the figure shows whether the channels
// run side by side rather than how fast one processor moves messages.
constexpr milliseconds kTcuAnswerTime{2};

// The single-channel part sits in a block of its own, so its driver and TCU are gone before the
// others start and do not compete with them.
ScalingRun runScaling(const Settings& s, int channels) {
    constexpr int kDepth = 4;
    ScalingRun run;
    {
        Installation installation(1);
        installation.tcu(0).setAnswerDelay(kTcuAnswerTime);
        DriverProcess driver(s.driver, installation.environment());
        awaitInitialised(driver, 1);
        // Ids start at 0 again in the next call. They cannot be confused, because this call
        // returns only when all its commands are answered.
        keepBusy(driver, 1, s.warmup, kDepth);
        run.onePerS = keepBusy(driver, 1, s.commands, kDepth);
    }
    Installation installation(channels);
    for (int i = 0; i < channels; ++i)
        installation.tcu(i).setAnswerDelay(kTcuAnswerTime);
    DriverProcess driver(s.driver, installation.environment());
    awaitInitialised(driver, channels);
    keepBusy(driver, channels, s.warmup, kDepth);
    run.allPerS = keepBusy(driver, channels, s.commands, kDepth);
    std::cerr << "bench_driver: " << channels << " busy channels: " << run.allPerS << " getRTC/s, one: "
              << run.onePerS << "/s\n";
    return run;
}

// Takes the memory held at that moment, not the peak, with no command sent beforehand.
double runInitialisedRss(const Settings& s, int tcus) {
    Installation installation(tcus);
    DriverProcess driver(s.driver, installation.environment());
    awaitInitialised(driver, tcus);
    return residentMiB(driver.pid());
}

}  // namespace bench
