// The protocol helpers: framing of commands, cutting of the driver's output
// at NUL bytes, and the kind of each message.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/Protocol.h"
#include "protocol/Messages.h"

namespace {

TEST(Protocol, CommandIsCompactJsonThenStxLf) {
    // The members come out in alphabetical order, "ch" before "cmd", whatever order they were
    // parsed in, so the text can be compared exactly.
    EXPECT_EQ(client::frameCommand(jsonx::json::parse(R"({ "cmd" : "getRTC", "ch": 0 })")), "{\"ch\":0,\"cmd\":\"getRTC\"}\x02\n");
}

TEST(Protocol, MessagesAreCutAtNulWhateverTheReads) {
    // The NULs are added as characters, since a C string literal would end at the first one. The
    // stream holds two messages, an empty one, one of blanks only and an unfinished one; in the
    // default form the empty and blank ones are dropped.
    const std::string stream = std::string("{\"a\":1}") + '\0' + "\n{\"b\":2}" + '\0' + '\0' + "  \n" + '\0' + "\n{\"c\"";
    for (std::size_t chunk : {1u, 3u, 100u}) {
        client::MessageSplitter splitter;
        std::vector<std::string> got;
        for (std::size_t i = 0; i < stream.size(); i += chunk)
            splitter.feed(stream.data() + i, std::min(chunk, stream.size() - i), [&](const std::string& m) { got.push_back(m); });
        EXPECT_EQ(got, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"})) << chunk;
        // The unfinished rest counts its leading newline: trimming is applied to whole messages
        // only.
        EXPECT_EQ(splitter.pending(), 5u);
    }
}

TEST(Protocol, RawMessagesAreKeptAsWrittenEmptyOnesToo) {
    // Here the newline before and the blank after the second message are kept, and two NULs in a
    // row give an empty message.
    const std::string stream = std::string("{\"a\":1}") + '\0' + "\n{\"b\":2} " + '\0' + '\0' + "\n{\"c\"";
    for (std::size_t chunk : {1u, 4u, 100u}) {
        client::MessageSplitter splitter(client::MessageSplitter::Form::Raw);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < stream.size(); i += chunk)
            splitter.feed(stream.data() + i, std::min(chunk, stream.size() - i), [&](const std::string& m) { got.push_back(m); });
        EXPECT_EQ(got, (std::vector<std::string>{"{\"a\":1}", "\n{\"b\":2} ", ""})) << chunk;
        EXPECT_EQ(splitter.partial(), "\n{\"c\"");
    }
}

TEST(Protocol, AMessageOverTheCapIsReportedOnceAndSkippedToItsNul) {
    // Cut at every size, so that the cap is passed inside a feed, at its end
    // and at the NUL itself.
    const std::string longer(40, 'x');
    // As long as the cap of 16 set below, so this one must pass: only longer messages are refused.
    const std::string exact(16, 'y');
    const std::string stream = "{}" + std::string(1, '\0') + longer + '\0' + exact + '\0' + longer + longer + '\0' + "[1]" + '\0';
    for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
        client::MessageSplitter splitter(client::MessageSplitter::Form::Trimmed, 16);
        std::vector<std::string> got;
        int oversized = 0;
        for (std::size_t i = 0; i < stream.size(); i += chunk) {
            splitter.feed(
                stream.data() + i, std::min(chunk, stream.size() - i), [&](const std::string& m) { got.push_back(m); },
                [&] { ++oversized; });
            // What is held back stays within the cap even in the middle of an overlong message, so
            // a driver that never sends a NUL cannot make the buffer grow without end.
            EXPECT_LE(splitter.pending(), 16u);
        }
        EXPECT_EQ(got, (std::vector<std::string>{"{}", exact, "[1]"})) << chunk;
        // One report for the 40 characters and one for the 80, though the latter is five times the
        // cap. The "[1]" after them shows that cutting resumes right after the NUL.
        EXPECT_EQ(oversized, 2) << chunk;
        EXPECT_EQ(splitter.pending(), 0u);
    }
    EXPECT_EQ(client::MessageSplitter().cap(), client::kMaxDriverMessage);
}

TEST(Protocol, KindByTheFirstPresentMember) {
    using K = client::MessageKind;
    // Each case with two members expects the earlier kind. A null monitor counts as absent, so the
    // exception decides, and a message with none of the marking members is a response.
    const std::vector<std::pair<const char*, K>> cases{
        {R"({"progress":5,"monitor":"x"})", K::Progress}, {R"({"monitor":"x","exception":"y"})", K::Monitor},
        {R"({"monitor":null,"exception":"y"})", K::Exception}, {R"({"info":{"event":"init_done"}})", K::Info},
        {R"({"ch":0,"id":"7","result":1})", K::Response}};
    for (const auto& [text, kind] : cases) EXPECT_EQ(client::kindOf(jsonx::json::parse(text)), kind) << text;
    EXPECT_EQ(client::infoEvent(jsonx::json::parse(R"({"info":{"event":"init_done"}})")), "init_done");
    // Without an info member the event is an empty string, not an error.
    EXPECT_EQ(client::infoEvent(jsonx::json::parse(R"({"result":0})")), "");
}

TEST(Protocol, KindsFollowTheProtocolTablesOrder) {
    // The table names the member that marks each kind, in the order a host
    // tests them; any two marking members classify as the earlier one.
    using K = client::MessageKind;
    // Ties the table's names to the enum. A kind added to the table alone fails the size check
    // below.
    const std::map<std::string, K> byName{{"progress", K::Progress}, {"monitor", K::Monitor}, {"exception", K::Exception},
                                          {"info", K::Info}, {"response", K::Response}};
    const auto& kinds = protocol::messageKinds();
    ASSERT_EQ(kinds.size(), byName.size());
    EXPECT_EQ(kinds.back().name, "response");
    // The response has no marking member and must stay last, as it is what remains when no other
    // kind fits; the loops leave it out for that reason.
    EXPECT_TRUE(kinds.back().identifier.empty());
    for (std::size_t i = 0; i + 1 < kinds.size(); ++i) {
        // Starting at i also tries each marking member on its own.
        for (std::size_t j = i; j + 1 < kinds.size(); ++j) {
            jsonx::json m = jsonx::json::parse(R"({"ch":0,"id":"7"})");
            // The later kind is set first, so the order of insertion cannot be what makes the
            // earlier one win.
            m.member(kinds[j].identifier) = 1;
            m.member(kinds[i].identifier) = "x";
            EXPECT_EQ(client::kindOf(m), byName.at(kinds[i].name)) << m.dump();
        }
    }
    // A null result is still a response, since that kind does not depend on a marking member.
    EXPECT_EQ(client::kindOf(jsonx::json::parse(R"({"ch":0,"id":"7","result":null})")), K::Response);
}

TEST(Protocol, MonitorLineHasTheTimeStampOfItsMinute) {
    // tm is in milliseconds: 999 gives "00.999" and 59123 gives "59.123", with blanks around the
    // text trimmed. Without tm the line has no stamp.
    EXPECT_EQ(client::monitorLine(jsonx::json::parse(R"({"monitor":" TX[0]: ? ","tm":999})")), "00.999: TX[0]: ?");
    EXPECT_EQ(client::monitorLine(jsonx::json::parse(R"({"monitor":"EV[1]: x","tm":59123})")), "59.123: EV[1]: x");
    EXPECT_EQ(client::monitorLine(jsonx::json::parse(R"({"monitor":"EV[1]: x"})")), "EV[1]: x");
}

}  // namespace
