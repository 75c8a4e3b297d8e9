// TCUs unplugged and plugged back while the real driver runs: the channel is
// reported lost once, its commands fail at once, the same device comes back
// on the same channel, another device or a new one gets the next channel,
// and nothing is left behind after many rounds.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "json/jsonx.h"
#include "sim/Site.h"
#include "tests/support/DriverProcess.h"
#include "client/Protocol.h"

using namespace std::chrono_literals;

namespace {

using jsonx::json;

std::string event(const json& m) { return m.find("info").find("event").toText(); }
bool isException(const json& m) { return client::kindOf(m) == client::MessageKind::Exception; }
bool isAnswer(const json& m) { return isException(m) || client::kindOf(m) == client::MessageKind::Response; }

std::size_t entriesIn(const std::string& folder) {
    std::size_t n = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') ++n;
        ::closedir(dir);
    }
    return n;
}

// The files a process has open, leaving out /proc and the folders under it
// that the driver's look for other programs on the ports opens for a moment
// after each port search (and any file closed while it is counted).
std::vector<std::string> openFiles(const std::string& proc) {
    std::vector<std::string> files;
    const std::string folder = proc + "/fd";
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            char target[4096];
            const ssize_t length = ::readlink((folder + "/" + e->d_name).c_str(), target, sizeof target - 1);
            if (length <= 0) continue;  // gone meanwhile
            const std::string file(target, static_cast<std::size_t>(length));
            if (file == "/proc" || file.rfind("/proc/", 0) == 0) continue;
            files.push_back(file);
        }
        ::closedir(dir);
    }
    return files;
}

// A site of simulated TCUs and the real driver on it.
class Reattach : public ::testing::Test {
public:
    void start(int tcus = 1, std::map<std::string, std::string> env = {}) {
        for (int i = 0; i < tcus; ++i) {
            site_.add();
            site_.tcu(i).setAddress(10, i + 1);
        }
        env.merge(site_.environment());
        driver_ = std::make_unique<testsupport::DriverProcess>(env);
        driver_->waitForEvent("init_done", 30s);
        ASSERT_EQ(count("connect_indication"), static_cast<std::size_t>(tcus)) << driver_->stderrText();
    }
    testsupport::DriverProcess& driver() { return *driver_; }
    sim::Simulator& tcu(int n) { return site_.tcu(n); }

    std::size_t count(const std::string& name, int ch = -1) const {
        std::size_t n = 0;
        for (const json& m : driver_->history())
            if (event(m) == name && (ch < 0 || m.find("ch").toInt() == ch)) ++n;
        return n;
    }
    std::size_t answers(const std::string& id) const {
        std::size_t n = 0;
        for (const json& m : driver_->history())
            if (m.find("id").toText() == id && isAnswer(m)) ++n;
        return n;
    }
    // The next information event of that name for channel ch.
    json waitEvent(const std::string& name, int ch, std::chrono::milliseconds bound = 20s) {
        return driver_->waitFor([&](const json& m) { return event(m) == name && m.find("ch").toInt() == ch; }, bound);
    }
    // The answer to id, whether read already or still to come.
    json answerOf(const std::string& id) {
        for (const json& m : driver_->history())
            if (m.find("id").toText() == id && isAnswer(m)) return m;
        return driver_->waitForId(id);
    }
    void send(const std::string& cmd, const std::string& id, int ch) {
        json c;
        c.member("cmd") = cmd;
        c.member("id") = id;
        c.member("ch") = ch;
        driver_->send(c.dump());
    }
    json call(const std::string& cmd, const std::string& id, int ch, std::chrono::milliseconds bound = 20s) {
        send(cmd, id, ch);
        return driver_->waitForId(id, bound);
    }
    void expectNotConnected(const std::string& id, int ch) {
        const auto sent = std::chrono::steady_clock::now();
        const json answer = call("getRTC", id, ch);
        EXPECT_EQ(answer.find("exception").toText(), "Not connected to TCU") << answer.dump();
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s) << "at once";
    }
    void expectWorks(const std::string& id, int ch) {
        const json answer = call("getRTC", id, ch);
        EXPECT_FALSE(isException(answer)) << answer.dump();
    }

    sim::Site site_;
    std::unique_ptr<testsupport::DriverProcess> driver_;
};

}  // namespace

