// The monitor log's memory: the newest lines up to a fixed count, oldest
// dropped first, so the log's memory stays flat however long VarnoPad runs.
#pragma once

#include <deque>

#include "gui/monitor/LogEntry.h"

namespace gui {

inline constexpr int kDefaultLogLines = 5000;

class LogHistory {
public:
    explicit LogHistory(int limit = kDefaultLogLines) : limit_(limit < 1 ? 1 : limit) {}

    void append(LogEntry entry);
    void clear() { entries_.clear(); }
    // A smaller limit drops the oldest lines at once.
    void setLimit(int limit);
    int limit() const { return limit_; }
    const std::deque<LogEntry>& entries() const { return entries_; }

private:
    int limit_;
    std::deque<LogEntry> entries_;
};

}  // namespace gui
