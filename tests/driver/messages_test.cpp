// The frame's own messages, byte for byte, and the forwarding rule that
// marks channel events for the host.
#include <gtest/gtest.h>

#include "common/VersionOption.h"
#include "driver/Messages.h"

namespace {

// Holds the driver's own events, and events forwarded from a channel, against their complete
// serialised text, so a change in member names, order or number form shows up as a failed
// comparison. The expected strings are spliced around E, the id that driver::eventId() gives, and
// the first test therefore checks the form of that id on its own: the others would accept a
// malformed one. The dumps list members alphabetically, whatever the order in which they were set
// or parsed. The greeter is checked member by member instead, because its version changes with the
// build.
const std::string E = driver::eventId();

TEST(EventIdentifier, IsTheCanonicalLowerCaseText) {
    // Asserted rather than expected, because the loop below only makes sense for 32 digits and 4
    // dashes.
    ASSERT_EQ(E.size(), 36u);
    for (std::size_t i = 0; i < E.size(); ++i) {
        // The dashes split the text into groups of 8, 4, 4, 4 and 12 digits. An upper-case digit
        // falls into the else branch and fails there.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(E[i], '-') << i;
        else
            EXPECT_TRUE((E[i] >= '0' && E[i] <= '9') || (E[i] >= 'a' && E[i] <= 'f')) << i;
    }
}

TEST(InformationEvents, AreWrittenByteExact) {
    struct Case {
        const char* name;
        jsonx::json message;
        std::string expected;
    };
    driver::ChannelIdentity identity;
    identity.channel = 3;
    identity.rm = false;
    identity.ip[0] = 12;
    identity.ip[1] = 34;
    identity.mac[0] = 1;
    identity.mac[1] = 2;
    // 255 has to come out as 255 in the text, which a signed byte could not give; the 0 after it
    // shows that trailing zeros are written too.
    identity.mac[2] = 255;
    identity.mac[3] = 0;
    // Copied before the port and the offset are set, so identity keeps its defaults. Its expected
    // text has "clock_offset_s":0 but no "port" member at all: an empty port is left out, not
    // written as "".
    driver::ChannelIdentity withPort = identity;
    withPort.port = "/dev/ttyUSB1";
    withPort.clockOffsetS = -120;
    const Case cases[] = {
        {"no channels", driver::channelsEvent({}),
         "{\"id\":\"" + E + "\",\"info\":{\"data\":[],\"event\":\"channels\"}}"},
        {"two channels",
         driver::channelsEvent({{0, "/dev/ttyUSB0", "Silicon Labs CP2102 (cp210x)", "A1B2C3"},
                                {1, "/dev/pts/4", "x", ""}}),
         "{\"id\":\"" + E +
             "\",\"info\":{\"data\":[{\"channel\":0,\"port\":{\"desc\":\"Silicon Labs CP2102 (cp210x)\","
             "\"name\":\"/dev/ttyUSB0\",\"serial\":\"A1B2C3\"}},{\"channel\":1,\"port\":{\"desc\":\"x\","
             "\"name\":\"/dev/pts/4\",\"serial\":\"\"}}],\"event\":\"channels\"}}"},
        {"init done", driver::initDone(), "{\"id\":\"" + E + "\",\"info\":{\"event\":\"init_done\"}}"},
        {"unable to connect", driver::unableToConnect(),
         "{\"exception\":\"Unable to connect\",\"id\":\"" + E + "\"}"},
        {"connection indication", driver::connectIndication(identity),
         "{\"ch\":3,\"id\":\"" + E +
             "\",\"info\":{\"data\":{\"ch\":3,\"clock_offset_s\":0,\"ip\":[12,34],\"mac\":[1,2,255,0],"
             "\"rm\":false},"
             "\"event\":\"connect_indication\"}}"},
        {"connection indication with its port", driver::connectIndication(withPort),
         "{\"ch\":3,\"id\":\"" + E +
             "\",\"info\":{\"data\":{\"ch\":3,\"clock_offset_s\":-120,\"ip\":[12,34],\"mac\":[1,2,255,0],"
             "\"port\":\"/dev/ttyUSB1\",\"rm\":false},"
             "\"event\":\"connect_indication\"}}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message.dump(), c.expected) << c.name;
}

TEST(InformationEvents, ALostDevicesReasonSaysWhatHappenedInWords) {
    struct Case {
        const char* cause;
        const char* reason;
    };
    // The cause goes into parentheses in lower case. An empty cause drops the parentheses as well,
    // giving plain "unplugged".
    const Case cases[] = {
        {"Input/output error", "unplugged (input/output error)"},
        {"No such device", "unplugged (no such device)"},
        {"device removed", "unplugged (device removed)"},
        {"", "unplugged"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(driver::unpluggedReason(c.cause), c.reason) << c.cause;
}

TEST(InformationEvents, GreeterNamesTheProduct) {
    const jsonx::json greeter = driver::greeter();
    EXPECT_EQ(greeter.find("id").text(), E);
    const jsonx::json& info = greeter.find("info");
    EXPECT_EQ(info.find("event").text(), "greeter");
    const jsonx::json& data = info.find("data");
    EXPECT_EQ(data.find("name").text(), "VARNO TCU");
    EXPECT_EQ(data.find("version").text(), common::versionText());
    EXPECT_FALSE(data.find("copyright").text().empty());
    EXPECT_FALSE(data.find("website").text().empty());
    EXPECT_EQ(data.size(), 4u);
}

TEST(Forwarding, FillsTheIdAndSetsTheChannel) {
    struct Case {
        const char* name;
        const char* payload;
        int channel;
        std::string expected;
    };
    // A missing or empty id is replaced by E, while an id of the event's own is kept, a number
    // turning into text: 42 becomes "42". The channel argument wins over a "ch" in the payload, so
    // 99 with argument -1 gives -1, and it is added where the payload has none.
    const Case cases[] = {
        {"no id", R"({"monitor":"RX[0]: [OK]","ch":0,"tm":5})", 0,
         R"({"ch":0,"id":")" + E + R"(","monitor":"RX[0]: [OK]","tm":5})"},
        {"empty id", R"({"exception":"x","id":"","ch":2})", 2, R"({"ch":2,"exception":"x","id":")" + E + "\"}"},
        {"own id kept", R"({"progress":50,"id":"7","ch":1,"tm":0})", 1,
         R"({"ch":1,"id":"7","progress":50,"tm":0})"},
        {"numeric id as text", R"({"progress":1,"id":42})", 0, R"({"ch":0,"id":"42","progress":1})"},
        {"channel set again", R"({"exception":"y","ch":99})", -1, R"({"ch":-1,"exception":"y","id":")" + E + "\"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(driver::forwarded(jsonx::json::parse(c.payload), c.channel).dump(), c.expected) << c.name;
}

}  // namespace
