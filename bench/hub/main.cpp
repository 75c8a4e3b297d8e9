// varnod's figures, each the median of several runs, printed as "name value"
// lines:
//   hub_rtc_ms           wall time of `varno --hub SOCKET rtc get`, from its
//                        start to its exit, varnod's driver long initialised
//   hub_exchange_p99_ms  getRTC round trip through varnod, p99
//   hub_direct_p99_ms    the same straight to a driver of its own, measured
//                        in the same run, interleaved, on a TCU of its own
//   hub_overhead_p99_ms  the difference of the two
//   hub_exchange_p50_ms, hub_direct_p50_ms  the medians of the same
//   hub_rss_mb_100       varnod's resident memory with 100 clients connected,
//                        each having had its picture and one answer
//
// Usage: bench_hub [--runs N] [--exchanges M]   (default 3 runs of 500 exchanges)
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/driver/Installation.h"
#include "bench/driver/Percentiles.h"
#include "bench/driver/ProcStats.h"
#include "client/ChildProcess.h"
#include "harness/Broker.h"
#include "harness/DriverProcess.h"
#include "harness/HubClient.h"
#include "harness/TestChild.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;
using namespace std::chrono_literals;

// varnod on a socket of its own, serving one installation.
class Hub {
public:
    // Returns only once varnod has announced that it is serving, so a client may connect right
    // after construction. If it throws, ~Hub does not run, but child_ is already a complete member
    // and is destroyed.
    Hub(const std::string& socket, const std::map<std::string, std::string>& env) {
        client::ChildOptions options;
        options.program = VARNO_HUB_PATH;
        options.args = {"--socket", socket, "--driver", VARNO_DRIVER_PATH};
        options.env = env;
        options.in = options.out = client::ChildStream::Null;
        child_ = std::make_unique<client::ChildProcess>(harness::testChild(options));
        // It says on standard error when clients may connect.
        std::string err;
        const auto deadline = Clock::now() + 10s;
        // err grows from read to read, so the message is found even when it arrives in two pieces.
        // The deadline is fixed once, so output that keeps coming cannot prolong the wait.
        while (err.find("varnod: serving") == std::string::npos) {
            if (Clock::now() >= deadline) throw std::runtime_error("varnod did not start: " + err);
            if (child_->waitReadable(deadline).error && child_->readError(err) == client::ChildProcess::Read::Ended)
                throw std::runtime_error("varnod ended: " + err);
        }
    }
    // Asks varnod to end and gives it 20 s; an empty result from waitExit means that it has not
    // ended by then and is killed.
    ~Hub() {
        child_->signal(SIGTERM);
        std::string rest;
        if (!child_->waitExit(Clock::now() + 20s, nullptr, &rest)) child_->kill();
    }
    int pid() const { return child_->pid(); }

private:
    std::unique_ptr<client::ChildProcess> child_;
};

// Times one exchange from building the request to having the parsed answer. The id ties the answer
// to its request, h7 for n = 7, so callers pass a different n each time on one client. An answer
// whose result is not an object throws, so that a quick refusal is not counted as a fast exchange.
double roundTrip(harness::HubClient& hub, int n) {
    const std::string id = "h" + std::to_string(n);
    const auto start = Clock::now();
    hub.send(R"({"cmd":"getRTC","ch":0,"id":")" + id + "\"}");
    const jsonx::json answer = hub.waitForId(id, 30s);
    const double ms = Ms(Clock::now() - start).count();
    if (answer.find("result").kind() != jsonx::json::Object) throw std::runtime_error("getRTC through varnod: " + answer.dump());
    return ms;
}

// The same steps as through varnod, so that the two times differ by the path and not by the
// measuring; change both together.
double roundTrip(harness::DriverProcess& driver, int n) {
    const std::string id = "d" + std::to_string(n);
    const auto start = Clock::now();
    driver.send(R"({"cmd":"getRTC","ch":0,"id":")" + id + "\"}");
    const jsonx::json answer = driver.waitForId(id, 30s);
    const double ms = Ms(Clock::now() - start).count();
    if (answer.find("result").kind() != jsonx::json::Object) throw std::runtime_error("getRTC straight: " + answer.dump());
    return ms;
}

double varnoRtcGet(const std::string& socket) {
    client::ChildOptions options;
    options.program = VARNO_CLI_PATH;
    options.args = {"--hub", socket, "rtc", "get"};
    options.in = options.out = options.err = client::ChildStream::Null;
    const auto start = Clock::now();
    client::ChildProcess varno(harness::testChild(options));
    const std::optional<int> code = varno.waitExit(start + 60s);
    const double ms = Ms(Clock::now() - start).count();
    // An empty optional also compares unequal to 0, so running into the 60 s limit throws just
    // like a failing exit code.
    if (code != 0) throw std::runtime_error("varno --hub rtc get failed");
    return ms;
}

