// The standard-input reader: framing at 0x02 however the bytes are cut, the
// bound on a command's length, its error messages, recovery after a bad
// command, and the end of input.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "CapturedOutput.h"
#include "tests/common/TestPipe.h"
#include "driver/StdinReader.h"

namespace {

using namespace std::chrono_literals;

// What a framer gives for the chunks: each command, and each over-long
// text as "overlong:" and what was held of it.
std::vector<std::string> frame(const std::vector<std::string>& chunks,
                               std::size_t bound = protocol::CommandFramer::kMaxCommandBytes) {
    // One framer takes all the chunks, so a text begun in one chunk can be finished by a later
    // one. A text whose 0x02 has not come by the end is not in the result.
    protocol::CommandFramer framer(bound);
    std::vector<std::string> out;
    for (const std::string& chunk : chunks)
        framer.feed(
            chunk.data(), chunk.size(), [&](const std::string& text) { out.push_back(text); },
            [&](const std::string& held) { out.push_back("overlong:" + held); });
    return out;
}

TEST(Framer, CutsAtStxAndDropsControlBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    };
    // The case with a NUL gives its length, 12, because a string built from the bare literal would
    // end at the NUL. Its literal is split before the 1, which would otherwise be read as part of
    // the \x7f escape. An empty text between two 0x02 bytes is no command and is not reported.
    const Case cases[] = {
        {"one command", "{\"cmd\":\"quit\"}\x02", {"{\"cmd\":\"quit\"}"}},
        {"two in one write", "{\"a\":1}\x02{\"b\":2}\x02", {"{\"a\":1}", "{\"b\":2}"}},
        {"empty commands", std::string("\x02\x02", 2), {}},
        {"CR LF inside and around", "\r\n{\"a\":\r\n1}\r\n\x02\n", {"{\"a\":1}"}},
        {"NUL, DEL and other controls", std::string("{\"a\"\0:\x7f" "1\x01\x1f}\x02", 12), {"{\"a\":1}"}},
        {"high bytes kept", "{\"n\":\"\xC3\xA9\xFF\x80\"}\x02", {"{\"n\":\"\xC3\xA9\xFF\x80\"}"}},
        {"no STX yet", "{\"a\":1}", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame({c.bytes}), c.expected) << c.name;
}

TEST(Framer, GivesTheSameCommandsWhereverTheInputIsCut) {
    const std::string bytes = "{\"cmd\":\"a\"}\r\n\x02\x02{\"cmd\":\"b\",\"ch\":0}\x02\n";
    const std::vector<std::string> expected{"{\"cmd\":\"a\"}", "{\"cmd\":\"b\",\"ch\":0}"};
    // Runs up to and including the full size, so an empty first and an empty second chunk are
    // tried too.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
        EXPECT_EQ(frame({bytes.substr(0, cut), bytes.substr(cut)}), expected) << "cut at " << cut;
    std::vector<std::string> singles;
    for (char byte : bytes)
        singles.emplace_back(1, byte);
    EXPECT_EQ(frame(singles), expected) << "one byte at a time";
}

TEST(Framer, GivesUpATextLongerThanTheBoundOnceAndResynchronisesAtStx) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    };
    // Bound 4.
    const Case cases[] = {
        {"exactly the bound", "abcd\x02", {"abcd"}},
        {"one past the bound", "abcde\x02", {"overlong:abcd"}},
        {"the next command is read", "abcdefgh\x02xy\x02", {"overlong:abcd", "xy"}},
        {"reported before its STX comes", "abcdefghij", {"overlong:abcd"}},
        {"control bytes do not count", "a\r\nb\x01" "c\x7f" "d\x02", {"abcd"}},
        {"STX in the skipped part ends it", "abcde\x02\x02" "abcdefg\x02z\x02", {"overlong:abcd", "overlong:abcd", "z"}},
        {"an empty command after a skipped one", "abcdefg\x02\x02" "q\x02", {"overlong:abcd", "q"}},
    };
    // With bound 4, "abcde" holds a to d; the e is one too many, so "abcd" is reported at once and
    // the rest is skipped up to the next 0x02. Exactly four bytes still make a command. Skipping
    // ends with that 0x02, so a second over-long text is reported again.
    for (const Case& c : cases) {
        EXPECT_EQ(frame({c.bytes}, 4), c.expected) << c.name;
        // Fed byte by byte, the framer has to remember between calls that it is skipping, or one
        // long text would be reported several times.
        std::vector<std::string> singles;
        for (char byte : c.bytes)
            singles.emplace_back(1, byte);
        EXPECT_EQ(frame(singles, 4), c.expected) << c.name << ", one byte at a time";
    }
}

