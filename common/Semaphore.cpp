/*
 * Counts releases under a mutex, so one made before anyone waits is not lost; each successful
 * acquire takes exactly one.
 */
#include "common/Semaphore.h"

namespace common {

void Semaphore::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    wake_.notify_one();
}

void Semaphore::acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool Semaphore::acquireUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count is checked again at the deadline, so a release that arrived in time still
    // succeeds; a time-out takes nothing.
    if (!wake_.wait_until(lock, deadline, [this] { return count_ > 0; }))
        return false;
    --count_;
    return true;
}

int Semaphore::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

void Semaphore::drain() {
    std::lock_guard<std::mutex> lock(mutex_);
    count_ = 0;
}

}  // namespace common
