// Lines put together with common::ErrorLine reach standard error whole,
// whatever else writes there at the same time.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/ErrorLine.h"

namespace {

TEST(ErrorLine, LinesOfManyThreadsAreNeverCutIntoOneAnother) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const char mark = static_cast<char>('A' + t);
            for (int i = 0; i < kLines; ++i) {
                // Many pieces per line, as a message is put together.
                common::ErrorLine line;
                for (int k = 0; k < 40; ++k) line << mark << mark;
                line << std::endl;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string said = testing::internal::GetCapturedStderr();

    std::istringstream lines(said);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        ASSERT_EQ(line.size(), 80u) << "line " << count << ": " << line;
        EXPECT_EQ(line.find_first_not_of(line.front()), std::string::npos) << "line " << count << ": " << line;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(ErrorLine, WritesWhatWasPutAsItWasPut) {
    testing::internal::CaptureStderr();
    common::ErrorLine() << "VarnoBridge: lost the broker (" << 42 << ")\n";
    common::ErrorLine();  // nothing put, nothing written
    common::ErrorLine() << "no line feed";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VarnoBridge: lost the broker (42)\nno line feed");
}

}  // namespace
