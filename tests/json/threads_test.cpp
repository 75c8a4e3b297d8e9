// The reader thread and the main loop read and write values at the same
// time; the library keeps no mutable state shared between values.
#include "json/jsonx.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

using jsonx::json;

TEST(JsonThreads, IndependentValuesReadAndWriteConcurrently) {
    const std::vector<std::string> texts = {
        R"({"cmd":"getRTC","id":"7","ch":0})",
        R"({"a":[1,-2,3.5,"x\"y",null,true],"b":{"c":{}}})",
        "[1,2",  // fails
        "1e400",  // fails
        R"({"k" 1})",  // fails
    };
    std::vector<std::string> expected;
    for (const auto& t : texts) {
        try {
            expected.push_back(json::parse(t).dump());
        } catch (const std::exception& e) {
            expected.push_back(e.what());
        }
    }

    std::vector<std::vector<std::string>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < seen.size(); ++n) {
        threads.emplace_back([&texts, &out = seen[n]] {
            for (int round = 0; round < 50; ++round) {
                for (const auto& t : texts) {
                    std::istringstream in(t);
                    json v;
                    try {
                        v.read(in);
                        json copy = v;
                        copy.member("extra").asText() = jsonx::emptyText();
                        out.push_back(v.dump());
                    } catch (const std::exception& e) {
                        out.push_back(e.what());
                    }
                }
            }
        });
    }
    for (auto& t : threads) t.join();

    for (const auto& out : seen) {
        ASSERT_EQ(out.size(), 50 * texts.size());
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], expected[i % texts.size()]);
    }
}