TEST(Framer, NeverHoldsMoreThanTheBound) {
    // The two bounds cross the limit differently. With 1000 the first chunk of 4096 already goes
    // past it, and that one chunk is the whole loop. The large bound, 1048576, is filled exactly
    // by 256 chunks and exceeded by the first byte of the next.
    for (std::size_t bound : {std::size_t(1000), protocol::CommandFramer::kMaxCommandBytes}) {
        protocol::CommandFramer framer(bound);
        std::size_t overlong = 0, commands = 0, most = 0;
        const std::string chunk(4096, 'x');
        for (std::size_t fed = 0; fed < 3 * bound; fed += chunk.size()) {
            framer.feed(
                chunk.data(), chunk.size(), [&](const std::string&) { ++commands; },
                [&](const std::string& held) {
                    ++overlong;
                    EXPECT_EQ(held.size(), bound);
                });
            // Sampled after each feed, so for the large bound it sees the framer when it is
            // exactly full.
            most = std::max(most, framer.heldBytes());
        }
        EXPECT_EQ(overlong, 1u) << bound;
        EXPECT_EQ(commands, 0u) << bound;
        EXPECT_LE(most, bound);
        EXPECT_EQ(framer.heldBytes(), 0u) << "what was held is given back once the text is given up";
        // The first 0x02 ends the skipped text without making a command of it, and "{}" is then
        // read normally. The counters afterwards show one command and still one report.
        framer.feed("\x02{}\x02", 4, [&](const std::string& text) { EXPECT_EQ(text, "{}"); ++commands; },
                    [&](const std::string&) { ++overlong; });
        EXPECT_EQ(commands, 1u) << bound;
        EXPECT_EQ(overlong, 1u) << bound;
    }
}

// A reader on a pipe; records what it accepts and whether the input ended.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_TRUE(testpipe::makePipe(fds));
        readEnd_ = fds[0];
        writeEnd_ = fds[1];
        reader_ = std::make_unique<driver::StdinReader>(
            readEnd_, output_,
            [this](jsonx::json command) {
                // The test commands steer this callback: "reject" throws a standard exception with
                // the given text, "odd" throws an int, which has no text to report. Both throw
                // before anything is recorded, so a refused command is never in accepted_.
                if (command.find("reject").kind() != jsonx::json::Undefined)
                    throw std::invalid_argument(command.find("reject").toText());
                if (command.find("odd").kind() != jsonx::json::Undefined)
                    throw 17;
                std::lock_guard<std::mutex> guard(mutex_);
                accepted_.push_back(command.dump());
                changed_.notify_all();
            },
            [this] {
                std::lock_guard<std::mutex> guard(mutex_);
                ended_ = true;
                changed_.notify_all();
            });
        reader_->start();
    }

    // The reader goes first, while the pipe, the output and the members its callbacks use still
    // exist. Closing the read end under a running reader would leave it reading a closed
    // descriptor.
    void TearDown() override {
        reader_.reset();
        closeInput();
        testpipe::closeFile(readEnd_);
    }

    void write(const std::string& bytes) {
        // A failed assertion returns from this helper only; the test that called it carries on and
        // is marked as failed.
        ASSERT_EQ(testpipe::writeTo(writeEnd_, bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
    }
    void closeInput() {
        if (writeEnd_ >= 0)
            testpipe::closeFile(writeEnd_);
        // Marks the end as closed, so that TearDown can call this again after a test has done so
        // without closing the descriptor twice.
        writeEnd_ = -1;
    }
    bool waitAccepted(std::size_t count) {
        std::unique_lock<std::mutex> guard(mutex_);
        // The condition is checked before waiting, so commands accepted earlier count as well.
        // After ten seconds without enough of them the result is false, and the test fails instead
        // of hanging.
        return changed_.wait_for(guard, 10s, [&] { return accepted_.size() >= count; });
    }
    bool waitEnded() {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, 10s, [&] { return ended_; });
    }
    std::vector<std::string> accepted() {
        std::lock_guard<std::mutex> guard(mutex_);
        // Returns a copy made under the lock, which the caller can look at while the reader goes
        // on accepting.
        return accepted_;
    }

    // Must stay declared before output_, whose initialiser takes this object's stream.
    drivertest::CapturedOutput captured_;
    driver::Output output_{captured_.stream()};
    int readEnd_ = -1;
    int writeEnd_ = -1;
    // The mutex and the records below are declared later and so destroyed earlier than this
    // pointer. That is why TearDown resets it by hand: no callback may run on a destroyed mutex.
    std::unique_ptr<driver::StdinReader> reader_;
    // Guards accepted_ and ended_, which the callbacks write while the test waits for them; each
    // write is followed by a notification of changed_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> accepted_;
    bool ended_ = false;
};

