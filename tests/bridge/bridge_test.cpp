// VarnoBridge end to end: simulated TCUs, the real driver, the real bridge
// and a real mosquitto on a free loopback port, watched by a probe client.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "json/jsonx.h"
#include "sim/Frames.h"
#include "harness/WatchedProgram.h"
#include "tests/bridge/BridgeRig.h"
#include "client/Protocol.h"

namespace {

using namespace bridgetest;
using jsonx::json;

bool isFinal(const Received& m) {
    if (m.payload.empty()) return false;
    const json reply = json::parse(m.payload);
    return client::kindOf(reply) != client::MessageKind::Progress;
}

TEST(Bridge, RetainedStateOfTwoTcusAndOnlineAvailability) {
    BridgeRig rig(2);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);

    // A client that comes later gets the retained state of both at once.
    auto late = rig.probe();
    std::set<std::int64_t> channels;
    for (int i = 0; i < 2; ++i) {
        const auto r = late->waitFor([&](const Received& m) { return m.topic == BridgeRig::topic(i, "state"); }, 10s);
        ASSERT_TRUE(r) << i;
        EXPECT_TRUE(r->retained);
        const json state = json::parse(r->payload);
        EXPECT_EQ(state.find("state").text(), "connected");
        EXPECT_EQ(state.find("mac").text(), BridgeRig::tcuId(i));
        EXPECT_EQ(state.find("ip").text(), "12." + std::to_string(34 + i));
        EXPECT_EQ(state.find("mode").text(), "D");
        EXPECT_EQ(state.find("port").text(), rig.tcu(i).portName());
        // Channels follow the port names, not the order the simulators were made in.
        channels.insert(state.find("ch").toInt());
        // The simulated clock runs with this PC's; a second may turn between the two readings.
        EXPECT_LE(std::abs(state.find("clock_offset_s").toInt()), 1);
    }
    EXPECT_EQ(channels, (std::set<std::int64_t>{0, 1}));
    const auto online = late->waitForTopic("varno/lab/bridge/availability", 10s);
    ASSERT_TRUE(online);
    EXPECT_TRUE(online->retained);
    EXPECT_EQ(online->payload, "online");
    // The placeholder under the channel number, from before the identity was known, is gone.
    EXPECT_EQ(late->count([](const Received& m) { return m.topic == "varno/lab/ch0/state" && !m.payload.empty(); }), 0u);
    // Discovery for the gauges of both, retained.
    for (int i = 0; i < 2; ++i) {
        const std::string node = "varno_lab_" + BridgeRig::tcuId(i);
        auto ha = rig.probe();
        ha->subscribe("homeassistant/sensor/" + node + "/+/config");
        const auto config = ha->waitForTopic("homeassistant/sensor/" + node + "/brightness/config", 10s);
        ASSERT_TRUE(config) << node;
        const json c = json::parse(config->payload);
        EXPECT_EQ(c.find("state_topic").text(), BridgeRig::topic(i, "gauges"));
        // Shown while both the bridge and the TCU are there.
        EXPECT_EQ(c.find("availability_mode").text(), "all");
        ASSERT_EQ(c.find("availability").items().size(), 2u) << config->payload;
        EXPECT_EQ(c.find("availability").items()[0].find("topic").text(), "varno/lab/bridge/availability");
        EXPECT_EQ(c.find("availability").items()[1].find("topic").text(), BridgeRig::topic(i, "availability"));
        EXPECT_EQ(c.find("unit_of_measurement").text(), "%");
    }
}

