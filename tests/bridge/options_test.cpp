// The broker address and the command line.
#include <gtest/gtest.h>

#include <tuple>

#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/Options.h"
#include "harness/Broker.h"

namespace {

// Without a port the scheme decides: 1883 for mqtt, 8883 for mqtts. One trailing slash is
// accepted, and the brackets around an IPv6 address are not part of the host, since they only keep
// its colons apart from the port's.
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
    // Ports 0 and 65536 lie just outside the range 1 to 65535, and 12ab must not pass as 12.
    // Spaces and semicolons are refused in a host, as is a bracket that is never closed. Each of
    // these throws; parseCommandLine reports such an address as exit code 2 instead.
    for (const char* url : {"", "127.0.0.1:1883", "http://x:1", "mqtt://", "mqtt://:1883", "mqtt://h:0",
                            "mqtt://h:65536", "mqtt://h:12ab", "mqtt://h x", "mqtt://h;rm", "mqtt://[::1"})
        EXPECT_THROW(bridge::parseBrokerAddress(url), std::invalid_argument) << url;
}

// Runs parseCommandLine as main would, with the program name in argv[0]. The arguments are taken
// by value because argv holds writable pointers into these strings, which must live until the call
// returns. The name goes in before the pointers are collected: an insert afterwards would move the
// strings and leave the pointers dangling.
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

    // Exit code 2 stands for a usage error, whether an option is missing, unknown or has a bad
    // value.
    EXPECT_EQ(parse({"--site", "north"}).exitCode, 2);                                  // no broker
    EXPECT_EQ(parse({"--broker", "mqtt://h"}).exitCode, 2);                             // no site
    EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", "a/b"}).exitCode, 2);            // site is no level
    EXPECT_EQ(parse({"--broker", "h:1", "--site", "n"}).exitCode, 2);                   // no scheme
    // The path is checked while parsing, so a wrong one shows at once and not at the first
    // connection.
    EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", "n", "--tls-ca", "/nonexistent/ca.pem"}).exitCode, 2);
    EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", "n", "--password", "x"}).exitCode, 2);  // no such option
    const auto help = parse({"--help"});
    // Help gives no options although its exit code is 0, so a caller has to test options, not
    // exitCode, to know whether to go on.
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(parse({"--version"}).exitCode, 0);
}

TEST(CommandLine, PrefixesAndSitesThatAreNoTopicLevelsExitWithUsage) {
    // A site is exactly one topic level: not empty, no wildcard, no control character and no
    // leading $, which MQTT brokers keep for their own topics.
    for (const char* site : {"$SYS", "a+b", "#", "", "a\tb"})
        EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", site}).exitCode, 2) << site;
    // A prefix may span several levels, but each must hold something: a//b has an empty one in the
    // middle and a/ one at the end.
    for (const char* prefix : {"$SYS", "a//b", "a/", "x/+", "x\x01"})
        EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", "n", "--prefix", prefix}).exitCode, 2) << prefix;
    // A space is allowed within a level.
    EXPECT_TRUE(parse({"--broker", "mqtt://h", "--site", "North Hall"}).options);
}

TEST(CommandLine, ClientCertificateAndKeyGoTogetherAndTurnTlsOn) {
    harness::TempDir dir;
    // The content is no real certificate or key, and parsing accepts it: here the files only have
    // to be there.
    dir.write("cert.pem", "x");
    dir.write("key.pem", "x");
    const auto both = parse({"--broker", "mqtt://h", "--site", "n", "--tls-cert", dir.file("cert.pem"), "--tls-key",
                             dir.file("key.pem")});
    ASSERT_TRUE(both.options);
    // The address is a plain mqtt one, so it is the certificate and key that turn TLS on.
    EXPECT_TRUE(both.options->useTls());
    EXPECT_EQ(both.options->tlsKey, dir.file("key.pem"));
    EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", "n", "--tls-cert", dir.file("cert.pem")}).exitCode, 2);
    EXPECT_EQ(parse({"--broker", "mqtt://h", "--site", "n", "--tls-key", dir.file("key.pem")}).exitCode, 2);
}

