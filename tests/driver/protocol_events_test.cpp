// The protocol table's examples of the driver's own messages have the
// members the driver writes: a member added to one shows in the other.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "driver/Messages.h"
#include "protocol/Messages.h"

namespace {

// Every member name of value, as paths: "info.data.ch", "info.data[].port.name".
void memberPaths(const jsonx::json& value, const std::string& path, std::set<std::string>& out) {
    // A plain value adds nothing here, since its own path was inserted by the object that holds
    // it.
    if (value.kind() == jsonx::json::Object) {
        for (const auto& [key, member] : value.members()) {
            const std::string inner = path.empty() ? key : path + "." + key;
            // Inserted before descending, so a member holding an empty object or array is still
            // listed.
            out.insert(inner);
            memberPaths(member, inner, out);
        }
    } else if (value.kind() == jsonx::json::Array) {
        // Elements share one path, so the set merges them: "ip":[12,34] adds nothing beyond
        // "info.data.ip", and several ports give "info.data[].port.name" once. An empty array
        // shows none of its elements' members.
        for (const jsonx::json& element : value.items()) memberPaths(element, path + "[]", out);
    }
}

std::set<std::string> paths(const jsonx::json& value) {
    std::set<std::string> out;
    memberPaths(value, "", out);
    return out;
}

TEST(ProtocolEvents, TheTablesExamplesHaveTheMembersTheDriverWrites) {
    driver::ChannelIdentity identity;
    // A port is needed because connectIndication() leaves the member out when it is empty, and the
    // path sets would then differ.
    identity.port = "/dev/ttyUSB0";
    driver::PortEntry port;
    port.name = "/dev/ttyUSB0";
    port.description = "CP2102 USB to UART Bridge Controller";
    port.serial = "0001";
    const std::map<std::string, jsonx::json> written = {
        {"greeter", driver::greeter()},
        {"channels", driver::channelsEvent({port})},
        {"connect_indication", driver::connectIndication(identity)},
        {"disconnect_indication", driver::disconnectIndication(0, "/dev/ttyUSB0", "device removed")},
        {"init_done", driver::initDone()},
    };
    // Together with the assertion in the loop this compares both directions: the listed names are
    // a subset of the written ones, so equal sizes mean equal sets. A name listed twice counts
    // once.
    std::set<std::string> listed;
    for (const protocol::InfoEvent& e : protocol::infoEvents()) {
        SCOPED_TRACE(e.name);
        listed.insert(e.name);
        // Has to stop the test, because written.at() below throws for a name that is not in the
        // map.
        ASSERT_EQ(written.count(e.name), 1u) << "the table lists an event the driver does not write";
        // Compares member names only; the values in the table are examples and may differ, except
        // for the id checked next.
        EXPECT_EQ(paths(jsonx::json::parse(e.example)), paths(written.at(e.name)));
        EXPECT_EQ(jsonx::json::parse(e.example).find("id").text(), driver::eventId());
    }
    EXPECT_EQ(listed.size(), written.size()) << "an event the driver writes is missing from the table";
}

TEST(ProtocolEvents, TheGreeterExampleIsTheDriversOwn) {
    for (const protocol::InfoEvent& e : protocol::infoEvents())
        if (e.name == "greeter") {
            jsonx::json example = jsonx::json::parse(e.example);
            jsonx::json greeter = driver::greeter();
            // The version is the build's own; everything else is fixed.
            example.member("info").member("data").member("version").clear();
            // Cleared on both sides, so the comparison below covers the names and values of
            // everything but the version.
            greeter.member("info").member("data").member("version").clear();
            EXPECT_EQ(example, greeter);
        }
}

}  // namespace
