/*
 * Measures a driver process against simulated TCUs: exchange latency, start-up time, idle cost and
 * the memory peak after an oversized command. The run functions share one order: build an
 * Installation, start the driver with its environment, let awaitInitialised consume the start-up
 * messages, measure, then quit. Figures looked up by pid are read before quit, while the process
 * still exists. Messages are recognised by searching their raw text for compact JSON members, so a
 * space after a colon would make these searches miss.
 */
#include "bench/driver/Benchmarks.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>

#include <poll.h>

#include "bench/driver/FixedWaits.h"
#include "bench/driver/FloorClient.h"
#include "bench/driver/Installation.h"
#include "bench/driver/Percentiles.h"
#include "bench/driver/ProcStats.h"

namespace bench {
namespace {

using std::chrono::milliseconds;

// Generous bounds: they only end a run that has gone wrong.
constexpr milliseconds kStartupBound{30000};
constexpr milliseconds kAnswerBound{10000};

double msSince(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

// Leaves the message stream just after init_done, and the caller reads on from there. One deadline
// covers all start-up messages together; a new message does not extend it.
void awaitInitialised(DriverProcess& driver, int tcus) {
    auto deadline = Clock::now() + kStartupBound;
    int connected = 0;
    for (;;) {
        auto m = driver.nextText(deadline);
        if (!m) {
            throw std::runtime_error("the driver did not finish its start-up; its standard error: " +
                                     driver.stderrText());
        }
        if (m->find("\"event\":\"connect_indication\"") != std::string::npos) ++connected;
        if (m->find("\"event\":\"init_done\"") != std::string::npos) break;
    }
    // init_done alone does not prove that the channels came up: with 4 TCUs and 3 connect
    // indications before it, the run ends here instead of giving figures for a smaller set.
    if (connected != tcus) {
        throw std::runtime_error("only " + std::to_string(connected) + " of " + std::to_string(tcus) +
                                 " channels were initialised");
    }
}

// Ids must differ between calls on one driver, since a reply is matched by id alone: n = 7 gives
// "x7", and the closing quote in idMember keeps it from matching "x70".
double exchangeThroughDriver(DriverProcess& driver, int n, int channel) {
    const std::string id = "x" + std::to_string(n);
    const std::string idMember = "\"id\":\"" + id + "\"";
    const std::string command =
        "{\"cmd\":\"getRTC\",\"id\":\"" + id + "\",\"ch\":" + std::to_string(channel) + "}";
    auto t0 = Clock::now();
    driver.send(command);
    auto deadline = t0 + kAnswerBound;
    for (;;) {
        auto m = driver.nextText(deadline);
        if (!m) throw std::runtime_error("no response to getRTC " + id);
        if (m->find(idMember) == std::string::npos) continue;
        if (m->find("\"exception\":") != std::string::npos) throw std::runtime_error("getRTC failed: " + *m);
        // A message with a progress member is not the end even if it also has a result, so reading
        // goes on until one without it arrives.
        if (m->find("\"result\":") != std::string::npos && m->find("\"progress\":") == std::string::npos)
            return msSince(t0, Clock::now());
    }
}


ExchangeRun runExchange(const Settings& s) {
    Installation installation(1);
    ExchangeRun run;
    {
        // The enclosing block destroys this client before the driver starts on the same port. Both
        // get the same warm-up and number of samples, which keeps their percentiles comparable.
        FloorClient floor(installation.tcu(0).portName());
        std::vector<double> samples;
        for (int i = 0; i < s.warmup; ++i) floor.readClock(kAnswerBound);
        for (int i = 0; i < s.commands; ++i) {
            auto t0 = Clock::now();
            floor.readClock(kAnswerBound);
            samples.push_back(msSince(t0, Clock::now()));
        }
        run.floorP50Ms = percentile(samples, 50);
        run.floorP99Ms = percentile(samples, 99);
    }
    DriverProcess driver(s.driver, installation.environment());
    awaitInitialised(driver, 1);
    // For attaching a profiler to the exchanges alone.
    std::cerr << "bench_driver: exchanges through driver pid " << driver.pid() << "\n";
    std::vector<double> samples;
    // Warm-up ids run "x-1", "x-2" and so on, which cannot collide with the timed ones from "x0"
    // up.
    for (int i = 0; i < s.warmup; ++i) exchangeThroughDriver(driver, -1 - i);
    for (int i = 0; i < s.commands; ++i) samples.push_back(exchangeThroughDriver(driver, i));
    run.p50Ms = percentile(samples, 50);
    run.p99Ms = percentile(samples, 99);
    if (!driver.quit(kAnswerBound)) std::cerr << "bench_driver: the driver did not quit in time\n";
    return run;
}

// Time runs from startedAt() to the return of awaitInitialised. A total of 1500 ms with 1200 ms
// prescribed would give 300 ms.
double runStartup(const Settings& s, int tcus) {
    Installation installation(tcus);
    DriverProcess driver(s.driver, installation.environment());
    awaitInitialised(driver, tcus);
    double total = msSince(driver.startedAt(), Clock::now());
    double prescribed = static_cast<double>(prescribedStartupWait(tcus).count());
    std::cerr << "bench_driver: start-up with " << tcus << " TCU(s): " << total << " ms, of which "
              << prescribed << " ms prescribed waits\n";
    if (!driver.quit(kAnswerBound)) std::cerr << "bench_driver: the driver did not quit in time\n";
    return total - prescribed;
}

std::vector<IdleRun> runIdle(const Settings& s, int runs) {
    struct Watched {
        std::unique_ptr<Installation> installation;
        std::unique_ptr<DriverProcess> driver;
        double cpu0 = 0, liveCpu0 = 0;
        std::map<pid_t, long> wake0;
        IdleRun result;
    };
    std::vector<Watched> watched(static_cast<std::size_t>(runs));
    for (auto& w : watched) {
        w.installation = std::make_unique<Installation>(4);
        w.driver = std::make_unique<DriverProcess>(s.driver, w.installation->environment());
        awaitInitialised(*w.driver, 4);
    }
    // Baselines are taken only once all drivers are initialised, so the start-up of a later one
    // does not disturb the window of an earlier one.
    auto t0 = Clock::now();
    for (auto& w : watched) {
        w.cpu0 = cpuSeconds(w.driver->pid());
        w.liveCpu0 = liveThreadCpuSeconds(w.driver->pid());
        w.wake0 = wakeupsPerThread(w.driver->pid());
    }
    // The window is spent waiting on the drivers' output, so whatever they
    // write meanwhile is seen and counted.
    auto deadline = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.idleSeconds));
    for (;;) {
        auto now = Clock::now();
        if (now >= deadline) break;
        std::vector<pollfd> fds;
        for (auto& w : watched) fds.push_back({w.driver->outputFd(), POLLIN, 0});
        // The cast drops the fraction, so one is added: with 0.4 ms left poll gets 1, not 0, and
        // the loop does not spin until the deadline.
        auto left = std::chrono::duration_cast<milliseconds>(deadline - now).count() + 1;
        int r = ::poll(fds.data(), fds.size(), static_cast<int>(left));
        if (r < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            auto& w = watched[i];
            while (w.driver->nextText(Clock::now())) ++w.result.messages;
            if (fds[i].revents & POLLHUP) throw std::runtime_error("a driver ended during the idle window");
        }
    }
    std::vector<IdleRun> results;
    for (auto& w : watched) {
        pid_t pid = w.driver->pid();
        // Each driver gets its own window length, since those read later have run a little longer.
        // 0.03 CPU seconds over 30 s come out as 0.1 percent.
        double window = std::chrono::duration<double>(Clock::now() - t0).count();
        w.result.cpuPercent = (cpuSeconds(pid) - w.cpu0) / window * 100.0;
        w.result.liveThreadCpuPercent = (liveThreadCpuSeconds(pid) - w.liveCpu0) / window * 100.0;
        w.result.rssMiB = residentMiB(pid);
        for (const auto& [tid, count] : wakeupsPerThread(pid)) {
            auto before = w.wake0.find(tid);
            // A thread missing from the baseline is taken as started during the window, so its
            // whole count is used. A rise of 300 over 30 s makes a rate of 10.
            long woke = count - (before == w.wake0.end() ? 0 : before->second);
            double rate = static_cast<double>(woke) / window;
            if (rate > w.result.maxWakeupsPerS) {
                w.result.maxWakeupsPerS = rate;
                w.result.wakefulThread = threadName(pid, tid);
            }
        }
        results.push_back(w.result);
    }
    for (auto& w : watched) {
        if (!w.driver->quit(kAnswerBound)) std::cerr << "bench_driver: a driver did not quit in time\n";
    }
    return results;
}

double runLongCommand(const Settings& s) {
    Installation installation(1);
    DriverProcess driver(s.driver, installation.environment());
    awaitInitialised(driver, 1);
    // Written in pieces, as a host would stream it; the bench never holds
    // the whole command either.
    const std::string piece(1u << 20, 'x');
    driver.sendRaw("{\"cmd\":\"getRTC\",\"id\":\"long\",\"pad\":\"");
    // Only whole pieces are sent, so the size is rounded up to the next MiB: 100 MiB takes 100
    // writes, 1.5 MiB would take 2.
    for (std::size_t sent = 0; sent < s.longCommandBytes; sent += piece.size()) driver.sendRaw(piece);
    driver.sendRaw("\"}\x02");
    // The command after it is answered, and the long one was refused once.
    driver.send("{\"cmd\":\"getRTC\",\"id\":\"after\",\"ch\":0}");
    int refusals = 0;
    // Set after the writes, so the time to push the long command through does not count against
    // the answer.
    const auto deadline = Clock::now() + kAnswerBound;
    for (;;) {
        auto m = driver.nextText(deadline);
        if (!m) throw std::runtime_error("no answer to the getRTC after the long command");
        if (m->size() > 4096) throw std::runtime_error("a message of " + std::to_string(m->size()) + " bytes");
        if (m->find("STDIN read exception") != std::string::npos) ++refusals;
        if (m->find("\"id\":\"after\"") != std::string::npos && m->find("\"result\":") != std::string::npos &&
            m->find("\"progress\":") == std::string::npos)
            break;
    }
    // Messages are counted only up to the answer to "after", so the refusal has to arrive before
    // that answer.
    if (refusals != 1) throw std::runtime_error(std::to_string(refusals) + " reader errors for one long command");
    // This is a high-water mark, so reading it after the answer still shows memory that has been
    // released meanwhile.
    const double peak = peakResidentMiB(driver.pid());
    std::cerr << "bench_driver: " << (s.longCommandBytes >> 20) << " MiB command: driver peak " << peak
              << " MiB, now " << residentMiB(driver.pid()) << " MiB\n";
    if (!driver.quit(kAnswerBound)) std::cerr << "bench_driver: the driver did not quit in time\n";
    return peak;
}

}  // namespace bench
