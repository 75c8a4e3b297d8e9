/*
 * Measures two delays of the machine: a byte's round trip through a pseudo-terminal and the
 * lateness of a 1 ms wait. One thread echoes on the master side while another writes, reads and
 * then does the timed waits on its own. The samples are evaluated only after both threads have
 * been joined.
 */
#include "bench/wire/MachineCosts.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/driver/Percentiles.h"
#include "harness/DriverPort.h"
#include "sim/Pty.h"
#include "sim/Simulator.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kBound{2000};
// Must differ from the "x" sent in the rounds, or the echo would end at the first one.
constexpr char kStop = 'q';

// Divides by the sample count, so samples must not be empty; the check on rounds ensures that.
double mean(const std::vector<double>& samples) {
    return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

double microsSince(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

// The simulator's side: answers each byte with one byte until the stop byte
// comes (or nothing comes within the bound).
void echo(int master) {
    std::string why;
    sim::keepLineTime(why);
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(kBound.count())) <= 0) return;
        char buf[64];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) continue;
        // Only the last byte read is compared, which suffices because the stop byte is the last
        // one sent.
        if (buf[n - 1] == kStop) return;
        const char answer = 'A';
        if (::write(master, &answer, 1) != 1) return;
    }
}

}  // namespace

MachineCosts measureMachineCosts(int rounds) {
    if (rounds < 1) throw std::invalid_argument("machine costs: rounds must be positive");
    sim::Pty pty;
    std::vector<double> trips, late;
    std::exception_ptr failure;
    // Both ends on threads of their own, so that the priority they take
    // stays with them.
    std::thread tcu([&] { echo(pty.master()); });
    std::thread host([&] {
        try {
            std::string why;
            sim::keepLineTime(why);
            harness::DriverPort port(pty.slaveName());
            for (int i = 0; i < rounds; ++i) {
                const Clock::time_point sent = Clock::now();
                port.write("x");
                // Each echo is awaited before the next byte leaves, so a sample covers exactly one
                // trip.
                if (port.bytes(1, kBound).size() != 1) throw std::runtime_error("machine costs: no echo through the pty");
                trips.push_back(microsSince(sent));
            }
            // Lets the echo thread finish before the timed waits begin.
            port.write(std::string(1, kStop));
            // A timed wait as the simulator's serving thread makes it.
            for (int i = 0; i < rounds; ++i) {
                const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(1);
                // Taken from the deadline, so time spent since it was set shortens the wait. The
                // result is at most 1 ms and fits the nanosecond field.
                const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
                const timespec wait{0, static_cast<long>(left > 0 ? left : 0)};
                ::ppoll(nullptr, 0, &wait, nullptr);
                // Waking 1.06 ms after the round began gives about 60.
                late.push_back(microsSince(deadline));
            }
        } catch (...) {
            // An exception leaving a thread's function would terminate the program, so it is
            // carried over and rethrown after the joins.
            failure = std::current_exception();
        }
    });
    host.join();
    // If the host failed before sending the stop byte, the echo thread still returns once kBound
    // passes without input.
    tcu.join();
    if (failure) std::rethrow_exception(failure);
    return MachineCosts{mean(trips), percentile(trips, 99), mean(late)};
}

}  // namespace bench