TEST(Bridge, CommandRepliesOnItsReplyTopicAndOnTheResponseTopic) {
    BridgeRig rig(2);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    watch->subscribe("answers/#");

    const std::size_t from = watch->mark();
    watch->publish(BridgeRig::topic(1, "cmd"), R"({"cmd":"getMAC","id":"m1"})", 1, false, std::string("answers/m1"),
                   std::string("\x01corr\xff", 6));
    const auto reply =
        watch->waitFor([](const Received& m) { return m.topic == BridgeRig::topic(1, "reply/m1") && isFinal(m); }, 20s, from);
    ASSERT_TRUE(reply) << rig.bridge().output();
    const json r = json::parse(reply->payload);
    EXPECT_EQ(r.find("id").text(), "m1");
    EXPECT_EQ(r.find("result").dump(), "[1,2,3,5]");
    EXPECT_FALSE(reply->retained);

    const auto viaResponse = watch->waitFor([](const Received& m) { return m.topic == "answers/m1" && isFinal(m); }, 10s, from);
    ASSERT_TRUE(viaResponse);
    EXPECT_EQ(viaResponse->payload, reply->payload);
    ASSERT_TRUE(viaResponse->correlation);
    EXPECT_EQ(*viaResponse->correlation, std::string("\x01corr\xff", 6));
    // It ran on the TCU of the topic, not on the other one.
    EXPECT_TRUE(rig.tcu(1).waitReceived("M", 1s));
    for (const std::string& text : rig.tcu(0).received()) EXPECT_NE(text, "M");

    // A response topic that is a command topic is not used: the reply would run as a command.
    const std::size_t beforeLoop = watch->mark();
    watch->publish(BridgeRig::topic(1, "cmd"), R"({"cmd":"getMAC","id":"m3"})", 1, false, BridgeRig::topic(0, "cmd"));
    ASSERT_TRUE(watch->waitFor([](const Received& m) { return m.topic == BridgeRig::topic(1, "reply/m3") && isFinal(m); }, 20s, beforeLoop));
    EXPECT_EQ(watch->count([](const Received& m) { return m.topic == BridgeRig::topic(0, "cmd") && m.payload.find("m3") != std::string::npos; }), 0u);

    // A command for a TCU that is not there is answered by the bridge.
    const std::size_t before = watch->mark();
    watch->publish("varno/lab/09-09-09-09/cmd", R"({"cmd":"getMAC","id":"m2"})");
    const auto unknown = watch->waitForTopic("varno/lab/09-09-09-09/reply/m2", 10s, before);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(json::parse(unknown->payload).find("exception").text(), "Unknown TCU");
}

// Milliseconds of the day of a bridge time stamp "YYYY-MM-DDTHH:MM:SS.mmmZ".
long dayMillis(const std::string& iso) {
    return ((std::stol(iso.substr(11, 2)) * 60 + std::stol(iso.substr(14, 2))) * 60 + std::stol(iso.substr(17, 2))) * 1000 +
           std::stol(iso.substr(20, 3));
}

