// The real varnod with the real VarnoTCU and simulated TCUs, its clients on
// its socket: answers only to their sender, the picture replayed to a late
// client byte for byte, a client's quit and bad commands its own, a client
// that never reads cut off, the driver killed and started again, a hundred
// clients at once, SIGTERM.
#include <gtest/gtest.h>

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/ChildProcess.h"
#include "client/DriverClient.h"
#include "client/HubConnection.h"
#include "client/HubPath.h"
#include "client/Protocol.h"
#include "common/EventId.h"
#include "harness/DriverProcess.h"
#include "harness/WatchedProgram.h"
#include "harness/HubClient.h"
#include "harness/TestChild.h"
#include "harness/Broker.h"
#include "json/jsonx.h"
#include "sim/FakeSysfs.h"
#include "sim/Site.h"

namespace {

using namespace std::chrono_literals;
using harness::HubClient;
using jsonx::json;

std::string bin(const std::string& name) { return std::string(VARNO_BIN_DIR) + "/" + name; }

bool isFinal(const json& m) {
    const client::MessageKind kind = client::kindOf(m);
    return kind == client::MessageKind::Response || kind == client::MessageKind::Exception;
}
bool hasId(const json& m, const std::string& id) {
    return m.find("id").kind() == json::String && m.find("id").text() == id;
}
bool isEvent(const json& m, const std::string& event) { return m.find("info").find("event").toText() == event; }

std::size_t count(const std::vector<json>& history, const std::function<bool(const json&)>& pred) {
    return static_cast<std::size_t>(std::count_if(history.begin(), history.end(), pred));
}

// The process varnod runs as its driver: its one child.
int childOf(int pid) { return harness::firstChildOf(pid); }

bool alive(int pid) { return pid > 0 && ::kill(pid, 0) == 0; }

// This process connects as another user for a while: its effective ids and
// groups, which the kernel hands varnod as the peer's credentials.
class AsUser {
public:
    AsUser(uid_t uid, gid_t gid, std::vector<gid_t> groups) {
        saved_.resize(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
        const int n = ::getgroups(static_cast<int>(saved_.size()), saved_.data());
        saved_.resize(static_cast<std::size_t>(std::max(0, n)));
        ok_ = n >= 0 && ::setgroups(groups.size(), groups.data()) == 0 && ::setegid(gid) == 0 && ::seteuid(uid) == 0;
    }
    ~AsUser() {
        if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(saved_.size(), saved_.data()) != 0) std::abort();
    }
    bool ok() const { return ok_; }

private:
    std::vector<gid_t> saved_;
    bool ok_ = false;
};

class Hub : public ::testing::Test {
protected:
    // Starts varnod on a socket of its own with tcus simulated TCUs.
    void start(int tcus, const std::vector<std::string>& extra = {},
               const std::function<void(sim::Simulator&, int)>& setUp = {}) {
        for (int i = 0; i < tcus; ++i) {
            sim::Simulator& tcu = site_.tcu(site_.add());
            tcu.setMode('D');
            tcu.setClockOffset(0s);
            tcu.setFramePeriod(0ms);
            tcu.setAddress(12, 34 + i);
            tcu.setRadioAddress(1, 2, 3, 4 + i);
            if (setUp) setUp(tcu, i);
        }
        std::vector<std::string> args{"--socket", socket_, "--driver", bin("VarnoTCU")};
        args.insert(args.end(), extra.begin(), extra.end());
        std::map<std::string, std::string> env = site_.environment();
        env["VARNO_TIMEOUT_DIVISOR"] = "10";
        hub_ = std::make_unique<harness::WatchedProgram>(bin("varnod"), args, env);
        ASSERT_TRUE(hub_->waitOutput("varnod: serving " + socket_, 10s)) << hub_->output();
    }
    // varnod with another program as its driver.
    void startWithDriver(const std::vector<std::string>& driver) {
        std::vector<std::string> args{"--socket", socket_, "--driver"};
        args.insert(args.end(), driver.begin(), driver.end());
        hub_ = std::make_unique<harness::WatchedProgram>(bin("varnod"), args);
        ASSERT_TRUE(hub_->waitOutput("varnod: serving " + socket_, 10s)) << hub_->output();
    }
    HubClient& connect() {
        clients_.push_back(std::make_unique<HubClient>(socket_));
        return *clients_.back();
    }
    // A client that has seen the start-up end.
    HubClient& ready() {
        HubClient& c = connect();
        c.waitForEvent("init_done", 30s);
        return c;
    }
    // The simulated TCU behind a channel, after the "channels" event client
    // has seen: the driver numbers the ports in the order of their names.
    int tcuOn(const HubClient& client, int ch) { return tcuOn(client.history(), ch); }
    int tcuOn(const std::vector<json>& messages, int ch) {
        for (const json& m : messages) {
            if (!isEvent(m, "channels")) continue;
            for (const json& entry : m.find("info").find("data").items()) {
                if (entry.find("channel").toInt() != ch) continue;
                for (int i = 0; i < site_.size(); ++i)
                    if (site_.tcu(i).portName() == entry.find("port").find("name").text()) return i;
            }
        }
        ADD_FAILURE() << "no TCU on channel " << ch;
        return 0;
    }
    // varnod ends cleanly on SIGTERM, and its driver with it.
    void stop() {
        const int driver = childOf(hub_->pid());
        hub_->signal(SIGTERM);
        EXPECT_EQ(hub_->waitExit(20s), std::optional<int>(0)) << hub_->output();
        EXPECT_FALSE(alive(driver)) << "the driver outlived varnod";
    }

