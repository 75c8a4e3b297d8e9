/*
 * Starts the driver as a separate process against simulated TCUs on paced lines, sends it JSON
 * commands and times the answers from the host's side. Transfers and the clock exchange are first
 * described as a Dialogue, which gives both the time limit and the byte counts that checkBytes
 * compares with the simulator's counters. Simulators get their mode and pace before the driver
 * starts, and a line must be idle before its counters are cleared or compared. A wrong transfer
 * throws and ends that run, while the soak counts wrong and lost answers and carries on.
 */
#include "bench/wire/WireBenchmarks.h"

#include <cmath>
#include <ctime>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "bench/driver/FloorClient.h"
#include "bench/driver/Installation.h"
#include "bench/driver/LoadBenchmarks.h"
#include "bench/driver/Percentiles.h"
#include "bench/upload/SceneryTable.h"
#include "bench/wire/WireModel.h"
#include "sim/Console.h"
#include "harness/SceneryJson.h"
#include "json/jsonx.h"

namespace bench {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous: a bound only ends a run that has gone wrong.
constexpr milliseconds kAnswerBound{60000};
constexpr milliseconds kIdleBound{10000};

double secondsOf(std::chrono::nanoseconds t) { return std::chrono::duration<double>(t).count(); }

// Has to run before a driver or a minimal client is started, so that its first bytes already meet
// the paced line. A framesPerSecond of 0 leaves the simulator's own frame setting untouched.
void pace(Installation& installation, const WireRunSettings& s, int framesPerSecond) {
    for (int i = 0; i < installation.size(); ++i) {
        installation.tcu(i).setWire(s.line);
        if (framesPerSecond > 0) installation.tcu(i).setFramesPerSecond(framesPerSecond);
    }
}

// Nothing is escaped, so name and id must not contain quotes or backslashes. For example getRTC,
// s0_0 and 0 give {"cmd":"getRTC","id":"s0_0","ch":0}.
std::string command(const std::string& name, const std::string& id, int channel) {
    return "{\"cmd\":\"" + name + "\",\"id\":\"" + id + "\",\"ch\":" + std::to_string(channel) + "}";
}

// The final answer to id (its response or exception), parsed.
jsonx::json awaitAnswer(DriverProcess& driver, const std::string& id, milliseconds bound) {
    // One deadline covers the whole wait, so a stream of other messages cannot keep extending it.
    const auto deadline = Clock::now() + bound;
    for (;;) {
        const auto m = driver.nextText(deadline);
        if (!m) throw std::runtime_error("no answer to " + id + " in time; the driver's standard error: " + driver.stderrText());
        const auto a = finalAnswer(*m);
        // Messages that are not final, or that answer another id, are dropped here. Callers must
        // therefore have only this one command whose answer they still need.
        if (a && a->id == id) return jsonx::json::parse(*m);
    }
}

bool failed(const jsonx::json& answer) { return answer.find("exception").kind() != jsonx::json::Undefined; }

// The model is only the limit of what was measured if its dialogue is the
// one that crossed the line: byte for byte, each way.
void checkBytes(const sim::Simulator& tcu, const Dialogue& d, const char* what) {
    // The counters run from the last clearLineBytes, so the caller clears them on an idle line and
    // waits for idle again before coming here. Bytes still on their way would look like a wrong
    // model.
    const sim::Simulator::LineBytes crossed = tcu.lineBytes();
    if (crossed.toTcu != d.bytes(Turn::Host) || crossed.toDriver != d.bytes(Turn::Tcu))
        throw std::runtime_error(std::string("the wire model's ") + what + " is not what crossed the line: " +
                                 std::to_string(crossed.toTcu) + " bytes to the TCU (model " +
                                 std::to_string(d.bytes(Turn::Host)) + "), " + std::to_string(crossed.toDriver) +
                                 " to the driver (model " + std::to_string(d.bytes(Turn::Tcu)) + ")");
}

void awaitIdle(sim::Simulator& tcu) {
    if (!tcu.waitIdle(kIdleBound)) throw std::runtime_error("the TCU did not finish sending");
}

// One TCU on a paced line, and a driver that has initialised it.
struct OneTcu {
    Installation installation{1};
    // Refers into installation, which must stay declared above it because members are initialised
    // in declaration order.
    sim::Simulator& tcu = installation.tcu(0);
    std::unique_ptr<DriverProcess> driver;