// Adds the NUL that closes a message on the stream. It has to be appended as a character, because
// one written at the end of a literal is lost when the literal is converted to a string.
std::string nulEnded(const std::string& text) {
    return text + '\0';
}

TEST_F(ReaderTest, ReportsAMalformedCommandExactly) {
    write("[1,2\x02");
    ASSERT_TRUE(captured_.waitForCount(1));
    // The raw bytes are compared to show the framing too: the error has no newline in front,
    // unlike what Output::message() writes. Column 4 is the length of "[1,2".
    EXPECT_EQ(captured_.bytes(),
              nulEnded("{\"exception\":\"STDIN read exceptionSTDIN parse error for string \\\"[1,2\\\", error: "
                       "Syntax error Premature EOF in line 1, column 4\"}"));
    EXPECT_TRUE(accepted().empty());
}

TEST_F(ReaderTest, ReportsRejectedCommandsWithTheirReason) {
    struct Case {
        const char* name;
        std::string command;
        std::string expected;
    };
    // The part after ", error: " comes from the exception's text, so the thrown int leaves it out.
    // The id is carried over when it is a non-empty text or a number, which becomes text; an
    // object or an empty id adds no member.
    const Case cases[] = {
        {"standard exception", R"({"reject":"Invalid channel 4294967296"})",
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"{\"reject\":\"Invalid channel 4294967296\"}\", error: Invalid channel 4294967296"})"},
        {"other exception", R"({"odd":1})",
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"{\"odd\":1}\""})"},
        // A refused command whose "id" can be read carries it; the text stays.
        {"with a text id", R"({"reject":"Invalid channel 7","id":"c7"})",
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"{\"reject\":\"Invalid channel 7\",\"id\":\"c7\"}\", error: Invalid channel 7","id":"c7"})"},
        {"with a number id", R"({"odd":1,"id":42})",
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"{\"odd\":1,\"id\":42}\"","id":"42"})"},
        {"an id that is no text", R"({"reject":"x","id":{"a":1}})",
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"{\"reject\":\"x\",\"id\":{\"a\":1}}\", error: x"})"},
        {"an empty id", R"({"reject":"x","id":""})",
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"{\"reject\":\"x\",\"id\":\"\"}\", error: x"})"},
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        write(c.command + "\x02");
        // Waiting for one more message before the next command is sent makes sure that back() is
        // the answer to this case.
        ASSERT_TRUE(captured_.waitForCount(++count)) << c.name;
        EXPECT_EQ(captured_.rawMessages().back(), c.expected) << c.name;
    }
}

TEST_F(ReaderTest, QuotesAtMostTheStartOfACommand) {
    const std::string longToken(2000, 'z');
    // 255 ASCII bytes and a two-byte character: the quote stops before the
    // character rather than cut it in half.
    const std::string split = "[" + std::string(254, 'a') + "\xC3\xA9" + std::string(100, 'b');
    struct Case {
        const char* name;
        std::string command;
        std::string expected;
    };
    // The quoted command and the quoted token are cut separately, each at 256 bytes at most. In
    // the last case the token lacks the "[", so 254 letters and the two-byte character are exactly
    // 256 and the character stays. The column counts the whole text: 1 + 254 + 2 + 100 = 357.
    const Case cases[] = {
        {"a short command whole", "[1,2",
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"[1,2\", error: Syntax error Premature EOF in line 1, column 4"})"},
        {"a long token quoted once, by its start",
         longToken,
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \")" + std::string(256, 'z') +
             R"(...\", error: Syntax error Unexpected token: \")" + std::string(256, 'z') +
             R"(...\" in line 1, column 2000"})"},
        {"no character cut in half", split,
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"[)" + std::string(254, 'a') +
             R"(...\", error: Syntax error Unexpected token: \")" + std::string(254, 'a') + "\xC3\xA9" +
             R"(...\" in line 1, column 357"})"},
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        write(c.command + "\x02");
        ASSERT_TRUE(captured_.waitForCount(++count)) << c.name;
        EXPECT_EQ(captured_.rawMessages().back(), c.expected) << c.name;
    }
}