TEST(Bridge, GaugesFromRadioFramesAtMostOnceASecondAndMonitorLines) {
    BridgeRig rig(1);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    const std::size_t from = watch->mark();
    for (int i = 0; i < 40; ++i) rig.tcu(0).sendFrame(sim::tcuFrame("TX", 12, 34, i, -1));
    rig.tcu(0).sendFrame(sim::tcuFrame("RX", 12, 34, 255, 234));
    rig.tcu(0).sendFrame(sim::sensorFrame(12, 34, 76, 8));
    rig.tcu(0).sendFrame(sim::tcuFrame("RX", 12, 35, 0, 8));  // another TCU's frame: not this one's gauges
    // Traffic for the driver, so the simulator lets its queued lines go.
    watch->publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getMAC","id":"nudge"})");

    const std::string topic = BridgeRig::topic(0, "gauges");
    const auto last = watch->waitFor(
        [&](const Received& m) {
            if (m.topic != topic) return false;
            const json g = json::parse(m.payload);
            return g.find("sensor_state").kind() == json::String && g.find("brightness_pct").toInt() == 100;
        },
        20s, from);
    ASSERT_TRUE(last) << rig.bridge().output();
    const json g = json::parse(last->payload);
    EXPECT_EQ(g.find("signal_dbm").toInt(), 0);
    EXPECT_EQ(g.find("sensor_reading").toInt(), 0);
    EXPECT_EQ(g.find("sensor_state").text(), "ok");
    EXPECT_EQ(g.find("sensor_signal_dbm").toInt(), -120);

    // 43 frames within moments: a few gauge messages, a second or more apart.
    std::vector<long> times;
    for (std::size_t k = from; k < watch->received().size(); ++k)
        if (watch->received()[k].topic == topic)
            times.push_back(dayMillis(json::parse(watch->received()[k].payload).find("time").text()));
    ASSERT_GE(times.size(), 2u);
    EXPECT_LE(times.size(), 5u);
    for (std::size_t k = 1; k < times.size(); ++k) EXPECT_GE(times[k] - times[k - 1], 995) << k;

    // Every frame line is on the monitor topic too, with its time.
    const auto line = watch->waitFor(
        [](const Received& m) {
            return m.topic == BridgeRig::topic(0, "monitor") && m.payload.find("012.035.000.001") != std::string::npos;
        },
        10s, from);
    ASSERT_TRUE(line);
    const json monitor = json::parse(line->payload);
    EXPECT_EQ(monitor.find("line").text().rfind("RX[0]: [#RX/", 0), 0u) << line->payload;
    EXPECT_EQ(monitor.find("time").text().size(), 24u);
    // The gauges carry the time of the last frame; the retained state does not.
    EXPECT_FALSE(g.find("last_frame").text().empty()) << last->payload;
    EXPECT_GT(g.find("last_frame_s").toInt(), 1700000000) << last->payload;
    EXPECT_FALSE(last->retained);
    EXPECT_EQ(watch->count([&](const Received& m) {
                  return m.topic == BridgeRig::topic(0, "state") && m.payload.find("last_frame") != std::string::npos;
              }),
              0u);
}

TEST(Bridge, ACommandDeliveredTwiceRunsOnceAndAReusedIdIsRefused) {
    BridgeRig rig(1);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    const std::string command = R"({"cmd":"getMAC","id":"twice"})";
    // A slow TCU: the command is still open when it comes again.
    rig.tcu(0).setAnswerDelay(300ms);
    watch->publish(BridgeRig::topic(0, "cmd"), command);
    watch->publish(BridgeRig::topic(0, "cmd"), command);  // as the broker redelivers an unacknowledged one
    watch->publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getIP","id":"twice"})");
    const std::string replyTopic = BridgeRig::topic(0, "reply/twice");
    // Refused beside the reply topic, which carries the first command's answer alone.
    const auto refused = watch->waitFor(
        [&](const Received& m) {
            return m.topic == BridgeRig::topic(0, "reply") && m.payload.find("Command refused") != std::string::npos;
        },
        20s);
    ASSERT_TRUE(refused) << rig.bridge().output();
    EXPECT_NE(refused->payload.find("was used for another command"), std::string::npos) << refused->payload;
    EXPECT_EQ(json::parse(refused->payload).find("id").toText(), "twice");
    ASSERT_TRUE(watch->waitFor([&](const Received& m) { return m.topic == replyTopic && m.payload.find("\"result\"") != std::string::npos; }, 20s));
    rig.tcu(0).setAnswerDelay(0ms);
    // A later command's answer comes after any second answer would have.
    watch->publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getMAC","id":"later"})");
    ASSERT_TRUE(watch->waitFor([](const Received& m) { return m.topic == BridgeRig::topic(0, "reply/later") && isFinal(m); }, 20s));
    EXPECT_EQ(watch->count([&](const Received& m) { return m.topic == replyTopic && m.payload.find("\"result\"") != std::string::npos; }), 1u);
    EXPECT_EQ(watch->count([&](const Received& m) { return m.topic == replyTopic; }), 1u) << "one message on reply/twice";
    const std::vector<std::string> got = rig.tcu(0).received();
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("M")), 2) << "\"twice\" and \"later\"";
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("H")), 0) << "the reused id never ran";
}

