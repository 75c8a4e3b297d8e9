/*
 * Times how soon one driver, kept running through all rounds, reports a TCU again after its port
 * was taken away and put back.
 */
#include "bench/driver/ReattachBenchmark.h"

#include <chrono>
#include <iostream>

#include "bench/driver/FixedWaits.h"
#include "sim/Site.h"

namespace bench {

namespace {

constexpr std::chrono::milliseconds kBound{20000};

}  // namespace

std::vector<double> runReattach(const Settings& s, int rounds) {
    sim::Site site;
    site.add();
    DriverProcess driver(s.driver, site.environment());
    awaitInitialised(driver, 1);
    std::vector<double> samples;
    for (int round = 0; round < rounds; ++round) {
        site.unplug(0);
        // Plugging in waits for this event, so each round starts from a driver that has noticed
        // the loss.
        driver.waitForEvent("disconnect_indication", kBound);
        site.plug(0);
        const auto back = Clock::now();
        driver.waitForEvent("connect_indication", kBound);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - back).count();
        // Reopening includes the prescribed pause: 130 ms measured gives 30.
        samples.push_back(ms - static_cast<double>(kOpenSettle.count()));
    }
    if (!driver.quit(kBound)) std::cerr << "bench_driver: the driver did not quit in time\n";
    return samples;
}

}  // namespace bench