    harness::TempDir dir_;
    std::string socket_ = dir_.path() + "/varnod.sock";
    sim::Site site_;
    std::unique_ptr<harness::WatchedProgram> hub_;
    std::vector<std::unique_ptr<HubClient>> clients_;
};

TEST_F(Hub, TwoClientsWithTheSameIdsGetOnlyTheirOwnAnswers) {
    start(2);
    HubClient& a = ready();
    HubClient& b = ready();
    for (const char* id : {"1", "2", "3"}) {
        a.send(std::string(R"({"cmd":"getRTC","ch":0,"id":")") + id + "\"}");
        b.send(std::string(R"({"cmd":"getMAC","ch":1,"id":")") + id + "\"}");
    }
    a.send(R"({"cmd":"getIP","ch":1})");  // no id: its answer carries none either
    const auto answers = [](HubClient& c) {
        return count(c.history(), [](const json& m) { return isFinal(m) && m.find("id").toText() != common::kEventIdText; });
    };
    while (answers(a) < 4) a.next(20s);
    while (answers(b) < 3) b.next(20s);
    const int second = tcuOn(a, 1);
    const std::string ip1 = "[12," + std::to_string(34 + second) + "]";
    const std::string mac1 = "[1,2,3," + std::to_string(4 + second) + "]";
    EXPECT_EQ(count(a.history(), [&](const json& m) {
                  return isFinal(m) && m.find("id").kind() == json::String && m.find("id").text().empty() &&
                         m.find("result").dump() == ip1;
              }),
              1u);

    for (const char* id : {"1", "2", "3"}) {
        SCOPED_TRACE(id);
        // a asked for clocks on channel 0, b for radio addresses on 1.
        const auto answersTo = [&](HubClient& c) {
            return count(c.history(), [&](const json& m) { return hasId(m, id) && isFinal(m); });
        };
        EXPECT_EQ(answersTo(a), 1u);
        EXPECT_EQ(answersTo(b), 1u);
        for (const json& m : a.history())
            if (hasId(m, id) && isFinal(m)) {
                EXPECT_EQ(m.find("result").find("year").toInt(), 26) << m.dump();
            }
        for (const json& m : b.history())
            if (hasId(m, id) && isFinal(m)) {
                EXPECT_EQ(m.find("result").dump(), mac1) << m.dump();
            }
        // Progress of a's command reaches a alone.
        for (const json& m : b.history())
            if (hasId(m, id)) {
                EXPECT_EQ(m.find("ch").toInt(), 1) << m.dump();
            }
    }
    // No id of varnod's own leaks out.
    for (HubClient* c : {&a, &b})
        for (const json& m : c->history()) {
            EXPECT_NE(m.find("id").toText().rfind('#', 0), 0u) << m.dump();
        }
    stop();
}

TEST_F(Hub, ALateClientGetsThePictureByteForByteAsTheDriverWroteIt) {
    start(2);
    HubClient& early = connect();
    // The early client sees the start-up live; its messages are the
    // driver's bytes as they came.
    std::vector<std::string> live;
    for (;;) {
        const std::optional<std::string> raw = early.nextRaw(HubClient::Clock::now() + 30s);
        ASSERT_TRUE(raw) << "no init_done";
        const json m = json::parse(*raw);
        if (client::kindOf(m) == client::MessageKind::Info) live.push_back(*raw);
        if (isEvent(m, "init_done")) break;
    }
    ASSERT_EQ(live.size(), 5u);  // greeter, channels, two connect_indications, init_done
    EXPECT_NE(live[0][0], '\n') << "the greeter is written without a line feed";
    EXPECT_EQ(live[2][0], '\n') << "events of the main loop come after a line feed";

    HubClient& late = connect();
    std::vector<std::string> replayed;
    for (std::size_t i = 0; i < live.size(); ++i) {
        const std::optional<std::string> raw = late.nextRaw(HubClient::Clock::now() + 10s);
        ASSERT_TRUE(raw);
        replayed.push_back(*raw);
    }
    EXPECT_EQ(replayed, live);

    // A TCU pulled: the lost one's disconnect_indication replaces its
    // connect_indication in what a later client gets.
    std::vector<json> seen;
    for (const std::string& raw : live) seen.push_back(json::parse(raw));
    site_.unplug(tcuOn(seen, 1));
    const json lost = early.waitForEvent("disconnect_indication", 20s);
    EXPECT_EQ(lost.find("ch").toInt(), 1);
    HubClient& later = connect();
    std::vector<json> picture;
    for (int i = 0; i < 5; ++i) picture.push_back(later.next(10s));
    EXPECT_TRUE(isEvent(picture[2], "connect_indication"));
    EXPECT_EQ(picture[2].find("ch").toInt(), 0);
    EXPECT_TRUE(isEvent(picture[3], "disconnect_indication"));
    EXPECT_EQ(picture[3].find("ch").toInt(), 1);
    EXPECT_TRUE(isEvent(picture[4], "init_done"));
    stop();
}

TEST_F(Hub, AClientsQuitAndItsBadCommandsAreItsOwn) {
    start(1);
    HubClient& a = ready();
    HubClient& b = ready();
    const std::string tooLong = "{\"cmd\":\"getRTC\",\"x\":\"" + std::string(1100000, 'x') + "\"}";
    struct Case {
        const char* name;
        std::string bytes;
        std::string exception;  // how the error begins
    };
    const std::vector<Case> cases{
        {"no JSON", "xx{\x02", "STDIN read exceptionSTDIN parse error for string \"xx{\""},
        {"too long", tooLong + "\x02", "STDIN read exceptionSTDIN command longer than 1048576 bytes dropped: \"{\"cmd\":\"getRTC\""},
        {"a channel the driver has not", R"({"cmd":"getRTC", "ch":5, "id":"c5"})" "\x02",
         R"(STDIN read exceptionSTDIN parse error for string "{"cmd":"getRTC", "ch":5, "id":"c5"}")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.sendRaw(c.bytes);
        const json error = a.waitFor([](const json& m) { return client::kindOf(m) == client::MessageKind::Exception; }, 20s);
        EXPECT_EQ(error.find("exception").text().rfind(c.exception, 0), 0u) << error.dump();
    }
    // b heard none of it; its own round trip still works.
    b.send(R"({"cmd":"getRTC","ch":0,"id":"b1"})");
    b.waitForId("b1", 20s);
    EXPECT_EQ(count(b.history(), [](const json& m) { return client::kindOf(m) == client::MessageKind::Exception; }), 0u);

    // a's quit closes a alone; the driver and b go on.
    a.send(R"({"cmd":"quit"})");
    EXPECT_TRUE(a.waitClosed(10s));
    b.send(R"({"cmd":"getRTC","ch":0,"id":"b2"})");
    EXPECT_TRUE(b.waitForId("b2", 20s).find("result").kind() == json::Object);
    // A client that closes its input still gets its answers, then the end.
    HubClient& c = ready();
    c.send(R"({"cmd":"getRTC","ch":0,"id":"c1"})");
    c.endInput();
    EXPECT_TRUE(c.waitForId("c1", 20s).find("result").kind() == json::Object);
    EXPECT_TRUE(c.waitClosed(10s));
    stop();
}

// A command the driver's reader refuses gets the error the driver itself
// writes about it, word for word: the client's own text quoted, and its id
// named where the reader names one.
TEST_F(Hub, ARefusedCommandGetsTheDriversOwnErrorAboutIt) {
    start(1);
    HubClient& a = ready();
    // The reference: a driver of its own without TCUs, where channel 5 is
    // just as unknown.
    sim::Site empty;
    harness::DriverProcess straight(bin("VarnoTCU"), empty.environment());
    straight.waitForEvent("init_done", 30s);
    std::string accented;
    for (int i = 0; i < 200; ++i) accented += "\xc3\xa9";
    const std::vector<std::string> commands{
        R"({"cmd":"getRTC",  "ch" : 5,"id":"c5"})",
        R"({"cmd":"getRTC","ch":5})",
        R"({"cmd":"getRTC","ch":5,"id":""})",
        R"({"cmd":"getRTC","ch":5,"id":7})",
        R"({"cmd":"getRTC","ch":5,"id":1.5})",
        R"({"cmd":"getRTC","ch":5,"id":null})",
        R"({"cmd":"getRTC","ch":5,"id":"long","x":")" + accented + "\"}",
        R"({"x":")" + accented + R"(","cmd":"getRTC","ch":5,"id":"late"})",
    };
    const auto isException = [](const json& m) { return client::kindOf(m) == client::MessageKind::Exception; };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command.substr(0, 60));
        straight.send(command);
        a.send(command);
        const json own = straight.waitFor(isException, 20s);
        const json shared = a.waitFor(isException, 20s);
        EXPECT_EQ(shared, own) << "through varnod: " << shared.dump() << "\nthe driver's: " << own.dump();
    }
    stop();
}

