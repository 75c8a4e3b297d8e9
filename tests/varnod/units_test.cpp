// What varnod's TCUs have heard since it started: the units query varnod
// answers itself, and `varno units --since-start` through it, with the
// real VarnoTCU and simulated TCUs.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "client/FrameDecoder.h"
#include "client/Protocol.h"
#include "client/SiteUnits.h"
#include "client/UnitJson.h"
#include "harness/Broker.h"
#include "harness/WatchedProgram.h"
#include "harness/HubClient.h"
#include "json/jsonx.h"
#include "sim/Site.h"

namespace {

using namespace std::chrono_literals;
using harness::HubClient;
using jsonx::json;

std::string bin(const std::string& name) { return std::string(VARNO_BIN_DIR) + "/" + name; }

class HubUnits : public ::testing::Test {
protected:
    // varnod with two TCUs, 12.34 and 12.35, hearing three units each; a
    // client that has seen a frame of every unit of both.
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            sim::Simulator& tcu = site_.tcu(site_.add());
            tcu.setMode('D');
            tcu.setClockOffset(0s);
            tcu.setAddress(12, 34 + i);
            tcu.setUnits(3);
            tcu.setFramePeriod(20ms);
            tcu.emitFrames(true);
        }
        std::map<std::string, std::string> env = site_.environment();
        env["VARNO_TIMEOUT_DIVISOR"] = "10";
        hub_ = std::make_unique<harness::WatchedProgram>(bin("varnod"),
                                                       std::vector<std::string>{"--socket", socket_, "--driver", bin("VarnoTCU")}, env);
        ASSERT_TRUE(hub_->waitOutput("varnod: serving " + socket_, 10s)) << hub_->output();
        client_ = std::make_unique<HubClient>(socket_);
        std::set<std::string> heard;
        client_->waitFor(
            [&](const json& m) {
                if (client::kindOf(m) != client::MessageKind::Monitor) return false;
                const auto frame = client::decodeFrame(client::monitorLine(m));
                if (frame && frame->direction == "RX")
                    heard.insert(std::to_string(frame->ip[1]) + "." + std::to_string(frame->ip[3]) + "." +
                                 std::to_string(frame->ip[2]));
                return heard.size() == 6;
            },
            30s);
    }
    void TearDown() override {
        if (!hub_) return;
        hub_->signal(SIGTERM);
        EXPECT_EQ(hub_->waitExit(20s), std::optional<int>(0)) << hub_->output();
    }

    // The addresses of the units of one entry of the query's result.
    static std::vector<std::string> addresses(const json& entry) {
        std::vector<std::string> out;
        for (const json& u : entry.find("units").items()) out.push_back(u.find("address").text());
        return out;
    }

    harness::TempDir dir_;
    std::string socket_ = dir_.path() + "/varnod.sock";
    sim::Site site_;
    std::unique_ptr<harness::WatchedProgram> hub_;
    std::unique_ptr<HubClient> client_;
};

