// The framing of the three kinds of writes, and that writers on several
// threads never interleave within a message.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CapturedOutput.h"
#include "driver/Output.h"

namespace {

// Checks the bytes that driver::Output puts on a stream, captured in memory of the test's own
// helper. A message gets a newline in front and a NUL behind, while start-up and unflushed writes
// get only the NUL. The second test shares one Output between four threads and uses that newline,
// a counter for each writer and a long padding to recognise torn, lost or reordered messages.
TEST(Output, FramesEachKindOfWrite) {
    jsonx::json value;
    // Set in the order b, a, while the expected texts have a first: the dump sorts the members.
    value.member("b") = 1;
    value.member("a") = "x";
    struct Case {
        const char* name;
        void (driver::Output::*write)(const jsonx::json&);
        std::string expected;
    };
    const Case cases[] = {
        {"message", &driver::Output::message, std::string("\n{\"a\":\"x\",\"b\":1}") + '\0'},
        {"start-up", &driver::Output::startup, std::string("{\"a\":\"x\",\"b\":1}") + '\0'},
        {"unflushed", &driver::Output::unflushed, std::string("{\"a\":\"x\",\"b\":1}") + '\0'},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that bytes() holds this one write and nothing of the
        // case before.
        drivertest::CapturedOutput captured;
        driver::Output output(captured.stream());
        (output.*c.write)(value);
        EXPECT_EQ(captured.bytes(), c.expected) << c.name;
    }
}

TEST(Output, MessagesOfConcurrentWritersStayWhole) {
    drivertest::CapturedOutput captured;
    driver::Output output(captured.stream());
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // The writer's number is copied because the loop goes on changing t; the output is taken
        // by reference because sharing it is the point.
        writers.emplace_back([&output, t] {
            for (int i = 0; i < kEach; ++i) {
                jsonx::json value;
                value.member("t") = t;
                value.member("i") = i;
                // Writer 0 pads with 'a', writer 3 with 'd', so a piece of another writer's
                // message inside the padding is visible.
                value.member("pad") = std::string(100, static_cast<char>('a' + t));
                // Alternating the two methods makes them compete with each other, not just with
                // themselves.
                if (i % 2 == 0)
                    output.message(value);
                else
                    output.startup(value);
            }
        });
    }
    // All writers must have finished before the capture is read, or the count of 4 * 200 = 800
    // would not be reached.
    for (std::thread& writer : writers)
        writer.join();
    const std::vector<std::string> raw = captured.rawMessages();
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(kThreads * kEach));
    std::vector<int> nextOf(kThreads, 0);
    for (const std::string& text : raw) {
        // Only message() puts the newline in front, so it is taken off when present; the last
        // check of the loop compares its presence with the parity of i.
        const jsonx::json value = jsonx::json::parse(text[0] == '\n' ? text.substr(1) : text);
        const int t = static_cast<int>(value.find("t").toInt());
        // The range is asserted because t is the index into nextOf below.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // Each writer's messages arrive whole and in its own order.
        EXPECT_EQ(value.find("i").toInt(), nextOf[t]++);
        EXPECT_EQ(value.find("pad").text(), std::string(100, static_cast<char>('a' + t)));
        EXPECT_EQ(text[0] == '\n', value.find("i").toInt() % 2 == 0);
    }
}

}  // namespace