TEST(Bridge, MalformedCommandsAreRefusedWithAReplyAndNeverReachTheDriver) {
    BridgeRig rig(1);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);

    struct Case {
        std::string payload;
        const char* replyLeaf;  // where the refusal goes
    } cases[] = {
        {"getRTC please", "reply"},
        {"[]", "reply"},
        {R"({"cmd":"getRTC"})", "reply"},
        {R"({"cmd":"getRTC","id":"a b"})", "reply"},
        {R"({"cmd":"quit","id":"q1"})", "reply/q1"},
        {R"({"cmd":"getRTC","id":"c1","ch":0})", "reply/c1"},
        {R"({"cmd":"noSuch","id":"n1"})", "reply/n1"},
        {R"({"cmd":"getRTC","id":"x1","script":"rm -rf /"})", "reply/x1"},
        // The driver's end-of-command byte inside a string, and a NUL before a
        // second command: neither may reach the driver's input.
        {"{\"cmd\":\"getRTC\",\"id\":\"e1\",\"data\":\"\x02{\\\"cmd\\\":\\\"quit\\\"}\x02\"}", "reply"},
        {std::string("{\"cmd\":\"getRTC\",\"id\":\"e2\"}") + '\0' + "{\"cmd\":\"quit\"}", "reply"},
    };
    for (const Case& c : cases) {
        const std::size_t from = watch->mark();
        watch->publish(BridgeRig::topic(0, "cmd"), c.payload);
        const auto refusal = watch->waitForTopic(BridgeRig::topic(0, c.replyLeaf), 10s, from);
        ASSERT_TRUE(refusal) << c.payload;
        const json r = json::parse(refusal->payload);
        EXPECT_EQ(r.find("exception").text(), "Command refused") << c.payload;
        EXPECT_FALSE(r.find("reason").text().empty()) << c.payload;
    }
    // A good command afterwards: its dialogue is the only thing the TCU got.
    const std::size_t from = watch->mark();
    watch->publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getMAC","id":"ok"})");
    ASSERT_TRUE(watch->waitFor([](const Received& m) { return m.topic == BridgeRig::topic(0, "reply/ok") && isFinal(m); }, 20s, from));
    const std::vector<std::string> got = rig.tcu(0).received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "?");
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("?")), 1) << "the TCU was woken more than once";
}

