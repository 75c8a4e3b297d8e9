#include "varnod/RestartBudget.h"

namespace varnod {

bool RestartBudget::take(Clock::time_point now) {
    while (!taken_.empty() && now - taken_.front() >= window_) taken_.pop_front();
    if (taken_.size() >= restarts_) return false;
    taken_.push_back(now);
    return true;
}

}  // namespace varnod
