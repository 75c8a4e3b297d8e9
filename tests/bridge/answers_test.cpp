// How commands are answered, end to end with the real VarnoBridge, the real
// driver, simulated TCUs and a real mosquitto in its default configuration:
// one answer where it is awaited, progress beside it, repeats answered from
// memory, commands that come early or in thousands, payloads refused whole.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "json/jsonx.h"
#include "tests/bridge/BridgeRig.h"

namespace {

using namespace bridgetest;
using jsonx::json;

bool onTopic(const Received& m, const std::string& topic) { return m.topic == topic; }

TEST(BridgeAnswers, ACommandSentAgainIsAnsweredAgainWithTheSameAnswerAndRunsOnce) {
    BridgeRig rig(1);
    auto watch = rig.probe();
    watch->subscribe("answers/#");
    rig.startBridge();
    rig.waitReady(*watch);
    const std::string topic = BridgeRig::topic(0, "reply/button-1");
    const std::string command = R"({"cmd":"getMAC","id":"button-1"})";

    watch->publish(BridgeRig::topic(0, "cmd"), command);
    const auto first = watch->waitFor([&](const Received& m) { return onTopic(m, topic); }, 20s);
    ASSERT_TRUE(first) << rig.bridge().output();
    const std::size_t from = watch->mark();
    // Pressed again, with a response topic this time.
    watch->publish(BridgeRig::topic(0, "cmd"), command, 1, false, std::string("answers/again"), std::string("k2"));
    const auto second = watch->waitFor([&](const Received& m) { return onTopic(m, topic); }, 20s, from);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->payload, first->payload);
    EXPECT_EQ(json::parse(second->payload).find("result").dump(), "[1,2,3,4]");
    const auto viaResponse = watch->waitForTopic("answers/again", 10s, from);
    ASSERT_TRUE(viaResponse);
    EXPECT_EQ(viaResponse->payload, first->payload);
    EXPECT_EQ(viaResponse->correlation, std::optional<std::string>("k2"));
    // The same command spelt otherwise (a client that writes its JSON anew) is the same command.
    const std::size_t later = watch->mark();
    watch->publish(BridgeRig::topic(0, "cmd"), "{ \"id\" : \"button-1\",\n  \"cmd\" : \"get\\u004dAC\" }");
    const auto third = watch->waitFor([&](const Received& m) { return onTopic(m, topic); }, 20s, later);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->payload, first->payload);
    // The TCU heard the command once.
    const auto got = rig.tcu(0).received();
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("M")), 1);
}

TEST(BridgeAnswers, AnUploadHasOneMessageOnItsReplyTopicAndItsProgressBeside) {
    BridgeRig rig(1);
    rig.tcu(0).setMode('R');
    auto watch = rig.probe();
    watch->subscribe("answers/#");
    rig.startBridge();
    rig.waitReady(*watch);
    std::string entries;
    for (int i = 0; i < 20; ++i)
        entries += std::string(i ? "," : "") + R"({"hour":6,"minute":)" + std::to_string(i) +
                   R"(,"days":127,"dom":1,"month":12,"grNo":5,"br":200})";
    watch->publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"SceneryUpload","id":"up1","data":[)" + entries + "]}", 1,
                   false, std::string("answers/up1"));
    const auto answer = watch->waitForTopic(BridgeRig::topic(0, "reply/up1"), 30s);
    ASSERT_TRUE(answer) << rig.bridge().output();
    EXPECT_EQ(json::parse(answer->payload).find("result").dump(), "0") << answer->payload;
    // Whatever would come later on the reply topic has come once a later command's answer is here.
    watch->publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getMAC","id":"after"})");
    ASSERT_TRUE(watch->waitForTopic(BridgeRig::topic(0, "reply/after"), 20s));
    EXPECT_EQ(watch->count([](const Received& m) { return onTopic(m, BridgeRig::topic(0, "reply/up1")); }), 1u);
    EXPECT_EQ(watch->count([](const Received& m) { return onTopic(m, "answers/up1"); }), 1u);
    const std::size_t progress = watch->count([](const Received& m) {
        return onTopic(m, BridgeRig::topic(0, "progress/up1")) && !m.retained &&
               json::parse(m.payload).find("progress").kind() != json::Undefined;
    });
    EXPECT_GE(progress, 1u);
    EXPECT_EQ(rig.tcu(0).scenery().size(), 20u);
}

TEST(BridgeAnswers, ARetainedCommandPublishedBeforeTheBridgeStartsIsAnsweredWithAResult) {
    BridgeRig rig(2);
    auto watch = rig.probe();
    // Published before the bridge runs: it comes while the driver's start-up is under way.
    watch->publish(BridgeRig::topic(1, "cmd"), R"({"cmd":"getMAC","id":"early"})", 1, true);
    ASSERT_TRUE(watch->waitPublished());
    rig.startBridge();
    const auto answer = watch->waitForTopic(BridgeRig::topic(1, "reply/early"), 60s);
    ASSERT_TRUE(answer) << rig.bridge().output();
    EXPECT_EQ(json::parse(answer->payload).find("result").dump(), "[1,2,3,5]") << answer->payload;
}