TEST(Bridge, BrokerRestartRepublishesStateAndAnswersACommandSentMeanwhileOnce) {
    BridgeRig rig(2);
    // Persistent sessions: the broker keeps what is published for the probe
    // while it is away, so the bridge's republication is seen.
    auto watch = rig.probe(true, "varno-test-watch");
    rig.startBridge();
    rig.waitReady(*watch);

    ProbeSettings senderSettings;
    senderSettings.port = rig.broker().port();
    senderSettings.keepSession = true;
    MqttProbe sender(senderSettings);
    ASSERT_TRUE(sender.connect());

    const std::size_t beforeOutage = watch->mark();
    rig.broker().stop();
    ASSERT_TRUE(rig.bridge().waitOutput("lost the broker", 20s)) << rig.bridge().output();
    // Queued by the sender's library while there is no broker, sent when it is back.
    sender.publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getMAC","id":"during"})", 1);
    rig.broker().start();
    ASSERT_TRUE(sender.connect());
    ASSERT_TRUE(sender.waitPublished(20s));

    ASSERT_TRUE(watch->connect());
    const std::size_t from = beforeOutage;
    const auto reply = watch->waitFor(
        [](const Received& m) { return m.topic == BridgeRig::topic(0, "reply/during") && isFinal(m); }, 60s, from);
    ASSERT_TRUE(reply) << rig.bridge().output() << rig.broker().log();
    EXPECT_EQ(json::parse(reply->payload).find("result").dump(), "[1,2,3,4]");
    // The state of both went out again after the reconnection: live, not
    // the broker's retained copy.
    for (int i = 0; i < 2; ++i) {
        const std::string topic = BridgeRig::topic(i, "state");
        const auto republished = watch->waitFor(
            [&](const Received& m) {
                return m.topic == topic && !m.retained && json::parse(m.payload).find("state").toText() == "connected";
            },
            30s, beforeOutage);
        EXPECT_TRUE(republished) << BridgeRig::tcuId(i);
    }
    EXPECT_TRUE(rig.bridge().output().find("connected to the broker") != std::string::npos);
    // The stats count the reconnection.
    EXPECT_TRUE(watch->waitFor(
        [](const Received& m) {
            return m.topic == "varno/lab/bridge/stats" && json::parse(m.payload).find("reconnects").toInt() == 1;
        },
        20s, beforeOutage));

    // Whatever the broker redelivered, "during" ran once and was answered once:
    // a later command's answer comes after any second one would have.
    const std::size_t later = watch->mark();
    sender.publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getMAC","id":"after"})", 1);
    ASSERT_TRUE(sender.waitPublished(10s));
    ASSERT_TRUE(watch->waitFor([](const Received& m) { return m.topic == BridgeRig::topic(0, "reply/after") && isFinal(m); }, 20s, later));
    EXPECT_EQ(watch->count([](const Received& m) { return m.topic == BridgeRig::topic(0, "reply/during") && isFinal(m); }), 1u);
    const std::vector<std::string> got = rig.tcu(0).received();
    EXPECT_EQ(std::count(got.begin(), got.end(), std::string("M")), 2) << "\"during\" and \"after\", once each";
}

// Pseudo-terminals held open by the test, so that a TCU plugged back cannot
// get the number it had: it comes back on another port name, as a device
// often does on another USB socket.
class HeldPtys {
public:
    // Opens pseudo-terminals until one is named name (or bound were opened).
    void takeUpTo(const std::string& name, int bound = 64) {
        for (int k = 0; k < bound; ++k) {
            const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) return;
            fds_.push_back(fd);
            const char* opened = ::ptsname(fd);
            if (opened != nullptr && name == opened) return;
        }
    }
    ~HeldPtys() {
        for (const int fd : fds_) ::close(fd);
    }

private:
    std::vector<int> fds_;
};

TEST(Bridge, ATcuUnpluggedAndPluggedBackIsLostThenConnectedOnItsNewPort) {
    BridgeRig rig(2);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    const std::string oldPort = rig.tcu(0).portName();
    const json before = rig.waitState(*watch, 0, "connected");
    EXPECT_EQ(before.find("port").text(), oldPort);
    const std::int64_t ch = before.find("ch").toInt();

    const std::size_t beforeUnplug = watch->mark();
    rig.site().unplug(0);
    const json lost = rig.waitState(*watch, 0, "lost", beforeUnplug, 20s);
    EXPECT_EQ(lost.find("ch").toInt(), ch);
    EXPECT_EQ(lost.find("port").text(), oldPort);
    EXPECT_EQ(lost.find("mac").text(), BridgeRig::tcuId(0));
    EXPECT_FALSE(lost.find("reason").toText().empty()) << lost.dump();

    // The driver closed the old port before it told the loss.
    HeldPtys held;
    held.takeUpTo(oldPort);
    const std::size_t beforePlug = watch->mark();
    rig.site().plug(0);
    const std::string newPort = rig.tcu(0).portName();
    ASSERT_NE(newPort, oldPort) << "the TCU is to come back on another port name";
    const json back = rig.waitState(*watch, 0, "connected", beforePlug, 30s);
    EXPECT_EQ(back.find("ch").toInt(), ch) << "the same device, the same channel";
    EXPECT_EQ(back.find("mac").text(), BridgeRig::tcuId(0));
    EXPECT_EQ(back.find("ip").text(), "12.34");
    EXPECT_EQ(back.find("port").text(), newPort) << back.dump();
    EXPECT_EQ(back.find("reason").kind(), json::Undefined) << back.dump();

    // The retained state a client gets now is the one of the TCU back on its new port.
    auto late = rig.probe();
    const auto retained = late->waitFor(
        [](const Received& m) {
            return m.topic == BridgeRig::topic(0, "state") && !m.payload.empty() &&
                   json::parse(m.payload).find("state").toText() == "connected";
        },
        10s);
    ASSERT_TRUE(retained);
    EXPECT_TRUE(retained->retained);
    EXPECT_EQ(json::parse(retained->payload).find("port").text(), newPort) << retained->payload;
    // The other TCU was never lost.
    EXPECT_EQ(watch->count([](const Received& m) {
                  return m.topic == BridgeRig::topic(1, "state") && !m.payload.empty() &&
                         json::parse(m.payload).find("state").toText() != "connected";
              }),
              0u);
    // Commands reach the TCU on its new port.
    const std::size_t beforeCommand = watch->mark();
    watch->publish(BridgeRig::topic(0, "cmd"), R"({"cmd":"getMAC","id":"after-replug"})");
    const auto reply = watch->waitFor(
        [](const Received& m) { return m.topic == BridgeRig::topic(0, "reply/after-replug") && isFinal(m); }, 20s,
        beforeCommand);
    ASSERT_TRUE(reply) << rig.bridge().output();
    EXPECT_EQ(json::parse(reply->payload).find("result").dump(), "[1,2,3,4]");
}