// varnod's own lines reach its standard error whole, each in one write: its
// driver writes to the same place, and a line written in pieces has the
// driver's lines cut into it. A stream of records shows every write apart.
TEST_F(Hub, ItsOwnLinesReachStandardErrorWholeEachInOneWrite) {
    int records[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, records), 0);
    site_.tcu(site_.add()).setMode('D');
    client::ChildOptions options;
    options.program = bin("varnod");
    options.args = {"--socket", socket_, "--driver", bin("VarnoTCU")};
    options.env = site_.environment();
    options.in = options.out = client::ChildStream::Null;
    options.err = client::ChildStream::Inherit;
    std::unique_ptr<client::ChildProcess> hub;
    {
        // This process's standard error is the records' end for as long as
        // the start takes.
        const int saved = ::dup(STDERR_FILENO);
        ASSERT_GE(saved, 0);
        ASSERT_EQ(::dup2(records[1], STDERR_FILENO), STDERR_FILENO);
        try {
            hub = std::make_unique<client::ChildProcess>(harness::testChild(options));
        } catch (...) {
        }
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    ::close(records[1]);
    ASSERT_TRUE(hub);
    // varnod's records until one begins with what, or none within the bound.
    std::vector<std::string> seen;
    const auto recordOf = [&](const std::string& what) -> std::optional<std::string> {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{records[0], POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) continue;
            char buffer[4096];
            const ssize_t n = ::recv(records[0], buffer, sizeof buffer, 0);
            if (n <= 0) break;
            const std::string record(buffer, static_cast<std::size_t>(n));
            if (record.rfind("varnod: ", 0) != 0) continue;  // the driver's
            seen.push_back(record);
            if (record.rfind(what, 0) == 0) return record;
        }
        return std::nullopt;
    };
    const std::optional<std::string> serving = recordOf("varnod: serving");
    ASSERT_TRUE(serving) << ::testing::PrintToString(seen);
    EXPECT_EQ(*serving, "varnod: serving " + socket_ + " with " + bin("VarnoTCU") + "\n");
    HubClient& client = connect();
    client.waitForEvent("init_done", 30s);
    ASSERT_EQ(::kill(childOf(hub->pid()), SIGKILL), 0);
    const std::optional<std::string> ended = recordOf("varnod: the driver ended");
    ASSERT_TRUE(ended) << ::testing::PrintToString(seen);
    EXPECT_EQ(*ended, "varnod: the driver ended (ended by signal 9)\n");
    client.waitForEvent("init_done", 30s);
    hub->signal(SIGTERM);
    EXPECT_EQ(hub->waitExit(std::chrono::steady_clock::now() + 20s), std::optional<int>(0));
    ::close(records[0]);
}

