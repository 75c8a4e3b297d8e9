// The message kinds and events as the table lists them: the examples are
// what they illustrate, and the order tells every kind apart.
#include <gtest/gtest.h>

#include <set>

#include "common/EventId.h"
#include "json/jsonx.h"
#include "protocol/Messages.h"

namespace {

// A reader tells the kinds apart by looking for their markers in table order, so the order of the
// table is part of the protocol. Moving an entry can make one kind pass for another.
TEST(MessageKinds, EachExampleIsTakenForItsOwnKindInTheTestingOrder) {
    const auto& kinds = protocol::messageKinds();
    ASSERT_FALSE(kinds.empty());
    EXPECT_TRUE(kinds.back().identifier.empty()) << "the response, which has no marker, comes last";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        const jsonx::json example = jsonx::json::parse(kinds[i].example);
        ASSERT_EQ(example.kind(), jsonx::json::Object);
        EXPECT_EQ(example.dump(), kinds[i].example) << "written as the driver writes it";
        // The first marker present decides, so no earlier one may be there.
        for (std::size_t j = 0; j < kinds.size(); ++j) {
            // The response has no marker to look for. As it comes last, its own example must be
            // free of the markers of all other kinds.
            if (kinds[j].identifier.empty()) continue;
            const bool present = example.find(kinds[j].identifier).kind() != jsonx::json::Undefined;
            // For the third kind, the markers of the first two must be absent and its own present.
            // Later markers are left open, because the search has stopped by then.
            if (j < i) {
                EXPECT_FALSE(present) << "marker of " << kinds[j].name;
            } else if (j == i) {
                EXPECT_TRUE(present);
            }
        }
        // These two are sent without a command to answer, so they carry the fixed event id in
        // place of a caller's.
        if (kinds[i].name == "monitor" || kinds[i].name == "info") {
            EXPECT_EQ(example.find("id").text(), common::kEventIdText);
        }
        std::set<std::string> fields;
        for (const protocol::Field& f : kinds[i].fields) fields.insert(f.name);
        for (const auto& [key, value] : example.members()) {
            (void)value;
            // Each member shown must be described. The reverse is not required, so an optional
            // field may be missing from the example.
            EXPECT_EQ(fields.count(key), 1u) << "example member " << key << " is not described";
        }
    }
}

// An event's name stands inside "info" as "event", and "data" appears there exactly when the table
// describes data for it.
TEST(InfoEvents, ExamplesCarryTheirNameAndTheEventIdentifier) {
    std::set<std::string> names;
    for (const protocol::InfoEvent& e : protocol::infoEvents()) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(names.insert(e.name).second);
        const jsonx::json example = jsonx::json::parse(e.example);
        EXPECT_EQ(example.dump(), e.example);
        EXPECT_EQ(example.find("id").text(), common::kEventIdText);
        EXPECT_EQ(example.find("info").find("event").text(), e.name);
        EXPECT_EQ(example.find("info").find("data").kind() != jsonx::json::Undefined, !e.data.empty());
    }
    // These names must exist; further events may join the table without a change here.
    for (const char* name : {"greeter", "channels", "connect_indication", "disconnect_indication", "init_done"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

// The order counts as well as the names, since callers take "cmd" from the front and "ch" from the
// back.
TEST(Envelope, NamesCmdIdAndCh) {
    std::vector<std::string> names;
    for (const protocol::Parameter& p : protocol::envelope()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"cmd", "id", "ch"}));
    EXPECT_TRUE(protocol::envelope().front().required);
    EXPECT_FALSE(protocol::envelope().back().absentIsZero) << "without ch the driver's own channel runs it";
}

}  // namespace
