// Topic names and the checks of the parts they are built from.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "bridge/Topics.h"

namespace {

// Checks the topic names a TopicBuilder makes from a prefix and a site, and the way back from a
// received topic to the TCU it addresses. The constructor validates both parts and throws
// std::invalid_argument, so a builder that exists has usable levels. Parsing returns an empty
// optional for a topic of another site, of another shape or of the bridge itself. The last test
// covers the TCU ids that fill the middle level of these topics.
TEST(TopicBuilder, BuildsEveryTopicUnderPrefixAndSite) {
    const bridge::TopicBuilder t("varno", "north");
    EXPECT_EQ(t.availability(), "varno/north/bridge/availability");
    EXPECT_EQ(t.state("01-02-03-04"), "varno/north/01-02-03-04/state");
    EXPECT_EQ(t.gauges("01-02-03-04"), "varno/north/01-02-03-04/gauges");
    EXPECT_EQ(t.monitor("01-02-03-04"), "varno/north/01-02-03-04/monitor");
    EXPECT_EQ(t.command("01-02-03-04"), "varno/north/01-02-03-04/cmd");
    EXPECT_EQ(t.reply("01-02-03-04", "r7"), "varno/north/01-02-03-04/reply/r7");
    EXPECT_EQ(t.progress("01-02-03-04", "r7"), "varno/north/01-02-03-04/progress/r7");
    EXPECT_EQ(t.tcuAvailability("01-02-03-04"), "varno/north/01-02-03-04/availability");
    EXPECT_EQ(t.settings("01-02-03-04"), "varno/north/01-02-03-04/settings");
    EXPECT_EQ(t.control("01-02-03-04", "restart"), "varno/north/01-02-03-04/set/restart");
    EXPECT_EQ(t.stats(), "varno/north/bridge/stats");
    EXPECT_EQ(t.tcuList(), "varno/north/bridge/tcus");
    EXPECT_EQ(t.commandSubscription(), "varno/north/+/cmd");
    EXPECT_EQ(t.controlSubscription(), "varno/north/+/set/+");
    EXPECT_EQ(t.everyTcu("state"), "varno/north/+/state");
    EXPECT_EQ(t.discovery("sensor", "01-02-03-04", "signal"),
              "homeassistant/sensor/varno_north_01-02-03-04/signal/config");
    EXPECT_EQ(t.discovery("button", "01-02-03-04", "restart"),
              "homeassistant/button/varno_north_01-02-03-04/restart/config");
    EXPECT_EQ(t.bridgeDiscovery("sensor", "uptime"), "homeassistant/sensor/varno_north_bridge/uptime/config");
}

// The prefix has two levels here, so the parser has to match it whole and cannot count on the site
// being the second level.
TEST(TopicBuilder, ControlTopicGivesItsTcuAndControl) {
    const bridge::TopicBuilder t("plant/varno", "north");
    struct Case {
        const char* topic;
        const char* tcu;  // nullptr: no control topic of this site
        const char* control;
    } cases[] = {
        {"plant/varno/north/01-02-03-04/set/restart", "01-02-03-04", "restart"},
        {"plant/varno/north/ch2/set/fixed_3", "ch2", "fixed_3"},
        {"plant/varno/north/01-02-03-04/set", nullptr, nullptr},
        {"plant/varno/north/01-02-03-04/set/", nullptr, nullptr},
        {"plant/varno/north/bridge/set/restart", nullptr, nullptr},
        {"plant/varno/south/01-02-03-04/set/restart", nullptr, nullptr},
        {"plant/varno/north/a/b/set/restart", nullptr, nullptr},
        {"plant/varno/north/01-02-03-04/cmd", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto got = t.controlOf(c.topic);
        if (!c.tcu) {
            EXPECT_FALSE(got.has_value()) << c.topic;
            // A refused topic has no pair to compare, and its expected strings are null pointers.
            continue;
        }
        // ASSERT leaves the test at once, so the lines below do not read an empty optional.
        ASSERT_TRUE(got.has_value()) << c.topic;
        EXPECT_EQ(got->first, c.tcu);
        EXPECT_EQ(got->second, c.control);
    }
    EXPECT_EQ(t.tcuOf("plant/varno/north/01-02-03-04/state", "state"), std::optional<std::string>("01-02-03-04"));
    // "bridge" stands where a TCU id would, but that level belongs to the bridge's own topics, so
    // it is not taken for a TCU.
    EXPECT_FALSE(t.tcuOf("plant/varno/north/bridge/state", "state"));
}

TEST(TopicBuilder, DiscoveryNodeKeepsOnlyCharactersDiscoveryAccepts) {
    const bridge::TopicBuilder t("a/b", "Site 1.x");
    // The space and the dot each become an underscore, while the hyphens of the id stay. The node
    // starts with "varno" although the prefix is "a/b", so that word is fixed and not taken from
    // the prefix.
    EXPECT_EQ(t.discoveryNode("01-02-03-04"), "varno_Site_1_x_01-02-03-04");
    // Ordinary topics keep prefix and site exactly as given; the replacement applies to the
    // discovery node.
    EXPECT_EQ(t.state("ch0"), "a/b/Site 1.x/ch0/state");
}

// The refused topics each miss in one way: another site, another last level, an id of two levels,
// an empty id, the bridge's own level, no id at all, and a prefix that merely begins with the
// right letters.
TEST(TopicBuilder, CommandTopicGivesItsTcuAndNothingElseDoes) {
    const bridge::TopicBuilder t("varno", "north");
    struct Case {
        const char* topic;
        const char* tcu;  // nullptr: not a command topic of this site
    } cases[] = {
        {"varno/north/01-02-03-04/cmd", "01-02-03-04"},
        {"varno/north/ch3/cmd", "ch3"},
        {"varno/south/01-02-03-04/cmd", nullptr},
        {"varno/north/01-02-03-04/state", nullptr},
        {"varno/north/a/b/cmd", nullptr},
        {"varno/north//cmd", nullptr},
        {"varno/north/bridge/cmd", nullptr},
        {"varno/north/cmd", nullptr},
        {"varnox/north/01-02-03-04/cmd", nullptr},
    };
    for (const Case& c : cases) {
        const auto tcu = t.tcuOfCommand(c.topic);
        if (c.tcu) {
            // The check must come before the dereference below, which needs a value.
            ASSERT_TRUE(tcu.has_value()) << c.topic;
            EXPECT_EQ(*tcu, c.tcu) << c.topic;
        } else {
            EXPECT_FALSE(tcu.has_value()) << c.topic;
        }
    }
}

TEST(TopicBuilder, RefusesSitesAndPrefixesThatAreNoTopicLevels) {
    struct Case {
        // A std::string, because one case holds a zero byte in the middle: a plain C string would
        // end at "no" and be accepted as a valid site.
        std::string text;
        const char* problem;  // what the message says
    };
    // The escaped cases are UTF-8 and have to be decoded to be judged: c2 85 gives U+0085 and f0
    // 9f bf be gives U+1FFFE, while a lone c3 at the end is a sequence cut short.
    const Case sites[] = {
        {"", "is empty"},
        {"a/b", "contains '/'"},
        {"a+", "wildcard"},
        {"#", "wildcard"},
        {"x#y", "wildcard"},
        {"$SYS", "starts with '$'"},
        {"north\n", "control character 0x0a"},
        {std::string("no") + '\0' + "rth", "control character 0x00"},
        {"tab\there", "control character 0x09"},
        {"del\x7f", "control character 0x7f"},
        {"caf\xc3", "not valid UTF-8"},
        // The broker refuses these in a topic and a client id alike.
        {"next\xc2\x85line", "control character U+0085"},
        {"\xc2\x9f", "control character U+009F"},
        {"max\xef\xbf\xbf", "U+FFFF, which is no character"},
        {"\xef\xb7\x90", "U+FDD0, which is no character"},
        {"\xf0\x9f\xbf\xbe", "U+1FFFE, which is no character"},
    };
    for (const Case& c : sites) {
        try {
            bridge::TopicBuilder("varno", c.text);
            // Reached when the constructor did not throw. The failure is recorded without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "site accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            // The message has to give the cause and also say which argument it concerns, as site
            // and prefix share many of the same problems.
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("site"), std::string::npos) << e.what();
        }
    }
    // A prefix may contain '/', so its levels are checked one by one: a slash at either end or a
    // doubled one leaves an empty level, and a '$' is refused at the start of a later level too,
    // as in "plant/$x".
    const Case prefixes[] = {
        {"", "is empty"},          {"/varno", "empty"},           {"varno/", "empty"},
        {"va//rno", "empty"},      {"v+", "wildcard"},             {"$SYS", "starts with '$'"},
        {"$SYS/varno", "'$'"},     {"plant/$x", "'$'"},            {"pl\rant/varno", "control character 0x0d"},
    };
    for (const Case& c : prefixes) {
        try {
            bridge::TopicBuilder(c.text, "north");
            ADD_FAILURE() << "prefix accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("prefix"), std::string::npos) << e.what();
        }
    }
    // A space is an ordinary character of a topic level, and so is a '$' past the start.
    EXPECT_NO_THROW(bridge::TopicBuilder("varno", "North Hall"));
    EXPECT_NO_THROW(bridge::TopicBuilder("pl$nt/varno", "a$b"));
    // Characters of two, three and four bytes, then two neighbours of refused ranges: U+00A0
    // follows the last control character U+009F, and U+FFFD comes just before U+FFFE and U+FFFF.
    EXPECT_NO_THROW(bridge::TopicBuilder("varno", "Caf\xc3\xa9 \xe5\x8c\x97 \xf0\x9f\x92\xa1 \xc2\xa0\xef\xbf\xbd"));
    // The length limit from both sides: 65 characters are refused, 64 accepted.
    EXPECT_THROW(bridge::TopicBuilder("varno", std::string(65, 'a')), std::invalid_argument);
    EXPECT_NO_THROW(bridge::TopicBuilder("plant/varno", std::string(64, 'a')));
}

// The groups are decimal: 10 gives "10", not "0a", and 0 is padded to "00".
TEST(TcuId, RadioAddressInTwoDigitGroupsAndChannelPlaceholder) {
    EXPECT_EQ(bridge::tcuIdFromMac(1, 2, 3, 4), "01-02-03-04");
    EXPECT_EQ(bridge::tcuIdFromMac(99, 0, 10, 7), "99-00-10-07");
    // A channel number is not padded or cut to two digits, it simply follows "ch".
    EXPECT_EQ(bridge::tcuIdForChannel(12), "ch12");
}

}  // namespace