TEST_F(Hub, AClientThatNeverReadsIsCutOffAndTheOthersKeepTheirRoundTrip) {
    start(3);
    HubClient& reader = ready();
    HubClient& sleeper = ready();
    // The sleeper floods two channels and reads nothing: its answers and the
    // monitor lines of every command pile up for it.
    std::string burst;
    for (int i = 0; i < 3000; ++i)
        burst += R"({"cmd":"getRTC","ch":)" + std::to_string(i % 2) + R"(,"id":"s)" + std::to_string(i) + "\"}\x02";
    sleeper.sendRaw(burst);
    // The reader keeps reading meanwhile (the flood's monitor lines reach
    // it too), so that only the sleeper falls behind.
    const auto deadline = HubClient::Clock::now() + 60s;
    while (!hub_->waitOutput("cut off: more than 1 MiB waited for it", 10ms)) {
        ASSERT_LT(HubClient::Clock::now(), deadline) << hub_->output();
        while (reader.nextRaw(HubClient::Clock::now())) {
        }
    }
    EXPECT_EQ(hub_->output().find(" cut off"), hub_->output().rfind(" cut off")) << "more than one cut off:\n"
                                                                                 << hub_->output();
    for (int i = 0; i < 20; ++i) {
        const std::string id = "r" + std::to_string(i);
        reader.send(R"({"cmd":"getRTC","ch":2,"id":")" + id + "\"}");
        EXPECT_EQ(reader.waitForId(id, 30s).find("result").kind(), json::Object) << id;
    }
    // What the kernel held for the sleeper, then the end.
    EXPECT_TRUE(sleeper.waitClosed(30s));
    stop();
}