// Filled by position in oneRun. All fields are double, so a swapped order would compile and print
// figures under the wrong names.
struct Figures {
    double rtc, hubP99, directP99, hubP50, directP50, rss;
};

// The order of the locals matters, as they are destroyed in reverse: the clients first, then the
// driver, varnod, the directory of its socket and last the simulated installations. Each user thus
// goes before what it depends on.
Figures oneRun(int exchanges) {
    bench::Installation direct(1), shared(1);
    for (bench::Installation* i : {&direct, &shared}) {
        i->tcu(0).setMode('D');
        i->tcu(0).setClockOffset(0s);
    }
    harness::TempDir dir;
    const std::string socket = dir.file("varnod.sock");
    Hub hub(socket, shared.environment());
    harness::DriverProcess driver(VARNO_DRIVER_PATH, direct.environment());
    driver.waitForEvent("init_done", 30s);
    std::vector<std::unique_ptr<harness::HubClient>> clients;
    clients.push_back(std::make_unique<harness::HubClient>(socket));
    harness::HubClient& first = *clients.front();
    // Also makes sure that varnod's driver is initialised before the first exchange and before
    // varnoRtcGet is timed.
    first.waitForEvent("init_done", 30s);

    // Interleaved, so that a busy moment of the machine hits both.
    std::vector<double> viaHub, straight;
    // The numbers -1 to -20 keep the warm-up ids apart from the timed ones, which start at 0; the
    // times are thrown away.
    for (int i = 0; i < 20; ++i) {  // warm both paths
        roundTrip(first, -1 - i);
        roundTrip(driver, -1 - i);
    }
    for (int i = 0; i < exchanges; ++i) {
        viaHub.push_back(roundTrip(first, i));
        straight.push_back(roundTrip(driver, i));
    }
    std::vector<double> rtc;
    for (int i = 0; i < 5; ++i) rtc.push_back(varnoRtcGet(socket));

    while (clients.size() < 100) {
        clients.push_back(std::make_unique<harness::HubClient>(socket));
        clients.back()->waitForEvent("init_done", 30s);
    }
    // Numbers from 100000 to 100099 keep clear of the ids that the first client used with the
    // default 500 exchanges.
    for (std::size_t i = 0; i < clients.size(); ++i) roundTrip(*clients[i], 100000 + static_cast<int>(i));
    // Read while all 100 clients are still held in the vector, which keeps them until the return.
    const double rss = bench::residentMiB(hub.pid());
    return Figures{bench::median(rtc),       bench::percentile(viaHub, 99), bench::percentile(straight, 99),
                   bench::median(viaHub), bench::median(straight),       rss};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3, exchanges = 500;
    for (int i = 1; i < argc; ++i) {
        // An option without a value fails both tests and ends in the usage message. The lower
        // bounds also catch text that is no number, which atoi turns into 0.
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--exchanges") == 0 && i + 1 < argc) {
            exchanges = std::max(10, std::atoi(argv[++i]));
        } else {
            std::cerr << "usage: bench_hub [--runs N] [--exchanges M]\n";
            return 2;
        }
    }
    try {
        std::vector<double> rtc, hubP99, directP99, overhead, hubP50, directP50, rss;
        for (int r = 0; r < runs; ++r) {
            const Figures f = oneRun(exchanges);
            rtc.push_back(f.rtc);
            hubP99.push_back(f.hubP99);
            directP99.push_back(f.directP99);
            // Subtracted per run, where both sides were interleaved; the medians printed for the
            // two sides need not differ by the same amount.
            overhead.push_back(f.hubP99 - f.directP99);
            hubP50.push_back(f.hubP50);
            directP50.push_back(f.directP50);
            rss.push_back(f.rss);
        }
        // Nothing is printed before all runs are done, so a failure in the last one yields an
        // error and no figures.
        std::printf("hub_rtc_ms %.3f\n", bench::median(rtc));
        std::printf("hub_exchange_p99_ms %.3f\n", bench::median(hubP99));
        std::printf("hub_direct_p99_ms %.3f\n", bench::median(directP99));
        std::printf("hub_overhead_p99_ms %.3f\n", bench::median(overhead));
        std::printf("hub_exchange_p50_ms %.3f\n", bench::median(hubP50));
        std::printf("hub_direct_p50_ms %.3f\n", bench::median(directP50));
        std::printf("hub_rss_mb_100 %.2f\n", bench::median(rss));
    } catch (const std::exception& e) {
        std::cerr << "bench_hub: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
