// The broker address and the command line.
#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge/Options.h"

namespace {

TEST(BrokerAddress, ReadsSchemeHostAndPort) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        bool tls;
    } cases[] = {
        {"mqtt://127.0.0.1:1884", "127.0.0.1", 1884, false},
        {"mqtt://broker.plant", "broker.plant", 1883, false},
        {"mqtts://broker.plant", "broker.plant", 8883, true},
        {"mqtts://localhost:9000/", "localhost", 9000, true},
        {"mqtt://[::1]:1885", "::1", 1885, false},
        {"mqtt://[::1]", "::1", 1883, false},
    };
    for (const Case& c : cases) {
        const bridge::BrokerAddress a = bridge::parseBrokerAddress(c.url);
        EXPECT_EQ(a.host, c.host) << c.url;
        EXPECT_EQ(a.port, c.port) << c.url;
        EXPECT_EQ(a.tls, c.tls) << c.url;
    }
}

TEST(BrokerAddress, RefusesWhatIsNoBrokerAddress) {
    for (const char* url : {"", "127.0.0.1:1883", "http://x:1", "mqtt://", "mqtt://:1883", "mqtt://h:0",
                            "mqtt://h:65536", "mqtt://h:12ab", "mqtt://h x", "mqtt://h;rm", "mqtt://[::1"})
        EXPECT_THROW(bridge::parseBrokerAddress(url), std::invalid_argument) << url;
}

bridge::ParsedCommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "VarnoBridge");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return bridge::parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, OptionsAndTheirErrors) {
    const auto ok = parse({"--broker", "mqtt://127.0.0.1:1999", "--site", "north", "--prefix", "plant/varno"});
    ASSERT_TRUE(ok.options);
    EXPECT_EQ(ok.options->site, "north");
    EXPECT_EQ(ok.options->prefix, "plant/varno");
    EXPECT_EQ(ok.options->broker.port, 1999);
    EXPECT_FALSE(ok.options->useTls());

    EXPECT_EQ(parse({"--site", "north"}).exitCode, 2);                                  // no broker
    EXPECT_EQ(parse({"--broker", "mqtt://h"}).exitCode, 2);                             // no site
    EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", "a/b"}).exitCode, 2);            // site is no level
    EXPECT_EQ(parse({"--broker", "h:1", "--site", "n"}).exitCode, 2);                   // no scheme
    EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", "n", "--tls-ca", "/nonexistent/ca.pem"}).exitCode, 2);
    EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", "n", "--password", "x"}).exitCode, 2);  // no such option
    const auto help = parse({"--help"});
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(parse({"--version"}).exitCode, 0);
}

}  // namespace