TEST_F(Hub, TheDriverKilledEveryClientIsToldAndTheTcusComeBack) {
    start(2);
    HubClient& a = ready();
    HubClient& b = ready();
    sim::Simulator& first = site_.tcu(tcuOn(a, 0));
    first.setAnswerDelay(1000ms);
    a.send(R"({"cmd":"getRTC","ch":0,"id":"slow"})");
    b.send(R"({"cmd":"getRTC","ch":0,"id":"queued"})");
    // The command is under way when the driver dies.
    a.waitFor([](const json& m) { return hasId(m, "slow") && client::kindOf(m) == client::MessageKind::Progress; }, 20s);
    const int driver = childOf(hub_->pid());
    ASSERT_GT(driver, 0);
    ASSERT_EQ(::kill(driver, SIGKILL), 0);
    first.setAnswerDelay(0ms);

    for (HubClient* c : {&a, &b}) {
        std::set<int> told;
        for (int i = 0; i < 2; ++i) {
            const json m = c->waitForEvent("disconnect_indication", 20s);
            told.insert(static_cast<int>(m.find("ch").toInt()));
            EXPECT_EQ(m.find("id").text(), common::kEventIdText);
            EXPECT_NE(m.find("info").find("data").find("reason").text().find("ended by signal 9"), std::string::npos)
                << m.dump();
        }
        EXPECT_EQ(told, (std::set<int>{0, 1}));
    }
    const json slow = a.waitForId("slow", 10s);
    EXPECT_EQ(slow.find("exception").text(), "Driver restarted");
    EXPECT_EQ(slow.find("ch").toInt(), 0);
    EXPECT_EQ(b.waitForId("queued", 10s).find("exception").text(), "Driver restarted");

    // A new driver: its start-up live, both TCUs back.
    for (HubClient* c : {&a, &b}) {
        c->waitForEvent("greeter", 20s);
        std::set<int> back;
        while (back.size() < 2) back.insert(static_cast<int>(c->waitForEvent("connect_indication", 30s).find("ch").toInt()));
        c->waitForEvent("init_done", 30s);
    }
    EXPECT_NE(childOf(hub_->pid()), driver);
    a.send(R"({"cmd":"getRTC","ch":0,"id":"again"})");
    EXPECT_EQ(a.waitForId("again", 20s).find("result").kind(), json::Object);
    // Each command had its one answer.
    EXPECT_EQ(count(a.history(), [](const json& m) { return hasId(m, "slow") && isFinal(m); }), 1u);
    stop();
}

