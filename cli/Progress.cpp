#include "cli/Progress.h"

#include <unistd.h>

namespace cli {

Progress::Progress(Style style, Measure measure, std::string label, int offset, std::FILE* out)
    : style_(style), measure_(measure), label_(std::move(label)), offset_(offset), out_(out) {}

Progress::~Progress() {
    if (open_) std::fputc('\n', out_);
}

Progress::Style Progress::styleFor(bool quiet, std::FILE* out) {
    if (quiet) return Style::None;
    return ::isatty(::fileno(out)) ? Style::Bar : Style::Lines;
}

void Progress::update(int driverValue) {
    // A count's steps before the first item (the dialogue's opening) are
    // no items.
    if (measure_ == Measure::Count && driverValue <= offset_) return;
    int value = measure_ == Measure::Percent ? driverValue : driverValue - offset_;
    if (value < 0) value = 0;
    if (measure_ == Measure::Percent && value > 100) value = 100;
    if (value == last_) return;
    last_ = value;
    draw(value);
}

void Progress::done() {
    // A transfer that succeeded is whole, whatever its last step reported.
    if (measure_ == Measure::Percent) update(100);
    if (style_ == Style::Lines && measure_ == Measure::Count && last_ >= 0 && last_ % 50 != 0)
        std::fprintf(out_, "%s: %d\n", label_.c_str(), last_);
    if (open_) {
        std::fputc('\n', out_);
        open_ = false;
    }
    std::fflush(out_);
}

void Progress::draw(int value) {
    switch (style_) {
    case Style::None:
        return;
    case Style::Lines:
        // Every percent, or every 50 items, so that a log stays short.
        if (measure_ == Measure::Percent) std::fprintf(out_, "%s: %d%%\n", label_.c_str(), value);
        else if (value > 0 && value % 50 == 0) std::fprintf(out_, "%s: %d\n", label_.c_str(), value);
        break;
    case Style::Bar:
        if (measure_ == Measure::Percent) {
            constexpr int kWidth = 30;
            const int filled = value * kWidth / 100;
            std::fprintf(out_, "\r%s [%s%s] %3d%%", label_.c_str(), std::string(static_cast<std::size_t>(filled), '#').c_str(),
                         std::string(static_cast<std::size_t>(kWidth - filled), '-').c_str(), value);
        } else {
            std::fprintf(out_, "\r%s: %d", label_.c_str(), value);
        }
        open_ = true;
        break;
    }
    std::fflush(out_);
}

}  // namespace cli