    OneTcu(const WireRunSettings& s, char mode, int framesPerSecond = 0) {
        tcu.setMode(mode);
        pace(installation, s, framesPerSecond);
        // Started only after mode and pace are set, so initialisation already runs under the
        // conditions to be measured.
        driver = std::make_unique<DriverProcess>(s.driver.driver, installation.environment());
        awaitInitialised(*driver, 1);
        // Lets the tail of the initialisation finish, or it would be counted with the first
        // measured dialogue.
        awaitIdle(tcu);
    }
    // The body runs while all members still exist, so the driver can quit with its simulator in
    // place. A late quit is only noted, since an exception leaving a destructor would terminate
    // the program.
    ~OneTcu() {
        if (!driver->quit(kIdleBound)) std::cerr << "bench_wire: the driver did not quit in time\n";
    }
};

}  // namespace

namespace {

// The minimal client's uploads of the same tables to a TCU in mode R.
std::vector<double> floorUploads(const WireRunSettings& s, int entries, int runs) {
    Installation installation(1);
    sim::Simulator& tcu = installation.tcu(0);
    tcu.setMode('R');
    pace(installation, s, 0);
    FloorClient floor(tcu.portName());
    std::vector<double> seconds;
    for (int r = 0; r < runs; ++r) {
        // runUploadOnWire builds its tables from the same entries and r, so element r of the
        // result belongs to the very table the driver uploads in its run r.
        const auto table = sceneryTable(entries, r);
        // The lines are formatted before the clock starts, which leaves only the client's dialogue
        // in the timed span.
        std::vector<std::string> lines;
        for (const sim::SceneryEntry& e : table) lines.push_back(sim::sceneryLine(e));
        // Drops what the previous run received, so that the wait for ">" below is about this
        // upload.
        tcu.clearReceived();
        const auto t0 = Clock::now();
        floor.uploadScenery(lines, kAnswerBound);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        // Checked after the clock is read, so the waiting adds nothing to the time. The table is
        // compared only once ">" is in and the line is idle, because the client may return before
        // the TCU has everything.
        if (!tcu.waitReceived(">", kIdleBound) || !tcu.waitIdle(kIdleBound) || tcu.scenery() != table)
            throw std::runtime_error("the minimal client's upload did not reach the TCU whole");
    }
    return seconds;
}

}  // namespace

std::vector<TransferRun> runUploadOnWire(const WireRunSettings& s, int entries, bool rm, int runs) {
    // The minimal client is finished and its installation gone before the driver's is built, so
    // the two do not disturb each other's times. In mode D the vector stays empty.
    const std::vector<double> floor = rm ? floorUploads(s, entries, runs) : std::vector<double>();
    OneTcu one(s, rm ? 'R' : 'D');
    // The model depends on the number of entries and the mode, not on their contents, so one
    // dialogue and one limit serve all runs. That needs each entry's line to have the model's
    // length, which checkBytes confirms through the total.
    const Dialogue dialogue = dialogues::sceneryUpload(static_cast<std::size_t>(entries), rm);
    const double limit = secondsOf(wireTime(dialogue, s.line));
    std::vector<TransferRun> results;
    for (int r = 0; r < runs; ++r) {
        const auto table = sceneryTable(entries, r);
        const std::string id = "up" + std::to_string(r);
        // The line is idle here, after OneTcu's constructor or the awaitIdle of the previous
        // round, so the counters start with this upload's first byte.
        one.tcu.clearLineBytes();
        one.tcu.clearReceived();
        const auto t0 = Clock::now();
        one.driver->send(sceneryUploadCommand(table, id));
        // The bound grows with the transfer: twice the limit, in milliseconds, on top of the fixed
        // minute. A limit of 200 s gives 400000 + 60000 ms, or 460 s.
        const jsonx::json answer = awaitAnswer(*one.driver, id, kAnswerBound + milliseconds(std::llround(limit * 2000)));
        const double measured = std::chrono::duration<double>(Clock::now() - t0).count();
        // The result is compared as JSON text, and only a plain 0 is accepted.
        if (failed(answer) || answer.find("result").dump() != "0")
            throw std::runtime_error("the upload answered " + answer.dump());
        // In mode R the job ends as ">" goes out, so the answer can be here before the TCU has
        // read it. Waiting for ">" and then for idle makes the stored table and the byte counts
        // final before they are checked.
        if (!one.tcu.waitReceived(">", kIdleBound)) throw std::runtime_error("the TCU never got the closing \">\"");
        awaitIdle(one.tcu);
        if (one.tcu.scenery() != table) throw std::runtime_error("the TCU does not hold the table uploaded");
        checkBytes(one.tcu, dialogue, "upload");
        // Guarded by rm because floor has no elements in mode D; the 0 then means that no
        // reference was taken.
        const double floorS = rm ? floor[static_cast<std::size_t>(r)] : 0;
        std::cerr << "bench_wire: upload of " << entries << " in mode " << (rm ? 'R' : 'D') << ": " << measured
                  << " s, the line's limit " << limit << " s";
        if (rm) std::cerr << ", the minimal client " << floorS << " s";
        std::cerr << "\n";
        results.push_back({measured, limit, floorS});
    }
    return results;
}