TEST_F(Hub, AHundredClientsWithCommandsInFlightGetEachAnswerOnce) {
    start(2);
    constexpr int kClients = 100;
    std::vector<HubClient*> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(&connect());
    // Every client the same ids, on both channels, all at once.
    for (HubClient* c : clients)
        c->sendRaw(R"({"cmd":"getRTC","ch":0,"id":"1"})" "\x02" R"({"cmd":"getMAC","ch":1,"id":"2"})" "\x02"
                   R"({"cmd":"getIP","ch":0,"id":"3"})" "\x02");
    std::vector<int> answered(kClients, 0);
    int done = 0;
    const auto deadline = HubClient::Clock::now() + 60s;
    while (done < kClients && HubClient::Clock::now() < deadline) {
        std::vector<pollfd> fds;
        for (HubClient* c : clients) fds.push_back({c->fd(), POLLIN, 0});
        ASSERT_GT(::poll(fds.data(), fds.size(), 10000), 0) << "no client heard anything for 10 s";
        for (int i = 0; i < kClients; ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            while (const std::optional<std::string> raw = clients[i]->nextRaw(HubClient::Clock::now())) {
                const json m = json::parse(*raw);
                if (!isFinal(m) || m.find("id").text() == common::kEventIdText) continue;
                const int before = answered[i];
                answered[i] |= 1 << (std::stoi(m.find("id").text()) - 1);
                EXPECT_NE(answered[i], before) << "client " << i << " got a second answer: " << m.dump();
                EXPECT_EQ(m.find("result").kind() == json::Undefined, false) << m.dump();
                if (answered[i] == 7) ++done;
            }
        }
    }
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(answered[i], 7) << "client " << i;
    stop();
}

TEST_F(Hub, SigtermQuitsTheDriverAndRemovesTheSocket) {
    start(1);
    HubClient& a = ready();
    const int driver = childOf(hub_->pid());
    ASSERT_TRUE(alive(driver));
    stop();
    EXPECT_TRUE(a.waitClosed(5s));
    struct stat info {};
    EXPECT_NE(::stat(socket_.c_str(), &info), 0) << "the socket stayed behind";
}

TEST_F(Hub, AHostOnTheSharedDriverRunsItsCommandsAndItsQuitLeavesVarnodRunning) {
    start(1);
    HubClient& other = ready();
    client::DriverOptions options;
    options.use = client::DriverOptions::Use::Hub;
    options.hubPath = socket_;
    options.program = "/nonexistent/VarnoTCU";  // not started: varnod's driver serves
    {
        client::DriverClient host(options);
        EXPECT_TRUE(host.shared());
        EXPECT_EQ(host.driverText(), "varnod at " + socket_);
        const client::Installation& installation = host.waitReady({});
        ASSERT_EQ(installation.channels.size(), 1u);
        EXPECT_TRUE(installation.channels[0].connected);
        json command;
        command.member("cmd") = "getRTC";
        command.member("ch") = 0;
        EXPECT_EQ(host.call(command, {}).find("result").find("year").toInt(), 26);
        EXPECT_EQ(host.quit(), 0);
    }
    // varnod and its driver run on for the others.
    other.send(R"({"cmd":"getRTC","ch":0,"id":"after"})");
    EXPECT_EQ(other.waitForId("after", 20s).find("result").kind(), json::Object);
    stop();
}

// Without --hub a host looks for the user's socket, then the system's, and
// uses the first one a varnod answers on. The system's stands in a folder
// of the test's: whatever varnod this machine runs stays out of it.
TEST_F(Hub, AHostFindsVarnodAtTheUsersSocketAndNotASocketLeftBehind) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string before = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    const std::vector<std::string> paths = client::hubPaths();
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(client::hubPaths(), std::vector<std::string>{client::kSystemHubPath}) << "without a runtime folder";
    if (saved) ::setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
    const std::string user = dir_.path() + "/varno/varnod.sock";
    ASSERT_EQ(paths, (std::vector<std::string>{user, client::kSystemHubPath}));

    const std::vector<std::string> looked{user, dir_.path() + "/system.sock"};
    EXPECT_EQ(client::connectToFirstHub(looked), nullptr) << "no socket at all";
    socket_ = user;
    start(1);
    {
        const std::unique_ptr<client::HubConnection> found = client::connectToFirstHub(looked);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->path(), user);
    }
    hub_->signal(SIGKILL);  // gone without removing its socket
    ASSERT_TRUE(hub_->waitExit(10s));
    ASSERT_EQ(::access(user.c_str(), F_OK), 0);
    EXPECT_EQ(client::connectToFirstHub(looked), nullptr) << "a socket nobody serves";
    // Past the one left behind to the system's.
    socket_ = looked[1];
    start(0);
    {
        const std::unique_ptr<client::HubConnection> found = client::connectToFirstHub(looked);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->path(), looked[1]);
    }
    stop();
}

