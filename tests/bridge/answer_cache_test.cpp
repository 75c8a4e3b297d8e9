// The memory of recent answers: by TCU and id, bounded by count, age and bytes.
#include <gtest/gtest.h>

#include <string>

#include "bridge/AnswerCache.h"

namespace {

using bridge::AnswerCache;
using namespace std::chrono_literals;

// Everything in the loop is stored at t0, so only the count can push entries out: ten too many
// means id0 to id9 are gone and id10 is the oldest left.
TEST(AnswerCache, KeepsTheLastThousandIdsForTenMinutes) {
    AnswerCache cache;
    const auto t0 = AnswerCache::Clock::now();
    for (std::size_t i = 0; i < AnswerCache::kMaxEntries + 10; ++i)
        cache.store("t", "id" + std::to_string(i), i, "answer" + std::to_string(i), t0);
    EXPECT_EQ(cache.size(), AnswerCache::kMaxEntries);
    EXPECT_EQ(cache.find("t", "id9", t0), nullptr) << "the oldest went first";
    const AnswerCache::Entry* kept = cache.find("t", "id10", t0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->answer, "answer10");
    EXPECT_EQ(kept->payloadHash, 10u);
    EXPECT_EQ(cache.find("other-tcu", "id10", t0), nullptr);

    cache.store("t", "fresh", 1, "a", t0 + 9min);  // the thousand-and-first: id10 goes
    EXPECT_EQ(cache.find("t", "id10", t0 + 9min), nullptr);
    EXPECT_NE(cache.find("t", "id11", t0 + 9min + 59s), nullptr);
    EXPECT_EQ(cache.find("t", "id11", t0 + 10min), nullptr) << "ten minutes old";
    // The lookup at ten minutes is expected to drop all expired entries, not just the one asked
    // for; fresh is one minute old and stays.
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(cache.find("t", "fresh", t0 + 10min), nullptr);
}

TEST(AnswerCache, LargeAnswersAreBoundedByBytes) {
    AnswerCache cache;
    const auto t0 = AnswerCache::Clock::now();
    // A third is rounded down, so three answers would fit by their text alone. The test expects
    // two, big3 and big4, so an entry must count for more than its answer's length.
    const std::string big(AnswerCache::kMaxBytes / 3, 'x');
    for (int i = 0; i < 5; ++i) cache.store("t", "big" + std::to_string(i), 0, big, t0);
    EXPECT_LE(cache.bytes(), AnswerCache::kMaxBytes);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_NE(cache.find("t", "big4", t0), nullptr);
    EXPECT_EQ(cache.find("t", "big2", t0), nullptr);
    // One answer larger than all of it is not kept at all.
    cache.store("t", "huge", 0, std::string(AnswerCache::kMaxBytes + 1, 'y'), t0);
    EXPECT_EQ(cache.find("t", "huge", t0), nullptr);
    // Refusing the huge answer must not cost the entries already held.
    EXPECT_NE(cache.find("t", "big4", t0), nullptr);
}

}  // namespace