TEST_F(Reattach, UnpluggedWhileIdleIsLostOnceAndComesBackOnItsChannel) {
    start();
    const std::string port = tcu(0).portName();
    tcu(0).setClockOffset(std::chrono::seconds(3600));  // to be corrected when it comes back
    site_.unplug(0);
    const json lost = waitEvent("disconnect_indication", 0);
    EXPECT_EQ(lost.find("info").find("data").find("ch").toInt(), 0);
    EXPECT_EQ(lost.find("info").find("data").find("port").toText(), port);
    EXPECT_FALSE(lost.find("info").find("data").find("reason").toText().empty());
    expectNotConnected("idle-1", 0);

    site_.plug(0);
    const json back = waitEvent("connect_indication", 0);
    EXPECT_EQ(back.find("info").find("data").find("ip").dump(), "[10,1]");
    EXPECT_EQ(back.find("info").find("data").find("port").toText(), tcu(0).portName()) << "the port it is on now";
    EXPECT_LE(std::abs(tcu(0).clockOffset().count()), 2) << "the clock is corrected again";
    expectWorks("idle-2", 0);
    EXPECT_EQ(count("disconnect_indication"), 1u);
    EXPECT_EQ(count("channels"), 1u) << "no new channel";
}

// The device's entry goes from the device list while its port stays up: the
// listing alone tells the channel is lost, and the port is let go.
TEST_F(Reattach, AnEntryThatVanishesIsLostEvenWithoutAHangUp) {
    start();
    const std::string port = tcu(0).portName();
    site_.tree().remove(site_.ttyName(0));
    const json lost = waitEvent("disconnect_indication", 0);
    EXPECT_EQ(lost.find("info").find("data").find("reason").toText(), "unplugged (device removed)");
    EXPECT_EQ(lost.find("info").find("data").find("port").toText(), port);
    EXPECT_TRUE(tcu(0).waitDriverClosed(5s)) << "the port is closed";
    expectNotConnected("vanished-1", 0);
    site_.tree().addCp210x(site_.ttyName(0), port, site_.serial(0));
    waitEvent("connect_indication", 0);
    expectWorks("vanished-2", 0);
}

// Unplugged in the middle of something: the running job ends with one
// exception of its own, and the channel is lost once.
TEST_F(Reattach, UnpluggedDuringACommandOrAnUpload) {
    std::string upload = R"({"cmd":"SceneryUpload","id":"u","ch":0,"data":[)";
    for (int i = 1; i <= 6; ++i)
        upload += std::string(i > 1 ? "," : "") + R"({"hour":)" + std::to_string(i) +
                  R"(,"minute":0,"dom":1,"month":1,"days":127,"grNo":1,"br":50})";
    upload += "]}";
    struct Case {
        const char* name;
        std::string command;
        std::function<void(sim::Simulator&)> hold;  // keeps the job in its dialogue
        std::function<void(Reattach&, sim::Simulator&)> reached;  // waits until it is there
    } cases[] = {
        {"command", R"({"cmd":"getRTC","id":"c","ch":0})", [](sim::Simulator& t) { t.ignoreLetter('T', 1); },
         [](Reattach&, sim::Simulator& t) { ASSERT_TRUE(t.waitReceived("T", 10s)); }},
        {"upload", upload, [](sim::Simulator& t) { t.faultAt(sim::Simulator::Point::AfterEntry, 2, sim::Simulator::Fault::Silent); },
         [](Reattach& r, sim::Simulator&) {
             r.driver().waitFor([](const json& m) { return client::kindOf(m) == client::MessageKind::Progress && m.find("id").toText() == "u"; });
         }},
    };
    start();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = json::parse(c.command).find("id").toText();
        c.hold(tcu(0));
        driver().send(c.command);
        c.reached(*this, tcu(0));
        site_.unplug(0);
        waitEvent("disconnect_indication", 0);
        const json answer = answerOf(id);
        EXPECT_TRUE(isException(answer)) << answer.dump();
        site_.plug(0);
        waitEvent("connect_indication", 0);
        expectWorks(std::string("after-") + c.name, 0);
        EXPECT_EQ(answers(id), 1u) << "one final answer";
        EXPECT_EQ(count("disconnect_indication"), static_cast<std::size_t>(++round));
    }
}

TEST_F(Reattach, WhatWaitsInTheQueueFailsNotConnected) {
    start(1, {{"VARNO_TIMEOUT_DIVISOR", "1"}});  // the first command's wait outlasts the test's steps
    tcu(0).ignoreLetter('T', 1);  // the first command waits for its clock line
    send("getRTC", "q1", 0);
    ASSERT_TRUE(tcu(0).waitReceived("T", 10s));
    send("getRTC", "q2", 0);
    send("getRTC", "q3", 0);
    // Both are queued behind q1 once the driver has read them; a command
    // sent after them is answered after them.
    send("nosuch", "mark", 0);
    driver().waitForId("mark");
    site_.unplug(0);
    waitEvent("disconnect_indication", 0);
    EXPECT_TRUE(isException(answerOf("q1")));
    for (const char* id : {"q2", "q3"}) {
        const json answer = answerOf(id);
        EXPECT_EQ(answer.find("exception").toText(), "Not connected to TCU") << id << ": " << answer.dump();
    }
    site_.plug(0);
    waitEvent("connect_indication", 0);
    for (const char* id : {"q1", "q2", "q3"}) EXPECT_EQ(answers(id), 1u) << id;
}