TEST_F(Hub, OnlyTheSocketsOwnerAndGroupMayConnectWhateverTheFileMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "connecting as another user needs root";
    start(1);
    // The file's mode lets anyone in: only the peer check stands in the way.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(socket_.c_str(), 0666), 0);
    struct stat socket {};
    ASSERT_EQ(::stat(socket_.c_str(), &socket), 0);
    const uid_t nobody = 65534;
    {
        std::unique_ptr<HubClient> stranger;
        {
            AsUser as(nobody, nobody, {});
            ASSERT_TRUE(as.ok());
            stranger = std::make_unique<HubClient>(socket_);
        }
        const json refused = stranger->next(10s);
        EXPECT_EQ(refused.find("exception").text(), "Connection refused");
        EXPECT_NE(refused.find("reason").text().find("user 65534 is neither the owner"), std::string::npos) << refused.dump();
        EXPECT_TRUE(stranger->waitClosed(10s));
        EXPECT_TRUE(hub_->waitOutput("refused a connection", 10s)) << hub_->output();
    }
    {
        // A host refused is told why, not only that the connection closed.
        client::DriverOptions options;
        options.use = client::DriverOptions::Use::Hub;
        options.hubPath = socket_;
        std::unique_ptr<client::DriverClient> host;
        {
            AsUser as(nobody, nobody, {});
            ASSERT_TRUE(as.ok());
            host = std::make_unique<client::DriverClient>(options);
        }
        try {
            host->waitReady({});
            ADD_FAILURE() << "a refused host found its start-up done";
        } catch (const client::DriverError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("Connection refused"), std::string::npos) << text;
            EXPECT_NE(text.find("user 65534 is neither the owner"), std::string::npos) << text;
        }
    }
    {
        // In the socket's group as a supplementary group: welcome.
        std::unique_ptr<HubClient> member;
        {
            AsUser as(nobody, nobody, {socket.st_gid});
            ASSERT_TRUE(as.ok());
            member = std::make_unique<HubClient>(socket_);
        }
        EXPECT_TRUE(isEvent(member->next(10s), "greeter"));
    }
    stop();
}

// Why a TCU is missing is part of the picture: a late client hears the
// start-up's failure as the driver wrote it.
TEST_F(Hub, ALateClientHearsWhyATcuDidNotComeUp) {
    // A second port listed whose device is not there.
    sim::TtyEntry gone;
    gone.ttyName = "ttyUSB9";
    gone.devName = "varno-no-such-port";
    gone.driver = "cp210x";
    gone.manufacturer = "Silicon Labs";
    gone.product = "CP2102 USB to UART Bridge Controller";
    site_.tree().add(gone);
    start(1);
    HubClient& early = ready();
    const auto found = std::find_if(early.history().begin(), early.history().end(), [](const json& m) {
        return client::kindOf(m) == client::MessageKind::Exception && m.find("ch").kind() != json::Undefined;
    });
    ASSERT_NE(found, early.history().end()) << [&] { std::string t; for (const json& m : early.history()) t += m.dump() + "\n"; return t; }();
    const json given = *found;
    EXPECT_EQ(given.find("reason").text(), "no such device") << given.dump();
    HubClient& late = ready();
    EXPECT_EQ(count(late.history(), [&](const json& m) { return m == given; }), 1u);
    harness::WatchedProgram varno(bin("varno"), {"--hub", socket_, "ports"});
    EXPECT_EQ(varno.waitExit(60s), std::optional<int>(0)) << varno.output();
    EXPECT_NE(varno.output().find("not connected: " + given.find("exception").text()), std::string::npos) << varno.output();
    stop();
}

