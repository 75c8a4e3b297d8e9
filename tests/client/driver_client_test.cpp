// The driver client against small scripted drivers: the start-up record,
// a command's progress, monitor lines and failure with its reason, a driver
// that ends or falls silent, an interrupt, a driver that ignores quit, and a
// monitor through a quiet spell longer than the silence bound.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "client/DriverClient.h"
#include "client/Interrupt.h"

namespace {

using namespace std::chrono_literals;

// A driver played by the shell: its output is script's, NUL bytes and all.
client::DriverOptions scripted(const std::string& script) {
    client::DriverOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", script};
    return o;
}

const std::string kStartup =
    R"(printf '{"id":"e","info":{"data":[{"channel":0,"port":{"desc":"d0","name":"/dev/a"}},{"channel":1,"port":{"desc":"d1","name":"/dev/b"}}],"event":"channels"}}\0';)"
    R"(printf '\n{"ch":0,"id":"e","info":{"data":{"ch":0,"ip":[1,2],"mac":[3,4,5,6],"rm":false},"event":"connect_indication"}}\0';)"
    R"(printf '\n{"ch":1,"exception":"No answer from TCU","id":"e","tm":5}\0';)"
    R"(printf 'a diagnostic line\n' >&2;)"
    R"(printf '\n{"id":"e","info":{"event":"init_done"}}\0';)";

TEST(DriverClient, StartupRecordThenACommandThatFails) {
    client::DriverClient driver(scripted(kStartup +
        R"(read command; printf '%s\n' "$command" >&2;)"
        R"(printf '\n{"ch":0,"id":"varno-1","progress":50,"tm":1}\0\n{"ch":0,"id":"e","monitor":"TX[0]: ?","tm":2}\0';)"
        R"(printf '\n{"ch":0,"exception":"Write failed","id":"varno-1","reason":"device unplugged","tm":3}\0';)"
        R"(read quit; printf '%s\n' "$quit" >&2; exit 0)"));
    std::vector<std::string> diagnostics, monitor;
    std::vector<int> progress;
    client::Observer o;
    o.diagnostic = [&](const std::string& line) { diagnostics.push_back(line); };
    o.monitor = [&](const jsonx::json& m) { monitor.push_back(m.find("monitor").toText()); };
    o.progress = [&](int p) { progress.push_back(p); };

    const client::Installation& inst = driver.waitReady(o);
    ASSERT_EQ(inst.channels.size(), 2u);
    EXPECT_TRUE(inst.channels[0].connected);
    EXPECT_EQ(inst.channels[0].port, "/dev/a");
    EXPECT_EQ(inst.channels[0].description, "d0");
    EXPECT_FALSE(inst.channels[0].rm);
    EXPECT_EQ(inst.channels[0].ip, (std::array<int, 2>{1, 2}));
    EXPECT_EQ(inst.channels[0].mac, (std::array<int, 4>{3, 4, 5, 6}));
    EXPECT_FALSE(inst.channels[1].connected);
    EXPECT_EQ(inst.channels[1].failure, "No answer from TCU");

    try {
        driver.call(jsonx::json::parse(R"({"cmd":"getRTC","ch":0})"), o);
        FAIL() << "no failure";
    } catch (const client::CommandFailed& e) {
        EXPECT_STREQ(e.what(), "Write failed");
        EXPECT_EQ(e.reason(), "device unplugged");
    }
    EXPECT_EQ(progress, std::vector<int>{50});
    EXPECT_EQ(monitor, std::vector<std::string>{"TX[0]: ?"});
    EXPECT_EQ(driver.quit(), 0);
    // The command went out as compact JSON with its id, then 0x02; quit last.
    EXPECT_EQ(diagnostics, (std::vector<std::string>{"a diagnostic line", "{\"ch\":0,\"cmd\":\"getRTC\",\"id\":\"varno-1\"}\x02",
                                                     "{\"cmd\":\"quit\"}\x02"}));
}

TEST(DriverClient, ResponseIsReturned) {
    client::DriverClient driver(scripted(kStartup + R"(read c; printf '\n{"ch":0,"id":"varno-1","result":[1,2]}\0'; read q)"));
    driver.waitReady({});
    EXPECT_EQ(driver.call(jsonx::json::parse(R"({"cmd":"getIP","ch":0})"), {}).find("result").dump(), "[1,2]");
    EXPECT_EQ(driver.quit(), 0);
}

TEST(DriverClient, DriverThatEndsOrFallsSilent) {
    {
        client::DriverClient driver(scripted(kStartup + "read c; exit 3"));
        driver.waitReady({});
        try {
            driver.call(jsonx::json::parse(R"({"cmd":"getIP","ch":0})"), {});
            FAIL();
        } catch (const client::DriverError& e) {
            EXPECT_NE(std::string(e.what()).find("ended while running getIP (exit code 3)"), std::string::npos) << e.what();
        }
        EXPECT_EQ(driver.quit(), 3);
    }
    {
        client::DriverOptions o = scripted("exec sleep 30");
        o.silence = 200ms;
        client::DriverClient driver(o);
        EXPECT_THROW(driver.waitReady({}), client::DriverError);
        // It ignores quit (sleep reads nothing): killed once the bound passes.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(driver.quit(300ms), 128 + SIGKILL);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
    client::DriverOptions missing;
    missing.program = "/nonexistent/VarnoTCU";
    try {
        client::DriverClient driver(missing);
        FAIL();
    } catch (const client::DriverError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot start /nonexistent/VarnoTCU"), std::string::npos) << e.what();
    }
}

TEST(DriverClient, InterruptEndsTheWait) {
    client::InterruptSignals signals;
    client::DriverOptions o = scripted(kStartup + "read c; read q");
    o.interrupt = &signals;
    client::DriverClient driver(o);
    driver.waitReady({});
    std::raise(SIGINT);
    EXPECT_EQ(signals.signal(), SIGINT);
    try {
        driver.call(jsonx::json::parse(R"({"cmd":"SceneryUpload","ch":0})"), {});
        FAIL();
    } catch (const client::Interrupted& e) {
        EXPECT_EQ(e.signal(), SIGINT);
    }
    // Quit still reaches it: the script ends on its second line.
    EXPECT_EQ(driver.quit(), 0);
}

// A monitor waits however long the driver is quiet: a site without radio
// traffic says nothing for minutes, and that is no hung driver.
TEST(DriverClient, FollowingOutlastsTheSilenceBound) {
    client::InterruptSignals signals;
    client::DriverOptions o = scripted(kStartup + R"(sleep 1; printf '\n{"ch":0,"id":"e","monitor":"RX[0]: late","tm":9}\0'; read q)");
    o.silence = 200ms;
    o.interrupt = &signals;
    client::DriverClient driver(o);
    driver.waitReady({});
    std::vector<std::string> lines;
    client::Observer observer;
    observer.monitor = [&lines](const jsonx::json& m) {
        lines.push_back(m.find("monitor").toText());
        std::raise(SIGINT);  // seen: the monitor ends as at Ctrl-C
    };
    try {
        driver.follow(observer);
        FAIL() << "follow ended without an interrupt";
    } catch (const client::Interrupted& e) {
        EXPECT_EQ(e.signal(), SIGINT);
    } catch (const client::DriverError& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(lines, std::vector<std::string>{"RX[0]: late"});
    EXPECT_EQ(driver.quit(), 0);
}

}  // namespace