TEST_F(ReaderTest, RejectsAnOverlongCommandOnceAndReadsTheNext) {
    // Written in pieces, with no 0x02 until well past the bound.
    const std::string start = "{\"cmd\":\"" + std::string(300, 'p');
    // The start is 308 bytes long, more than the 256 quoted, so the expected quote can be taken
    // from it alone.
    write(start);
    const std::string piece(64 * 1024, 'p');
    // Goes on to three times the bound, so a reader that began a new text after each full one
    // would report more than one error.
    for (std::size_t sent = start.size(); sent < 3 * protocol::CommandFramer::kMaxCommandBytes; sent += piece.size())
        write(piece);
    write("\"}\x02{\"cmd\":\"next\"}\x02");
    // Input is handled in order, so once "next" is accepted the error for the text before it has
    // been written and can be read without another wait.
    ASSERT_TRUE(waitAccepted(1));
    EXPECT_EQ(accepted(), std::vector<std::string>{"{\"cmd\":\"next\"}"});
    const std::vector<std::string> raw = captured_.rawMessages();
    ASSERT_EQ(raw.size(), 1u);
    const jsonx::json error = jsonx::json::parse(raw[0]);
    // The exception is the only member: no id is given for a text that was dropped unparsed.
    EXPECT_EQ(error.size(), 1u) << raw[0];
    EXPECT_EQ(error.find("exception").text(),
              "STDIN read exceptionSTDIN command longer than 1048576 bytes dropped: \"" + start.substr(0, 256) + "...\"");
}

TEST_F(ReaderTest, GoesOnAfterABadCommandInTheSameRead) {
    // One write, so both commands arrive in one read: the valid one must not
    // be lost with the bad one.
    write("{bad\x02{\"cmd\":\"a\"}\x02{\"reject\":\"no\"}\x02{\"cmd\":\"b\"}\x02");
    ASSERT_TRUE(waitAccepted(2));
    EXPECT_EQ(accepted(), (std::vector<std::string>{"{\"cmd\":\"a\"}", "{\"cmd\":\"b\"}"}));
    ASSERT_TRUE(captured_.waitForCount(2));
    // Two bad commands, two messages: the valid ones between them cause no output.
    EXPECT_EQ(captured_.rawMessages().size(), 2u);
}

TEST_F(ReaderTest, AssemblesACommandSentByteByByte) {
    const std::string command = "{\"cmd\":\"getRTC\",\"id\":\"7\"}\x02";
    for (char byte : command)
        write(std::string(1, byte));
    ASSERT_TRUE(waitAccepted(1));
    EXPECT_EQ(accepted().front(), "{\"cmd\":\"getRTC\",\"id\":\"7\"}");
}

TEST_F(ReaderTest, EndOfInputEndsTheReaderAfterWhatCameBefore) {
    write("{\"cmd\":\"a\"}\x02{\"cmd\":\"b\"}\x02");
    closeInput();
    ASSERT_TRUE(waitEnded());
    // Read only after the end was signalled, which shows that the end callback comes after the
    // commands already in the pipe.
    EXPECT_EQ(accepted().size(), 2u);
    // A normal end of input is no error and writes nothing.
    EXPECT_TRUE(captured_.bytes().empty());
}

TEST_F(ReaderTest, StopEndsAReaderThatWaitsForInput) {
    // The write end is still open and nothing was sent, so stop() has to wake a waiting reader by
    // itself. It also has to come before closeInput(): a reader still running would see the end of
    // input and set ended_.
    reader_->stop();
    // Stopped, not ended: the end-of-input callback is for a host that left.
    closeInput();
    std::unique_lock<std::mutex> guard(mutex_);
    EXPECT_FALSE(ended_);
}

}  // namespace