TEST_F(Reattach, UnpluggedDuringInitialisation) {
    site_.add();
    tcu(0).setSilent(true);  // the init job waits for it
    driver_ = std::make_unique<testsupport::DriverProcess>(site_.environment());
    driver().waitForEvent("channels");
    ASSERT_TRUE(tcu(0).waitReceived("?", 10s));
    site_.unplug(0);
    waitEvent("disconnect_indication", 0);
    driver().waitForEvent("init_done");
    tcu(0).setSilent(false);
    site_.plug(0);
    waitEvent("connect_indication", 0);
    expectWorks("init-1", 0);
}

TEST_F(Reattach, AnotherSerialNumberIsANewChannel) {
    start();
    site_.unplug(0);
    waitEvent("disconnect_indication", 0);
    site_.plug(0, "OTHER");
    const json channels = driver().waitForEvent("channels");
    json list = channels.find("info").find("data");
    ASSERT_EQ(list.size(), 2u) << channels.dump();
    EXPECT_EQ(list.element(0).find("channel").toInt(), 0);
    EXPECT_TRUE(list.element(0).find("lost").toBool());
    EXPECT_EQ(list.element(1).find("channel").toInt(), 1);
    EXPECT_EQ(list.element(1).find("port").find("name").toText(), tcu(0).portName());
    EXPECT_EQ(list.element(1).find("lost").kind(), json::Undefined);
    waitEvent("connect_indication", 1);
    expectWorks("other-1", 1);
    expectNotConnected("other-0", 0);
}

TEST_F(Reattach, ANewTcuAtRunTimeGetsTheNextChannel) {
    start();
    const int added = site_.add();
    tcu(added).setAddress(10, 9);
    const json channels = driver().waitForEvent("channels");
    EXPECT_EQ(channels.find("info").find("data").size(), 2u) << channels.dump();
    const json hello = waitEvent("connect_indication", 1);
    EXPECT_EQ(hello.find("info").find("data").find("ip").dump(), "[10,9]");
    expectWorks("new-1", 1);
    expectWorks("new-0", 0);
    send("getRTC", "new-2", 2);
    driver().waitFor([](const json& m) {
        return isException(m) && m.find("exception").toText().find("Invalid channel 2") != std::string::npos;
    });
}

TEST_F(Reattach, TenRoundsLeaveNothingBehind) {
    start();
    const std::string proc = "/proc/" + std::to_string(driver().pid());
    expectWorks("warm", 0);
    const std::vector<std::string> fds = openFiles(proc);
    const std::size_t threads = entriesIn(proc + "/task");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const std::string r = std::to_string(round);
        site_.unplug(0);
        waitEvent("disconnect_indication", 0);
        expectNotConnected("gone-" + r, 0);
        site_.plug(0);
        waitEvent("connect_indication", 0);
        expectWorks("back-" + r, 0);
    }
    for (int round = 0; round < 10; ++round) {
        const std::string r = std::to_string(round);
        EXPECT_EQ(answers("gone-" + r), 1u) << r;
        EXPECT_EQ(answers("back-" + r), 1u) << r;
    }
    const std::vector<std::string> now = openFiles(proc);
    EXPECT_EQ(now.size(), fds.size()) << "now " << ::testing::PrintToString(now) << ", before "
                                      << ::testing::PrintToString(fds);
    EXPECT_EQ(entriesIn(proc + "/task"), threads);
    EXPECT_EQ(count("disconnect_indication"), 10u);
    EXPECT_EQ(count("connect_indication"), 11u);
}

TEST_F(Reattach, ADeviceThatCannotInitialiseIsGivenUpAndStaysLost) {
    start();
    site_.unplug(0);
    waitEvent("disconnect_indication", 0);
    tcu(0).setSilent(true);
    site_.plug(0);
    // Two reboots, then the failure reaches the host and the port is let go.
    const json failure = driver().waitFor(
        [](const json& m) { return isException(m) && m.find("ch").toInt() == 0; }, 60s);
    EXPECT_FALSE(failure.find("exception").toText().empty());
    EXPECT_TRUE(tcu(0).waitDriverClosed(10s)) << "the port is closed again";
    expectNotConnected("dead-1", 0);
    EXPECT_EQ(count("connect_indication", 0), 1u);
    // Plugged in anew (and able to answer), it comes back.
    tcu(0).setSilent(false);
    site_.unplug(0);
    site_.plug(0);
    waitEvent("connect_indication", 0);
    expectWorks("dead-2", 0);
    EXPECT_EQ(count("disconnect_indication"), 1u) << "lost once; the failed return was reported as a failure";
}
