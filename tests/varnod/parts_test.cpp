// varnod's parts without a driver: the ids of commands in flight, the
// restart budget, the replayed picture, the owner of a reader error and the
// peer rule.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/EventId.h"
#include "json/jsonx.h"
#include "varnod/InFlight.h"
#include "varnod/PeerCheck.h"
#include "varnod/Picture.h"
#include "varnod/ReaderErrors.h"
#include "varnod/RestartBudget.h"

namespace {

using jsonx::json;

// The client's id comes back byte for byte by two ways: find, which looks the command up in the
// table, and split, which is called without a table and has only the text to go by. So the id made
// for the driver has to carry the client's own id whole, even when that is empty or itself looks
// like a made one.
TEST(InFlight, AnIdMadeForTheDriverLeadsBackToItsClientAndId) {
    varnod::InFlight table;
    // Ids a client may choose, the awkward ones included: the driver's
    // reply must name them unchanged.
    const std::vector<std::string> ids{"7", "", "#3:x", "a:b", "varno-1", std::string(common::kEventIdText), "ü\"\\"};
    std::vector<std::string> sent;
    // Client and channel get different numbers so that a mix-up of the two shows: "#3:x" at index
    // 2 is added for client 12 on channel 2.
    for (std::size_t i = 0; i < ids.size(); ++i) sent.push_back(table.add({i + 10, ids[i], static_cast<int>(i)}));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        const varnod::PendingCommand* found = table.find(sent[i]);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->client, i + 10);
        EXPECT_EQ(found->id, ids[i]);
        EXPECT_EQ(found->ch, static_cast<int>(i));
        EXPECT_EQ(varnod::InFlight::split(sent[i])->id, ids[i]);
    }
    // Two clients with the same id get ids of their own at the driver.
    EXPECT_NE(table.add({1, "7", 0}), table.add({2, "7", 0}));
}

TEST(InFlight, IdsOfAnotherFormAreNotOurs) {
    varnod::InFlight table;
    table.add({1, "x", 0});
    // Each of these breaks the form "#number:id" in one place or more: no number, no colon,
    // letters for digits, no leading "#", or a number of 23 digits, too large for 64 bits. find
    // must answer null to them all and not throw. Several keep the "x" or the 1 of the real entry,
    // so a loose match would be noticed.
    for (const std::string& id : {std::string(), std::string("#"), std::string("#1"), std::string("#:x"),
                                 std::string("#x:1"), std::string("1:x"), std::string(common::kEventIdText),
                                 std::string("#99999999999999999999999:x")}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(table.find(id), nullptr);
    }
    // The one id the table did make. Without this check a find that answers null to everything
    // would pass the loop above.
    EXPECT_NE(table.find("#1:x"), nullptr);
}

TEST(InFlight, AFinishedCommandIsGoneAndTheRestAreTakenInOrder) {
    varnod::InFlight table;
    const std::string a = table.add({1, "a", 0});
    const std::string b = table.add({2, "b", 1});
    // Clients 1, 2, 1 in that order: the command finished below is the middle one, so what is left
    // must keep its order across the gap.
    const std::string c = table.add({1, "c", -1});
    EXPECT_EQ(table.countFor(1), 2u);
    table.finish(b);
    table.finish(b);  // a second answer to it changes nothing
    EXPECT_EQ(table.find(b), nullptr);
    EXPECT_EQ(table.countFor(2), 0u);
    // takeAll returns the commands and empties the table too, which is why the size, the count for
    // client 1 and the lookup of a are checked after it.
    const std::vector<varnod::PendingCommand> left = table.takeAll();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].id, "a");
    EXPECT_EQ(left[1].id, "c");
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.countFor(1), 0u);
    EXPECT_EQ(table.find(a), nullptr);
}

TEST(RestartBudget, FiveRestartsAMinuteAndNoMore) {
    using namespace std::chrono_literals;
    varnod::RestartBudget budget;
    // The budget is told the time, so the test covers a minute without waiting. Starting an hour
    // after the clock's zero leaves room for a window that reaches back before t0.
    const auto t0 = varnod::RestartBudget::Clock::time_point{} + 1h;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(budget.take(t0 + i * 10s)) << i;
    // The five restarts at 0, 10, 20, 30 and 40 s are all within the last minute. This refusal
    // must not use up a place itself: otherwise the window at 60 s would hold 10, 20, 30, 40 and
    // 59, and the next take would fail.
    EXPECT_FALSE(budget.take(t0 + 59s));
    // The first has left the window a minute after it: one more is allowed.
    EXPECT_TRUE(budget.take(t0 + 60s));
    // The window now holds 10, 20, 30, 40 and 60 s, five again.
    EXPECT_FALSE(budget.take(t0 + 61s));
}