std::vector<TransferRun> runDownloadOnWire(const WireRunSettings& s, int entries, int runs) {
    OneTcu one(s, 'R');
    const Dialogue dialogue = dialogues::sceneryDownload(static_cast<std::size_t>(entries));
    const double limit = secondsOf(wireTime(dialogue, s.line));
    std::vector<TransferRun> results;
    for (int r = 0; r < runs; ++r) {
        const auto table = sceneryTable(entries, r);
        // Loaded before the counters are cleared and the clock starts, so that preparing the
        // simulator is outside both.
        one.tcu.setScenery(table);
        one.tcu.clearLineBytes();
        const std::string id = "down" + std::to_string(r);
        const auto t0 = Clock::now();
        one.driver->send(command("SceneryDownload", id, 0));
        const jsonx::json answer = awaitAnswer(*one.driver, id, kAnswerBound + milliseconds(std::llround(limit * 2000)));
        const double measured = std::chrono::duration<double>(Clock::now() - t0).count();
        // Both tables are compared as dumped JSON, so order and number format must match as well
        // as the values. The message is cut to 200 characters because a table can be very long.
        if (failed(answer) || answer.find("result").dump() != harness::sceneryJson(table).dump())
            throw std::runtime_error("the download did not give the TCU's table: " + answer.dump().substr(0, 200));
        // The model also counts the "#receive" that follows the table, and this may still be
        // crossing when the answer arrives.
        awaitIdle(one.tcu);
        checkBytes(one.tcu, dialogue, "download");
        std::cerr << "bench_wire: download of " << entries << ": " << measured << " s, the line's limit " << limit
                  << " s\n";
        results.push_back({measured, limit, 0});
    }
    return results;
}

