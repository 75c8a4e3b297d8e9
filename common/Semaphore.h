// Counting semaphore: the main loop's wake-up and the link's wait for the
// TCU's acknowledgement byte both count releases that may come before the wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace common {

class Semaphore {
public:
    void release();
    void acquire();
    // Waits until the count is positive or the deadline passes; false on time-out.
    bool acquireUntil(std::chrono::steady_clock::time_point deadline);
    int count() const;
    // Forgets the releases counted so far (the link drops acknowledgements
    // that came before the "?" it is about to send).
    void drain();

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    int count_ = 0;
};

}  // namespace common