TEST(Bridge, BrokerThatComesLaterIsReachedByTheRetries) {
    BridgeRig rig(1);
    rig.broker().stop();
    WatchedProgram& bridge = rig.startBridge();
    ASSERT_TRUE(bridge.waitOutput("cannot reach the broker", 20s)) << bridge.output();
    ASSERT_TRUE(bridge.waitOutput("trying again in 1000 ms", 20s)) << bridge.output();  // the wait doubles
    rig.broker().start();
    auto watch = rig.probe();
    rig.waitState(*watch, 0, "connected", 0, 60s);
    ASSERT_TRUE(watch->waitFor([](const Received& m) { return m.topic == "varno/lab/bridge/availability" && m.payload == "online"; }, 10s));
}

TEST(Bridge, APeerThatIsNoBrokerIsSaidSoAndTriedAgain) {
    // Something else on the broker's port (a web server, a proxy): it answers
    // in its own way and closes.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::thread peer([listener] {
        for (int i = 0; i < 2; ++i) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) return;
            const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            const char answer[] = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n";
            (void)!::write(c, answer, sizeof answer - 1);
            ::shutdown(c, SHUT_WR);
            pollfd r{c, POLLIN, 0};
            ::poll(&r, 1, 2000);
            ::close(c);
        }
    });
    BridgeRig rig(1);
    WatchedProgram& bridge = rig.startBridge({}, "mqtt://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    EXPECT_TRUE(bridge.waitOutput("ms\n", 20s)) << bridge.output();  // a failure and its retry delay
    EXPECT_NE(bridge.output().find("the broker closed the connection"), std::string::npos) << bridge.output();
    EXPECT_EQ(bridge.output().find("(Success)"), std::string::npos) << bridge.output();
    EXPECT_FALSE(bridge.waitExit(1ms)) << "it keeps trying";
    rig.stopBridge();
    ::shutdown(listener, SHUT_RDWR);
    peer.join();
    ::close(listener);
}

TEST(Bridge, KilledBridgeGoesOfflineByItsLastWillAndItsDriverEnds) {
    BridgeRig rig(1);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    const std::size_t from = watch->mark();
    rig.bridge().signal(SIGKILL);
    const auto offline = watch->waitFor(
        [](const Received& m) { return m.topic == "varno/lab/bridge/availability" && m.payload == "offline"; }, 30s, from);
    ASSERT_TRUE(offline);
    // The driver sees its input end and lets the port go.
    EXPECT_TRUE(rig.tcu(0).waitDriverClosed(20s));
    auto late = rig.probe();
    const auto retained = late->waitForTopic("varno/lab/bridge/availability", 10s);
    ASSERT_TRUE(retained);
    EXPECT_EQ(retained->payload, "offline");
}