// Builds an event as text, so that a test can compare bytes. data is pasted in as raw JSON and
// left out when empty; a negative ch leaves out the outer "ch". info("init_done", "") ends in
// "info":{"event":"init_done"}}.
std::string info(const std::string& event, const std::string& data, int ch = -1) {
    std::string text = "{";
    if (ch >= 0) text += "\"ch\":" + std::to_string(ch) + ",";
    text += "\"id\":\"" + std::string(common::kEventIdText) + "\",\"info\":{";
    if (!data.empty()) text += "\"data\":" + data + ",";
    return text + "\"event\":\"" + event + "\"}}";
}

struct Fed {
    varnod::Picture picture;
    // The picture gets each message twice, parsed and as the raw bytes with their closing NUL.
    // Some messages come with a newline before them and some without, and the replay has to keep
    // that difference.
    void feed(const std::string& text, bool lf = true) {
        picture.observe(json::parse(text), (lf ? "\n" : "") + text + std::string(1, '\0'));
    }
};

TEST(Picture, ReplaysWhatTheDriverSaidInItsOrderWithTheLatestOfEachChannel) {
    Fed f;
    const std::string greeter = info("greeter", R"({"name":"VARNO TCU"})");
    const std::string channels = info("channels", R"([{"channel":0,"port":{"desc":"d","name":"/dev/a"}},{"channel":1,"port":{"desc":"d","name":"/dev/b"}}])");
    const std::string up0 = info("connect_indication", R"({"ch":0,"ip":[1,2],"mac":[1,2,3,4],"rm":false})", 0);
    const std::string up1 = info("connect_indication", R"({"ch":1,"ip":[1,3],"mac":[1,2,3,5],"rm":false})", 1);
    const std::string down1 = info("disconnect_indication", R"({"ch":1,"port":"/dev/b","reason":"unplugged"})", 1);
    const std::string done = info("init_done", "");
    const std::string evt = common::kEventIdText;
    const std::string givenUp = R"({"ch":2,"exception":"COM port not attached","id":")" + evt + R"(","reason":"no such device","tm":1})";
    f.feed(greeter, false);
    f.feed(channels, false);
    EXPECT_FALSE(f.picture.initDone());
    f.feed(up1);
    f.feed(R"({"ch":0,"exception":"Timeout","id":"#4:c","tm":2})");   // a command's: not the picture
    f.feed(R"({"exception":"STDIN read exceptionSTDIN parse error"})");  // the reader's: neither
    f.feed(givenUp);
    f.feed(up0);
    f.feed(R"({"ch":0,"id":"x","monitor":"RX[0]: ...","tm":5})");
    f.feed(done);
    f.feed(down1);
    f.feed(R"({"ch":0,"exception":"Timeout","id":")" + evt + R"(","tm":6})");  // after the start-up: news, not picture
    const std::string nul(1, '\0');
    // down1 takes the place of up1 but stands where it was said, after up0, not where up1 was.
    // init_done stays last although down1 came after it, so a client reading the replay has every
    // channel's state before it.
    EXPECT_EQ(f.picture.replay(), greeter + nul + channels + nul + "\n" + givenUp + nul + "\n" + up0 + nul + "\n" + down1 +
                                      nul + "\n" + done + nul);
    const std::vector<varnod::Picture::Port> ports = f.picture.ports();
    // Channel 2, given up during the start-up, is replayed but is no port: only the two channels
    // of the list count.
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_FALSE(ports[0].lost);
    EXPECT_EQ(ports[0].name, "/dev/a");
    EXPECT_TRUE(ports[1].lost);

    // Back on another port name: connected again, on the name it has now.
    f.feed(info("connect_indication", R"({"ch":1,"ip":[1,3],"mac":[1,2,3,5],"port":"/dev/c","rm":false})", 1));
    EXPECT_FALSE(f.picture.ports()[1].lost);
    EXPECT_EQ(f.picture.ports()[1].name, "/dev/c");

    // A new greeter is a new driver: nothing of the old one is replayed.
    f.feed(greeter, false);
    EXPECT_EQ(f.picture.replay(), greeter + nul);
    EXPECT_TRUE(f.picture.ports().empty());
}

TEST(ReaderErrors, EachErrorGoesToTheClientWhoseCommandItIs) {
    varnod::InFlight table;
    varnod::ReaderErrors errors;
    const std::string five = table.add({5, "a", 7});
    table.find(five)->idInErrors = true;
    // Sent to the driver in the form varnod writes, which the error quotes;
    // the client gets its own text quoted back.
    const std::string six = table.add({6, "", 0});
    // The driver quotes the form it was sent, with the table's id in it. quoted is what the client
    // shall see instead, and sentQuoteSize, outer quotation marks included, is the length of the
    // piece it replaces.
    table.find(six)->quoted = R"("{"cmd":"getRTC", "ch":0}")";
    table.find(six)->sentQuoteSize = std::string(R"("{"ch":0,"cmd":"getRTC","id":")" + six + R"("}")").size();
    // Texts that are no JSON have no id to be found by, so they are kept by client and text,
    // oldest first.
    errors.expect(8, "xx{");
    errors.expect(9, "{\"cmd\":");

    struct Case {
        const char* name;
        std::string message;
        std::uint64_t client;
        std::string id;         // "" when the message carries none
        std::string exception;
    };
    const std::string evt = common::kEventIdText;
    // The order matters, as every claim uses up one expected error. Client 9 is found by its
    // quoted text while the older 8 still waits; the last message quotes nothing known and so
    // falls to 8.
    const std::vector<Case> cases{
        {"named by its id", R"({"exception":"STDIN read exceptionInvalid channel 7","id":")" + five + "\"}", 5, "a",
         "STDIN read exceptionInvalid channel 7"},
        {"quoted, without an id",
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"{\"ch\":0,\"cmd\":\"getRTC\",\"id\":\")" + six +
             R"(\"}\", error: Invalid channel 0"})",
         6, "", R"(STDIN read exceptionSTDIN parse error for string "{"cmd":"getRTC", "ch":0}", error: Invalid channel 0)"},
        {"a text that is no JSON, not the oldest",
         R"({"exception":"STDIN read exceptionSTDIN parse error for string \"{\"cmd\":\", error: Syntax error"})", 9, "",
         R"(STDIN read exceptionSTDIN parse error for string "{"cmd":", error: Syntax error)"},
        {"one that quotes nothing known: the oldest", R"({"exception":"STDIN read exception ..."})", 8, "",
         "STDIN read exception ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json message = json::parse(c.message);
        ASSERT_TRUE(varnod::isReaderError(message));
        const auto owner = errors.claim(message, table);
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->client, c.client);
        EXPECT_EQ(owner->message.find("id").toText(), c.id);
        EXPECT_EQ(owner->message.find("exception").text(), c.exception);
    }
    // Both commands had their one answer; nothing is left to claim.
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(errors.claim(json::parse(R"({"exception":"STDIN read exception ..."})"), table));
    EXPECT_FALSE(varnod::isReaderError(json::parse(R"({"exception":"Command \"x\" not found"})")));
}

TEST(PeerCheck, TheOwnerAndTheGroupMayConnectNoOneElse) {
    const varnod::SocketOwner owner{1000, 20};
    struct Case {
        const char* name;
        varnod::Peer peer;
        bool allowed;
    };
    // A peer is its pid, user, primary group and supplementary groups. The owner's case has group
    // 1000, not 20, so it passes by its user alone.
    const std::vector<Case> cases{
        {"the owner", {1, 1000, 1000, {}}, true},
        {"the group as primary group", {1, 1001, 20, {}}, true},
        {"the group as a supplementary one", {1, 1001, 1001, {4, 20, 24}}, true},
        {"another user", {1, 1001, 1001, {4, 24}}, false},
        {"root, neither owner nor in the group", {1, 0, 0, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string why = varnod::refusal(c.peer, owner);
        EXPECT_EQ(why.empty(), c.allowed) << why;
        if (!c.allowed) {
            EXPECT_NE(why.find("user " + std::to_string(c.peer.uid)), std::string::npos) << why;
        }
    }
}

}  // namespace