TEST_F(HubUnits, TheQueryAnswersEveryTcusUnitsOrOnesAndOnlyToItsSender) {
    HubClient other(socket_);
    client_->send(R"({"cmd":"hubUnits","id":"u1"})");
    const json all = client_->waitForId("u1");
    ASSERT_EQ(all.find("result").kind(), json::Array) << all.dump();
    ASSERT_EQ(all.find("result").size(), 2u) << all.dump();
    std::map<std::string, std::vector<std::string>> byTcu;
    for (const json& entry : all.find("result").items()) {
        const std::vector<std::string> got = addresses(entry);
        ASSERT_EQ(got.size(), 3u) << entry.dump();
        // The channel's TCU is the one whose address its units carry.
        byTcu[got[0].substr(0, 5)] = got;
        for (const json& u : entry.find("units").items()) {
            EXPECT_GE(u.find("frames").toInt(), 1) << u.dump();
            EXPECT_FALSE(u.find("quiet").toBool()) << u.dump();
        }
    }
    EXPECT_EQ(byTcu["12.34"], (std::vector<std::string>{"12.34.0.1", "12.34.0.2", "12.134.0.1"}));
    EXPECT_EQ(byTcu["12.35"], (std::vector<std::string>{"12.35.0.1", "12.35.0.2", "12.135.0.1"}));

    client_->send(R"({"cmd":"hubUnits","id":"u2","ch":1})");
    const json one = client_->waitForId("u2");
    ASSERT_EQ(one.find("result").size(), 1u) << one.dump();
    EXPECT_EQ(one.find("result").items()[0].find("ch").toInt(), 1);
    client_->send(R"({"cmd":"hubUnits","id":"u3","ch":"one"})");
    EXPECT_EQ(client_->waitForId("u3").find("exception").toText(), "Invalid \"ch\": a channel number expected");

    // The other client was asked nothing and is answered nothing.
    other.send(R"({"cmd":"getIP","ch":0,"id":"mine"})");
    other.waitForId("mine", 20s);
    for (const json& m : other.history()) {
        EXPECT_NE(m.find("id").toText().rfind('u', 0), 0u) << m.dump();
    }
}

TEST_F(HubUnits, VarnoSinceStartListsWhatVarnodHeardAndAUnitFallenQuiet) {
    {
        harness::WatchedProgram varno(bin("varno"), {"--hub", socket_, "--json", "units", "--since-start"});
        ASSERT_EQ(varno.waitExit(30s), std::optional<int>(0)) << varno.output();
        const json list = json::parse(varno.output());
        ASSERT_EQ(list.size(), 6u) << varno.output();
        std::vector<std::string> order;
        for (const json& u : list.items()) order.push_back(u.find("address").text());
        EXPECT_EQ(order, (std::vector<std::string>{"12.34.0.1", "12.34.0.2", "12.35.0.1", "12.35.0.2", "12.134.0.1",
                                                   "12.135.0.1"}));
    }
    // A unit falls quiet; with quiet after one second varno says so once a
    // second has passed since varnod last heard it, and the others go on.
    site_.tcu(0).setUnitQuiet({12, site_.tcu(0).address()[1], 0, 2}, true);
    const std::string fallen = "12." + std::to_string(site_.tcu(0).address()[1]) + ".0.2";
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    bool quiet = false;
    std::string last;
    while (!quiet && std::chrono::steady_clock::now() < deadline) {
        harness::WatchedProgram varno(bin("varno"), {"--hub", socket_, "--json", "units", "--since-start", "--quiet-after", "1"});
        ASSERT_EQ(varno.waitExit(30s), std::optional<int>(0)) << varno.output();
        last = varno.output();
        const json list = json::parse(last);
        for (const json& u : list.items()) {
            if (u.find("address").text() == fallen) {
                quiet = u.find("quiet").toBool();
            } else if (u.find("address").text() == "12.134.0.1") {
                EXPECT_FALSE(u.find("quiet").toBool()) << last;
            }
        }
        // Each round asks again only after more frames of a unit still heard.
        for (int frames = 0; frames < 5 && !quiet;) {
            const json m = client_->waitFor([](const json& x) { return client::kindOf(x) == client::MessageKind::Monitor; }, 10s);
            const auto frame = client::decodeFrame(client::monitorLine(m));
            if (frame && frame->ip == std::array<int, 4>{12, 134, 0, 1}) ++frames;
        }
    }
    EXPECT_TRUE(quiet) << last;
}