// Measures the minimal client first, in a scope of its own, so its installation is gone before the
// driver's starts. The driver's first exchange is checked byte for byte against the model, then
// come the rest of the warm-up and the timed exchanges.
ExchangeOnWire runExchangeOnWire(const WireRunSettings& s) {
    ExchangeOnWire run;
    const Dialogue dialogue = dialogues::getRtc();
    {
        // The least a host can do on the same line, for reference.
        Installation installation(1);
        pace(installation, s, 0);
        FloorClient floor(installation.tcu(0).portName());
        std::vector<double> samples;
        // These exchanges are left untimed so that start-up effects stay out of the percentiles.
        for (int i = 0; i < s.driver.warmup; ++i) floor.readClock(kAnswerBound);
        for (int i = 0; i < s.driver.commands; ++i) {
            const auto t0 = Clock::now();
            floor.readClock(kAnswerBound);
            samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        run.floorP99Ms = percentile(samples, 99);
        std::cerr << "bench_wire: the minimal client's getRTC p50 " << percentile(samples, 50) << " ms\n";
    }
    OneTcu one(s, 'D');
    // Only the one exchange that follows is checked against the model, which keeps the idle wait
    // and the check out of the timed loop.
    one.tcu.clearLineBytes();
    exchangeThroughDriver(*one.driver, -1, 0);
    awaitIdle(one.tcu);
    checkBytes(one.tcu, dialogue, "getRTC");
    // Starts at 1 because the checked exchange was already the first of the warm-up. Its numbers
    // are negative, so they stay apart from the timed ones: a warm-up of 3 uses -1, -2 and -3, and
    // timing begins at 0.
    for (int i = 1; i < s.driver.warmup; ++i) exchangeThroughDriver(*one.driver, -1 - i, 0);
    std::vector<double> samples;
    for (int i = 0; i < s.driver.commands; ++i) samples.push_back(exchangeThroughDriver(*one.driver, i, 0));
    run.p99Ms = percentile(samples, 99);
    run.limitMs = secondsOf(wireTime(dialogue, s.line)) * 1000;
    std::cerr << "bench_wire: getRTC p50 " << percentile(samples, 50) << " ms, p99 " << run.p99Ms
              << " ms, the minimal client's p99 " << run.floorP99Ms << " ms, the line's limit " << run.limitMs
              << " ms\n";
    return run;
}

ScalingRun runScalingOnWire(const WireRunSettings& s, int channels) {
    // The single channel and the many are driven with the same depth, warm-up and command
    // settings, so the two rates differ by the number of channels alone.
    constexpr int kDepth = 4;
    ScalingRun run;
    {
        // The scope makes this driver quit before the larger installation is built, so the single
        // channel's rate and the others' are taken one after the other.
        OneTcu one(s, 'D', s.framesPerSecond);
        keepBusy(*one.driver, 1, s.driver.warmup, kDepth);
        run.onePerS = keepBusy(*one.driver, 1, s.driver.commands, kDepth);
    }
    Installation installation(channels);
    pace(installation, s, s.framesPerSecond);
    // Declared after installation and so destroyed before it, also when an exception leaves the
    // function.
    DriverProcess driver(s.driver.driver, installation.environment());
    awaitInitialised(driver, channels);
    keepBusy(driver, channels, s.driver.warmup, kDepth);
    run.allPerS = keepBusy(driver, channels, s.driver.commands, kDepth);
    std::cerr << "bench_wire: " << channels << " busy paced channels with " << s.framesPerSecond
              << " frames/s each: " << run.allPerS << " getRTC/s, one: " << run.onePerS << "/s\n";
    if (!driver.quit(kIdleBound)) std::cerr << "bench_wire: the driver did not quit in time\n";
    return run;
}

namespace {

// One command of the soak and what its answer must be.
struct Pending {
    int channel = 0;
    std::string expected;   // the result's JSON text; empty: a clock, checked against this PC's
};

// The TCU's clock, read as the local time it keeps, against this PC's.
bool clockPlausible(const jsonx::json& result) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Only the time of day is compared, as seconds since midnight; the date in the answer is not
    // looked at.
    const long tcu = result.find("hour").toInt() * 3600 + result.find("min").toInt() * 60 + result.find("sec").toInt();
    const long pc = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    const long apart = std::labs(tcu - pc) % 86400;
    // Takes the shorter way round the day, so midnight does no harm: 23:59:58 against 00:00:03 is
    // 86398 - 3 = 86395 apart, and 86400 - 86395 = 5 s passes.
    return std::min(apart, 86400 - apart) <= 10;
}

}  // namespace

