// How often varnod may start the driver again after it ended: at most a
// number of times within a sliding window, so that a driver that cannot
// run does not spin.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace varnod {

class RestartBudget {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kRestarts = 5;
    static constexpr std::chrono::seconds kWindow{60};

    explicit RestartBudget(std::size_t restarts = kRestarts, Clock::duration window = kWindow)
        : restarts_(restarts), window_(window) {}

    // True, and the restart counted, when one more restart at now stays
    // within the budget.
    bool take(Clock::time_point now);

private:
    std::size_t restarts_;
    Clock::duration window_;
    std::deque<Clock::time_point> taken_;
};

}  // namespace varnod