// A restarted driver numbers the channels afresh: each TCU's units stay with
// it (known by its USB serial), under whatever channel it has now, and a TCU
// that comes back later finds its own again.
TEST_F(HubUnits, EachTcusUnitsFollowItWhenARestartedDriverNumbersTheChannelsAfresh) {
    // The first sighting of each unit of both TCUs, by address.
    const auto sightings = [this](const std::string& id) {
        client_->send(R"({"cmd":"hubUnits","id":")" + id + "\"}");
        const json answer = client_->waitForId(id);
        std::map<int, std::map<std::string, std::string>> out;  // ch -> address -> first_seen
        for (const json& entry : answer.find("result").items())
            for (const json& u : entry.find("units").items())
                out[static_cast<int>(entry.find("ch").toInt())][u.find("address").text()] = u.find("first_seen").text();
        return out;
    };
    std::map<std::string, std::string> firstSeen;
    for (const auto& [ch, units] : sightings("before")) {
        (void)ch;
        firstSeen.insert(units.begin(), units.end());
    }
    ASSERT_EQ(firstSeen.size(), 6u);

    // TCU 12.34 is unplugged, then the driver dies: the new one finds only
    // 12.35, on channel 0.
    site_.unplug(0);
    client_->waitForEvent("disconnect_indication", 20s);
    const int driver = harness::firstChildOf(hub_->pid());
    ASSERT_GT(driver, 0);
    ASSERT_EQ(::kill(driver, SIGKILL), 0);
    client_->waitForEvent("greeter", 20s);
    const json back = client_->waitForEvent("connect_indication", 30s);
    ASSERT_EQ(back.find("info").find("data").find("ch").toInt(), 0) << back.dump();
    const auto afterRestart = sightings("after");
    ASSERT_EQ(afterRestart.size(), 1u);
    ASSERT_EQ(afterRestart.begin()->first, 0);
    for (const auto& [address, first] : afterRestart.at(0)) {
        EXPECT_EQ(address.substr(0, 6) == "12.35." || address.substr(0, 7) == "12.135.", true) << address;
        EXPECT_EQ(first, firstSeen[address]) << address;
    }

    // 12.34 is plugged back: a new channel, and its units from before.
    site_.plug(0);
    json again;
    do {
        again = client_->waitForEvent("connect_indication", 30s);
    } while (again.find("info").find("data").find("ch").toInt() != 1);
    const auto replugged = sightings("replugged");
    ASSERT_EQ(replugged.count(1), 1u);
    for (const std::string address : {"12.34.0.1", "12.34.0.2", "12.134.0.1"}) {
        ASSERT_EQ(replugged.at(1).count(address), 1u) << address;
        EXPECT_EQ(replugged.at(1).at(address), firstSeen[address]) << address;
    }
    for (const auto& [address, first] : replugged.at(1)) EXPECT_NE(address.substr(0, 6), "12.35.") << address;
}

// A TCU that hears more units than its table keeps: varnod says so once on
// its log, and varno --since-start to its reader, with the units kept.
TEST(HubUnitsBound, AFullTableIsNotedOnVarnodsLogAndByVarnoSinceStart) {
    sim::Site site;
    sim::Simulator& tcu = site.tcu(site.add());
    tcu.setClockOffset(0s);
    tcu.setUnits(4200);
    tcu.setFramesPerSecond(6000);
    std::map<std::string, std::string> env = site.environment();
    env["VARNO_TIMEOUT_DIVISOR"] = "10";
    harness::TempDir dir;
    const std::string socket = dir.path() + "/varnod.sock";
    harness::WatchedProgram hub(bin("varnod"), {"--socket", socket, "--driver", bin("VarnoTCU")}, env);
    const std::string note = client::SiteUnits::fullNote(0, 4096);
    ASSERT_TRUE(hub.waitOutput("varnod: " + note, 60s)) << hub.output().substr(0, 2000);
    harness::WatchedProgram varno(bin("varno"), {"--hub", socket, "--json", "units", "--since-start"});
    ASSERT_EQ(varno.waitExit(30s), std::optional<int>(0)) << varno.output().substr(0, 2000);
    const std::string out = varno.output();
    EXPECT_NE(out.find("varno: note: " + note + "\n"), std::string::npos) << out.substr(0, 2000);
    const std::size_t list = out.find('[');
    ASSERT_NE(list, std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(json::parse(out.substr(list)).size(), 4096u);
    EXPECT_EQ(hub.output().find(note), hub.output().rfind(note)) << "noted more than once";
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.waitExit(20s), std::optional<int>(0));
}

}  // namespace