TEST(Bridge, StoppedBridgeSaysOfflineAndEndsItsDriver) {
    BridgeRig rig(1);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    const std::size_t from = watch->mark();
    rig.bridge().signal(SIGTERM);
    EXPECT_EQ(rig.bridge().waitExit(30s), 0);
    EXPECT_TRUE(watch->waitFor([](const Received& m) { return m.topic == "varno/lab/bridge/availability" && m.payload == "offline"; }, 10s, from));
    // The driver has ended; the simulated TCU notices the closed port in its
    // own time.
    EXPECT_TRUE(rig.tcu(0).waitDriverClosed(20s));
}

// The driver the bridge started, from the kernel's list of its children.
int driverOf(int bridgePid) { return harness::firstChildOf(bridgePid); }

TEST(Bridge, DriverEndIsPublishedEveryTcuLostAndTheBridgeEnds) {
    BridgeRig rig(2);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitReady(*watch);
    const int driver = driverOf(rig.bridge().pid());
    ASSERT_GT(driver, 0);
    const std::size_t from = watch->mark();
    ASSERT_EQ(::kill(driver, SIGKILL), 0);
    for (int i = 0; i < 2; ++i) {
        const json lost = rig.waitState(*watch, i, "lost", from, 20s);
        EXPECT_EQ(lost.find("reason").text(), "driver ended (exit status 137)") << lost.dump();
    }
    EXPECT_TRUE(watch->waitFor([](const Received& m) { return m.topic == "varno/lab/bridge/availability" && m.payload == "offline"; }, 10s, from));
    EXPECT_EQ(rig.bridge().waitExit(20s), 1);
    EXPECT_NE(rig.bridge().output().find("driver ended"), std::string::npos);
}

TEST(Bridge, TcuThatNeverAnswersIsGivenUpUnderItsChannel) {
    BridgeRig rig(2);
    rig.tcu(1).setSilent(true);
    auto watch = rig.probe();
    rig.startBridge();
    rig.waitState(*watch, 0, "connected");
    const auto givenUp = watch->waitFor(
        [](const Received& m) {
            if (m.topic.find("/ch") == std::string::npos || m.topic.find("/state") == std::string::npos || m.payload.empty())
                return false;
            return json::parse(m.payload).find("state").toText() == "given up";
        },
        60s);
    ASSERT_TRUE(givenUp) << rig.bridge().output();
    const json state = json::parse(givenUp->payload);
    EXPECT_EQ(state.find("port").text(), rig.tcu(1).portName());
    EXPECT_FALSE(state.find("reason").text().empty());
    EXPECT_EQ(state.find("mac").kind(), json::Null);
}

TEST(Bridge, HelpAndVersion) {
    WatchedProgram help(bridgeProgram(), {"--help"});
    EXPECT_EQ(help.waitExit(10s), 0);
    for (const char* option : {"--config", "--broker", "--site", "--prefix", "--tls-ca", "--tls-cert", "--tls-key", "--credentials",
                               "--driver", "--version"})
        EXPECT_NE(help.output().find(option), std::string::npos) << option;
    WatchedProgram version(bridgeProgram(), {"--version"});
    EXPECT_EQ(version.waitExit(10s), 0);
    EXPECT_EQ(version.output(), std::string("VarnoBridge ") + VARNO_VERSION + "\n");
    WatchedProgram bad(bridgeProgram(), {"--broker", "tcp://x", "--site", "a"});
    EXPECT_EQ(bad.waitExit(10s), 2);
    EXPECT_NE(bad.output().find("mqtt://HOST:PORT"), std::string::npos) << bad.output();
}

}  // namespace