// varno through varnod: named with --hub, or found at the user's socket.
TEST_F(Hub, VarnoRunsItsCommandThroughVarnodAndSaysSo) {
    start(1);
    HubClient& watcher = ready();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int code;
        std::string output;  // what its output holds
    };
    const std::string runtime = dir_.path() + "/runtime";
    const std::vector<Case> cases{
        {"ports, named", {"--hub", socket_, "ports"}, {}, 0, "\ndriver: shared, varnod at " + socket_ + "\n"},
        {"rtc, named", {"--hub", socket_, "--json", "rtc"}, {}, 0, "\"offset_s\":"},
        {"no varnod there", {"--hub", dir_.path() + "/none.sock", "rtc"}, {}, 1,
         "varno: cannot connect to varnod at " + dir_.path() + "/none.sock"},
        {"--hub and --no-hub", {"--hub", socket_, "--no-hub", "rtc"}, {}, 2, "--hub and --no-hub ask for two drivers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::WatchedProgram varno(bin("varno"), c.args, c.env);
        EXPECT_EQ(varno.waitExit(60s), std::optional<int>(c.code)) << varno.output();
        EXPECT_NE(varno.output().find(c.output), std::string::npos) << varno.output();
    }
    // Found without --hub at $XDG_RUNTIME_DIR/varno/varnod.sock.
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((runtime + "/varno").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(socket_.c_str(), (runtime + "/varno/varnod.sock").c_str()), 0);
    harness::WatchedProgram found(bin("varno"), {"ports"}, {{"XDG_RUNTIME_DIR", runtime}});
    EXPECT_EQ(found.waitExit(60s), std::optional<int>(0)) << found.output();
    EXPECT_NE(found.output().find("driver: shared, varnod at " + runtime + "/varno/varnod.sock"), std::string::npos)
        << found.output();
    // Meanwhile another client saw the commands' monitor lines and none of
    // their answers: everything before its own answer is in its history.
    watcher.send(R"({"cmd":"getIP","ch":0,"id":"w"})");
    watcher.waitForId("w", 20s);
    EXPECT_EQ(count(watcher.history(), isFinal), 1u);
    EXPECT_GT(count(watcher.history(), [](const json& m) { return client::kindOf(m) == client::MessageKind::Monitor; }), 0u);
    stop();
}

TEST_F(Hub, ADriverThatKeepsEndingIsStartedFiveTimesAMinuteThenVarnodGivesUp) {
    // A "driver" that ends at the first byte of a command.
    startWithDriver({"/bin/sh", "--", "-c", "head -c 1 >/dev/null"});
    HubClient& a = connect();
    for (int end = 1; end <= 6; ++end) {
        const std::string id = "k" + std::to_string(end);
        a.send(R"({"cmd":"getRTC","id":")" + id + "\"}");
        EXPECT_EQ(a.waitForId(id, 10s).find("exception").text(), "Driver restarted") << end;
    }
    const json given = a.waitFor([](const json& m) { return client::kindOf(m) == client::MessageKind::Exception; }, 10s);
    EXPECT_EQ(given.find("exception").text(), "Driver restarted too often");
    EXPECT_NE(given.find("reason").text().find("6 times within 60 s"), std::string::npos) << given.dump();
    EXPECT_TRUE(a.waitClosed(10s));
    EXPECT_EQ(hub_->waitExit(10s), std::optional<int>(1));
    EXPECT_NE(hub_->output().find("varnod: Driver restarted too often: it ended 6 times within 60 s"), std::string::npos)
        << hub_->output();
}

// Under socket activation systemd holds the socket and starts varnod at the
// first connection; systemd-socket-activate plays systemd's part.
TEST_F(Hub, StartedBySocketActivationItServesThePassedSocketAndLeavesIt) {
    const std::string activate = "/usr/bin/systemd-socket-activate";
    if (::access(activate.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << activate << " (package systemd)";
    sim::Simulator& tcu = site_.tcu(site_.add());
    tcu.setMode('D');
    tcu.setClockOffset(0s);
    hub_ = std::make_unique<harness::WatchedProgram>(
        activate, std::vector<std::string>{"-l", socket_, "-E", "VARNO_SYSFS_ROOT=" + site_.root(), bin("varnod"),
                                           "--driver", bin("VarnoTCU")});
    ASSERT_TRUE(hub_->waitOutput("Listening on " + socket_, 10s)) << hub_->output();
    HubClient& a = connect();
    a.waitForEvent("init_done", 30s);
    EXPECT_NE(hub_->output().find("varnod: serving the socket systemd passed"), std::string::npos) << hub_->output();
    a.send(R"({"cmd":"getRTC","ch":0,"id":"1"})");
    EXPECT_EQ(a.waitForId("1", 20s).find("result").kind(), json::Object);
    stop();
    struct stat info {};
    EXPECT_EQ(::stat(socket_.c_str(), &info), 0) << "varnod removed a socket it did not make";
}

}  // namespace