TEST(ConfigFile, SettingsFromTheFileAndTheCommandLineWins) {
    harness::TempDir dir;
    dir.write("ca.pem", "x");
    // Each line tries one liberty of the format: a comment, an empty line, blanks around name and
    // value, quotes that are taken off, and a Windows line ending that must not become part of the
    // prefix.
    dir.write("site.conf",
              "# the north hall\n"
              "\n"
              "broker = mqtt://10.0.0.5:1884\n"
              "  site=\"North Hall\"  \n"
              "prefix = plant/varno\r\n"
              "tls-ca = " + dir.file("ca.pem") + "\n",
              0644);
    const auto fromFile = parse({"--config", dir.file("site.conf")});
    ASSERT_TRUE(fromFile.options);
    EXPECT_EQ(fromFile.options->broker.host, "10.0.0.5");
    EXPECT_EQ(fromFile.options->broker.port, 1884);
    EXPECT_EQ(fromFile.options->site, "North Hall");
    EXPECT_EQ(fromFile.options->prefix, "plant/varno");
    EXPECT_EQ(fromFile.options->tlsCa, dir.file("ca.pem"));

    // One option stands before --config and one after it, and both win, so the order of the
    // arguments does not matter. The port, given only in the file, still comes through as 1884.
    const auto overridden = parse({"--site", "south", "--config=" + dir.file("site.conf"), "--prefix=v"});
    ASSERT_TRUE(overridden.options);
    EXPECT_EQ(overridden.options->site, "south");
    EXPECT_EQ(overridden.options->prefix, "v");
    EXPECT_EQ(overridden.options->broker.port, 1884);
    EXPECT_FALSE(overridden.options->noHub);
    EXPECT_TRUE(overridden.options->hub.empty());

    // The driver's choice: a socket, or a switch that is on or off.
    for (const auto& [setting, noHub, hub] : {std::tuple<std::string, bool, std::string>{"hub = /run/v.sock", false, "/run/v.sock"},
                                              {"no-hub = true", true, ""},
                                              {"no-hub = false", false, ""}}) {
        SCOPED_TRACE(setting);
        // The file is rewritten on each pass with the two required settings and the one under
        // test, so no setting carries over from the pass before.
        dir.write("hub.conf", "broker = mqtt://h\nsite = n\n" + setting + "\n", 0644);
        const auto parsed = parse({"--config", dir.file("hub.conf")});
        ASSERT_TRUE(parsed.options);
        // Writing no-hub = false counts the same as leaving it out; the mere presence of the name
        // does not turn the switch on.
        EXPECT_EQ(parsed.options->noHub, noHub);
        EXPECT_EQ(parsed.options->hub, hub);
    }
    // The units' Home Assistant entities: off unless asked for, in the file or on the command line.
    EXPECT_FALSE(overridden.options->haUnits);
    dir.write("ha.conf", "broker = mqtt://h\nsite = n\nha-units = true\n", 0644);
    const auto fromSwitch = parse({"--config", dir.file("ha.conf")});
    ASSERT_TRUE(fromSwitch.options);
    EXPECT_TRUE(fromSwitch.options->haUnits);
    // On the command line the switch stands alone, while the file needs the word true.
    const auto onTheLine = parse({"--broker", "mqtt://h", "--site", "n", "--ha-units"});
    ASSERT_TRUE(onTheLine.options);
    EXPECT_TRUE(onTheLine.options->haUnits);
}

TEST(ConfigFile, FaultsExitWithUsageAndNameTheFileAndLine) {
    harness::TempDir dir;
    struct Case {
        const char* name;
        std::string content;
        std::string said;  // part of the message
    } cases[] = {
        {"unknown setting", "broker = mqtt://h\nsite = n\npassword = x\n", "c.conf:3: unknown setting \"password\""},
        {"no equals sign", "broker mqtt://h\n", "c.conf:1: expected \"name = value\""},
        {"set twice", "site = a\n# note\nsite = b\n", "c.conf:3: \"site\" is set a second time"},
        {"no name", "= x\n", "c.conf:1: no name"},
        {"empty value", "broker = mqtt://h\nsite =\n", "c.conf:2: \"site\" has no value"},
        {"a file within a file", "config = other.conf\n", "c.conf:1: unknown setting \"config\""},
        {"a bad site", "broker = mqtt://h\nsite = $SYS\n", "starts with '$'"},
        {"a switch neither on nor off", "broker = mqtt://h\nsite = n\nno-hub = yes\n", "c.conf:3: \"no-hub\" is true or false, not \"yes\""},
        {"both drivers", "broker = mqtt://h\nsite = n\nno-hub = true\nhub = /run/v.sock\n", "excludes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("c.conf", c.content, 0644);
        // The capture starts before the parsing and is collected on every pass, because GoogleTest
        // allows only one capture of stderr at a time.
        testing::internal::CaptureStderr();
        const auto parsed = parse({"--config", dir.file("c.conf")});
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.exitCode, 2);
        // Only a part of the message is compared, since the file's directory is a temporary one
        // that differs from run to run.
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse({"--config", dir.file("missing.conf")}).exitCode, 2);
    // A file that cannot be opened has no line to name, so the system's reason follows the file
    // name directly.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.conf: No such file"), std::string::npos);
    EXPECT_EQ(parse({"--config", dir.file("c.conf"), "--config", dir.file("c.conf")}).exitCode, 2);
}

}  // namespace