SoakRun runSoakOnWire(const WireRunSettings& s, int tcus, std::chrono::seconds duration) {
    Installation installation(tcus);
    // Even indices get mode R and odd ones D, so four TCUs give two of each.
    for (int i = 0; i < tcus; ++i) installation.tcu(i).setMode(i % 2 ? 'D' : 'R');
    pace(installation, s, s.framesPerSecond);
    DriverProcess driver(s.driver.driver, installation.environment());
    awaitInitialised(driver, tcus);

    SoakRun run;
    // Commands sent and not yet answered, by id. An id moves from here to answered when its answer
    // comes, which lets take tell a second answer from one to an unknown id.
    std::map<std::string, Pending> pending;
    std::set<std::string> answered;
    std::vector<int> turn(static_cast<std::size_t>(tcus), 0);
    int reported = 0;
    auto report = [&](const std::string& what) {
        // Prints the first ten problems only, each cut to 300 characters. The counts in run are
        // kept elsewhere and stay complete.
        if (reported++ < 10) std::cerr << "bench_wire: soak: " << what.substr(0, 300) << "\n";
    };
    // The next command of the channel's round, with the answer it must get.
    auto sendNext = [&](int ch) {
        sim::Simulator& tcu = installation.onChannel(ch);
        // The turn number makes the id unique within the soak and also picks the command: channel
        // 2's turn 7 is s2_7, and 7 % 6 = 1 asks for getIP.
        const int k = turn[static_cast<std::size_t>(ch)]++;
        const std::string id = "s" + std::to_string(ch) + "_" + std::to_string(k);
        Pending p{ch, {}};
        switch (k % 6) {
        case 0: driver.send(command("getRTC", id, ch)); break;
        case 1: {
            const auto a = tcu.address();
            p.expected = "[" + std::to_string(a[0]) + "," + std::to_string(a[1]) + "]";
            driver.send(command("getIP", id, ch));
            break;
        }
        case 2: {
            const auto m = tcu.radioAddress();
            p.expected = "[" + std::to_string(m[0]) + "," + std::to_string(m[1]) + "," + std::to_string(m[2]) + "," +
                         std::to_string(m[3]) + "]";
            driver.send(command("getMAC", id, ch));
            break;
        }
        case 3:
            p.expected = tcu.mode() == 'R' ? "true" : "false";
            driver.send(command("getMode", id, ch));
            break;
        case 4:
            // Read from the simulator as the command goes out, which holds because the channel has
            // nothing else under way. The last upload lies five turns back (turn 5 for the
            // download of turn 10), with four answered reads in between.
            p.expected = harness::sceneryJson(tcu.scenery()).dump();
            driver.send(command("SceneryDownload", id, ch));
            break;
        default:
            p.expected = "0";
            // The turn number goes into the table, as the run number does in the timed uploads.
            driver.send(sceneryUploadCommand(sceneryTable(4, k), id, ch));
            break;
        }
        // Storing this after the send is in time, because answers are read only by the loops
        // below, on this same thread.
        pending[id] = p;
        ++run.commands;
    };
    // Settles one message and returns the channel that is free again, or nothing if the message
    // settled no pending command.
    auto take = [&](const std::string& message) -> std::optional<int> {
        const auto a = finalAnswer(message);
        if (!a || a->id.empty() || a->id[0] != 's') return std::nullopt;
        const auto it = pending.find(a->id);
        if (it == pending.end()) {
            ++run.lost;
            report((answered.count(a->id) ? "a second answer: " : "an answer to no command: ") + message);
            return std::nullopt;
        }
        // Copied because the erase below invalidates the iterator, while the expected text and the
        // channel are still needed.
        const Pending p = it->second;
        pending.erase(it);
        answered.insert(a->id);
        const jsonx::json m = jsonx::json::parse(message);
        const jsonx::json result = m.find("result");
        // An exception is wrong whatever it carries, so result matters only for a response.
        const bool right = a->response && (p.expected.empty() ? clockPlausible(result) : result.dump() == p.expected);
        if (!right) {
            ++run.failed;
            report("wrong answer" + (p.expected.empty() ? std::string() : " (wanted " + p.expected.substr(0, 60) + ")") +
                   ": " + message);
        }
        // Returned after a wrong answer too, so one failure does not stop the channel's round.
        return p.channel;
    };

    const auto end = Clock::now() + duration;
    // One command starts each channel, and from then on only an answer triggers the next, so a
    // channel has at most one under way.
    for (int ch = 0; ch < tcus; ++ch) sendNext(ch);
    while (Clock::now() < end) {
        // The wait is capped at end, so a quiet driver cannot stretch the soak beyond its
        // duration.
        const auto m = driver.nextText(std::min(end, Clock::now() + seconds(1)));
        if (!m) continue;
        if (const auto ch = take(*m)) sendNext(*ch);
    }
    // What is still under way gets its answer, or counts as lost.
    const auto last = Clock::now() + kAnswerBound;
    while (!pending.empty()) {
        const auto m = driver.nextText(last);
        if (!m) break;
        // The returned channel is ignored on purpose: nothing new is sent, so pending can only
        // shrink.
        take(*m);
    }
    for (const auto& [id, p] : pending) report("never answered: " + id);
    // Added to what take has already counted, namely second answers and answers to unknown ids.
    run.lost += static_cast<long>(pending.size());
    std::cerr << "bench_wire: soak of " << duration.count() << " s on " << tcus << " paced TCUs with "
              << s.framesPerSecond << " frames/s each: " << run.commands << " commands, " << run.failed << " failed, "
              << run.lost << " lost\n";
    if (!driver.quit(kIdleBound)) std::cerr << "bench_wire: the driver did not quit in time\n";
    return run;
}

}  // namespace bench
