// The progress display: a bar redrawn in place, plain lines for logs,
// counts of downloaded items, nothing when quiet.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/Progress.h"

namespace {

using cli::Progress;

// What a display wrote into a temporary file.
template <class Use>
std::string written(Progress::Style style, Progress::Measure measure, int offset, Use use) {
    std::FILE* file = std::tmpfile();
    {
        Progress p(style, measure, "job", offset, file);
        use(p);
    }
    std::rewind(file);
    std::string text;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
    std::fclose(file);
    return text;
}

TEST(Progress, BarIsRedrawnInPlaceAndEndsWholeOnSuccess) {
    const std::string text = written(Progress::Style::Bar, Progress::Measure::Percent, 0, [](Progress& p) {
        p.update(1);
        p.update(50);
        p.update(50);
        p.done();
    });
    EXPECT_EQ(text, "\rjob [------------------------------]   1%"
                    "\rjob [###############---------------]  50%"
                    "\rjob [##############################] 100%\n");
}

TEST(Progress, LinesOncePerValueAndCountsFromTheOffset) {
    EXPECT_EQ(written(Progress::Style::Lines, Progress::Measure::Percent, 0, [](Progress& p) {
                  p.update(20);
                  p.update(20);
                  p.update(98);
                  p.done();
              }),
              "job: 20%\njob: 98%\njob: 100%\n");
    // Downloads: the opening steps are no items; every 50th item and the last.
    EXPECT_EQ(written(Progress::Style::Lines, Progress::Measure::Count, 12, [](Progress& p) {
                  for (int v : {1, 12}) p.update(v);
                  for (int v = 13; v <= 12 + 120; ++v) p.update(v);
                  p.done();
              }),
              "job: 50\njob: 100\njob: 120\n");
}

TEST(Progress, QuietAndFailedShowNothingMore) {
    EXPECT_EQ(written(Progress::Style::None, Progress::Measure::Percent, 0, [](Progress& p) {
                  p.update(40);
                  p.done();
              }),
              "");
    // A failed transfer ends the bar's line where it stopped.
    EXPECT_EQ(written(Progress::Style::Bar, Progress::Measure::Count, 12, [](Progress& p) { p.update(15); }), "\rjob: 3\n");
}

}  // namespace
