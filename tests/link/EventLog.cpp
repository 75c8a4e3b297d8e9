/*
 * Keeps a copy of each posted event in one vector guarded by a mutex, in order of arrival. The
 * sink appends under the lock and wakes the waiters; the waits and queries scan the same vector
 * under the same lock. Nothing here removes an event, so a position taken from size() stays valid
 * as a starting point for waitFor. The sink holds a plain pointer to the log, so the log must
 * outlive whatever calls it.
 */
#include "tests/link/EventLog.h"

#include "link/TCU_Thread.h"

namespace linktest {

tcu::EventSink EventLog::sink() {
    return [this](tcu::Event event) {
        Posted posted;
        posted.kind = event.kind;
        // An event without a channel gets -100, because -1 is a number a channel can have.
        posted.channel = event.channel != nullptr ? event.channel->number() : -100;
        posted.payload = event.payload;
        posted.secondary = event.secondary;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(std::move(posted));
        }
        changed_.notify_all();
    };
}

std::optional<Posted> EventLog::waitFor(const std::function<bool(const Posted&)>& pred,
                                        std::chrono::milliseconds bound, std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t next = from;
    for (;;) {
        for (; next < events_.size(); ++next) {
            // The predicate runs with the mutex held, so it must not call back into this log.
            if (pred(events_[next]))
                return events_[next];
        }
        // A timeout ends the wait only if no unscanned event is left; one that arrived right at
        // the deadline is still tested.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && next == events_.size())
            return std::nullopt;
    }
}

std::optional<Posted> EventLog::waitForMonitor(const std::string& line, std::chrono::milliseconds bound) {
    return waitFor([&](const Posted& e) { return e.kind == 3 && e.monitor() == line; }, bound);
}

std::optional<Posted> EventLog::waitForException(const std::string& text, std::chrono::milliseconds bound) {
    return waitFor([&](const Posted& e) { return e.kind == 2 && e.exception() == text; }, bound);
}

std::vector<Posted> EventLog::all() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<std::string> EventLog::monitorLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> lines;
    for (const Posted& e : events_) {
        if (e.kind == 3)
            lines.push_back(e.monitor());
    }
    return lines;
}

std::size_t EventLog::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

std::size_t EventLog::count(const std::function<bool(const Posted&)>& pred) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const Posted& e : events_)
        n += pred(e) ? 1 : 0;
    return n;
}

}  // namespace linktest