TEST(BridgeAnswers, TenThousandCommandsAtOnceToOneTcuGetTenThousandAnswers) {
#if defined(__SANITIZE_THREAD__)
    // The burst runs through the bridge's one thread; under ThreadSanitizer it
    // would take a minute of CI and find nothing the plain and ASan runs miss.
    GTEST_SKIP() << "a single-threaded path, run in the plain and ASan builds";
#endif
    constexpr int kCommands = 10000;
    BridgeRig rig(1, [] {
        BrokerSettings settings;
        settings.persistence = false;  // mosquitto's defaults otherwise: its queue of 1000 per client
        return settings;
    }());
    {
        auto watch = rig.probe();
        rig.startBridge();
        rig.waitReady(*watch);
    }
    // A client of its own that sends them and hears only the answers, as fast as they come.
    ProbeSettings settings;
    settings.port = rig.broker().port();
    settings.receiveMaximum = 65535;
    MqttProbe client(settings);
    ASSERT_TRUE(client.connect());
    client.subscribe(BridgeRig::topic(0, "reply/+"));
    std::set<std::string> answered;
    std::size_t results = 0, full = 0, other = 0;
    std::size_t seen = 0;
    int sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (answered.size() < static_cast<std::size_t>(kCommands) && std::chrono::steady_clock::now() < deadline) {
        // As fast as the broker takes them, without thousands in the library's own queue.
        while (sent < kCommands && client.unacknowledged() < 100)
            client.publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getRTC","id":"b)" + std::to_string(sent++) + "\"}");
        client.waitFor([](const Received&) { return false; }, 5ms, client.mark());
        for (; seen < client.received().size(); ++seen) {
            const Received& m = client.received()[seen];
            EXPECT_TRUE(answered.insert(m.topic).second) << "a second answer on " << m.topic;
            const json a = json::parse(m.payload);
            if (a.find("result").kind() != json::Undefined)
                ++results;
            else if (a.find("exception").toText() == "Command queue full")
                ++full;
            else
                ++other;
        }
    }
    EXPECT_EQ(answered.size(), static_cast<std::size_t>(kCommands)) << rig.bridge().output().substr(0, 4000);
    EXPECT_EQ(other, 0u);
    EXPECT_GE(results, 1000u) << "the TCU's queue was used";
    EXPECT_EQ(results + full, static_cast<std::size_t>(kCommands));
}

TEST(BridgeAnswers, TrailingBytesInvalidUtf8AndControlCharactersAreRefusedWithNothingSentToTheTcu) {
    BridgeRig rig(1);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    struct Case {
        const char* name;
        std::string payload;
        const char* replyLeaf;
        const char* reason;
    } cases[] = {
        {"a second object after the first", R"({"cmd":"getRTC","id":"t1"} {"cmd":"quit"})", "reply", "after the value"},
        {"bytes after the object", R"({"cmd":"getRTC","id":"t2"}xyz)", "reply", "after the value"},
        {"invalid UTF-8 in data", "{\"cmd\":\"setCS\",\"id\":\"u1\",\"data\":\"ab\xff\xfe\"}", "reply/u1", "UTF-8"},
        {"a control byte in data", "{\"cmd\":\"setCS\",\"id\":\"c1\",\"data\":\"a\x01" "b\"}", "reply", "control byte 0x01"},
        {"a control character in a member", "{\"cmd\":\"setFixed\",\"id\":\"c2\",\"data\":{\"grNo\":1,\"br\":\"5\x7f\"}}",
         "reply/c2", "data.br: control character 0x7f"},
        // JSON's escapes are the characters they stand for.
        {"an escaped carriage return in data", R"({"cmd":"setMaxBr","id":"e1","data":"5\r6"})", "reply/e1",
         "data: control character 0x0d"},
        {"an escaped control character in data", R"({"cmd":"setCS","id":"e2","data":"a\u0002b"})", "reply/e2",
         "data: control character 0x02"},
        {"a lone surrogate", R"({"cmd":"setCS","id":"e3","data":"\ud800"})", "reply", "lone surrogate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t from = watch->mark();
        watch->publish(BridgeRig::topic(0, "cmd"), c.payload);
        const auto refusal = watch->waitForTopic(BridgeRig::topic(0, c.replyLeaf), 10s, from);
        ASSERT_TRUE(refusal) << rig.bridge().output();
        const json r = json::parse(refusal->payload);
        EXPECT_EQ(r.find("exception").text(), "Command refused");
        EXPECT_NE(r.find("reason").text().find(c.reason), std::string::npos) << r.dump();
    }
    // Nothing of them reached the TCU: a good command's dialogue is all it heard.
    watch->publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getMAC","id":"ok"})");
    ASSERT_TRUE(watch->waitForTopic(BridgeRig::topic(0, "reply/ok"), 20s));
    const auto got = rig.tcu(0).received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("?")), 1) << "the TCU was woken more than once";
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("M")), 1);
}

}  // namespace
