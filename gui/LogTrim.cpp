#include "gui/LogTrim.h"

#include <vector>

namespace gui {

namespace {

// Positions of one character, in order, with a cursor that only moves on:
// the start of the remaining text only ever grows.
class Positions {
public:
    Positions(const QString& text, QChar c) {
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i) == c) positions_.push_back(i);
    }
    // The first position at or after start, or -1.
    int firstFrom(int start) {
        while (next_ < positions_.size() && positions_[next_] < start) ++next_;
        return next_ < positions_.size() ? positions_[next_] : -1;
    }

private:
    std::vector<int> positions_;
    std::size_t next_ = 0;
};

}  // namespace

int logTrimCount(const QString& text) {
    const int length = text.size();
    if (length <= kLogLimit) return 0;
    Positions returns(text, QLatin1Char('\r'));
    Positions feeds(text, QLatin1Char('\n'));
    int start = 0;
    while (length - start > kLogLimit) {
        int found = returns.firstFrom(start);
        if (found < 0) found = feeds.firstFrom(start);
        const int relative = found < 0 ? -1 : found - start;
        if (relative >= kLogTrimStep) {
            start = found + 1;
        } else if (length - start <= kLogTrimStep) {
            break;
        } else {
            start += kLogTrimStep;
        }
    }
    return start;
}

}  // namespace gui
