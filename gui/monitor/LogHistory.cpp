/*
 * Both append and setLimit trim from the front; a limit below 1 becomes 1, so the newest line
 * stays.
 */
#include "gui/monitor/LogHistory.h"

namespace gui {

void LogHistory::append(LogEntry entry) {
    entries_.push_back(std::move(entry));
    while (static_cast<int>(entries_.size()) > limit_) entries_.pop_front();
}

void LogHistory::setLimit(int limit) {
    limit_ = limit < 1 ? 1 : limit;
    while (static_cast<int>(entries_.size()) > limit_) entries_.pop_front();
}

}  // namespace gui
