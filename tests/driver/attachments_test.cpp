// What a new listing of the ports means for the channels: lost, back (by
// serial number, else by name) or new, in a table of situations.
#include <gtest/gtest.h>

#include "driver/Attachments.h"

namespace {

using driver::Attachments;
using driver::ListedPort;

// Default description for the ports built by port(), so that compare() counts them as bridges. The
// case "only CP210x ports count" passes other descriptions instead, and those ports appear in no
// change.
const std::string kBridge = "Silicon Labs CP2102 (cp210x)";

// The arguments come in another order than the fields of ListedPort: serial before description
// here, after it there. A call without a serial gives an empty one, which stands for a device that
// can only be known by its name.
ListedPort port(const std::string& name, const std::string& serial = {}, const std::string& description = kBridge) {
    return ListedPort{name, description, serial};
}

// A compact picture of the changes: "lost 0", "back 1 /dev/b", "added /dev/c".
std::vector<std::string> picture(const driver::PortChanges& c) {
    // The lines come out grouped as lost, back, added, whatever the order of the listing. Expected
    // lists must follow this grouping: in "two lost, one back, one new" the new /dev/c is listed
    // first but expected last.
    std::vector<std::string> out;
    for (int ch : c.lost) out.push_back("lost " + std::to_string(ch));
    // The name printed is that of the port in the new listing, so a device that moved shows where
    // it is now.
    for (const auto& [ch, p] : c.back) out.push_back("back " + std::to_string(ch) + " " + p.name);
    for (const ListedPort& p : c.added) out.push_back("added " + p.name);
    return out;
}

}  // namespace

TEST(Attachments, ListingsAgainstTheRecords) {
    struct Case {
        const char* name;
        std::vector<ListedPort> attached;  // channel i attached to attached[i]
        std::vector<int> lost;             // then these were lost
        std::vector<ListedPort> listing;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing changed", {port("/dev/a", "S1"), port("/dev/b")}, {}, {port("/dev/a", "S1"), port("/dev/b")}, {}},
        {"a port went", {port("/dev/a", "S1"), port("/dev/b")}, {}, {port("/dev/b")}, {"lost 0"}},
        {"already lost, still gone", {port("/dev/a", "S1")}, {0}, {}, {}},
        {"back with its serial on a new name", {port("/dev/a", "S1")}, {0}, {port("/dev/c", "S1")}, {"back 0 /dev/c"}},
        {"back without serial by its name", {port("/dev/a")}, {0}, {port("/dev/a")}, {"back 0 /dev/a"}},
        {"no serial on another name is new", {port("/dev/a")}, {0}, {port("/dev/c")}, {"added /dev/c"}},
        {"another serial on the old name is new", {port("/dev/a", "S1")}, {0}, {port("/dev/a", "S2")}, {"added /dev/a"}},
        {"a device without serial does not take one's place", {port("/dev/a", "S1")}, {0}, {port("/dev/a")},
         {"added /dev/a"}},
        {"swapped under the same name between two listings", {port("/dev/a", "S1")}, {}, {port("/dev/a", "S2")},
         {"lost 0", "added /dev/a"}},
        {"moved to another name between two listings", {port("/dev/a", "S1")}, {}, {port("/dev/b", "S1")},
         {"lost 0", "back 0 /dev/b"}},
        {"two lost, one back, one new", {port("/dev/a", "S1"), port("/dev/b", "S2")}, {0, 1},
         {port("/dev/c", "S3"), port("/dev/d", "S2")}, {"back 1 /dev/d", "added /dev/c"}},
        {"only CP210x ports count", {port("/dev/a", "S1")}, {},
         {port("/dev/a", "S1"), port("/dev/ttyS0", "", "serial8250"), port("/dev/x", "F1", "FTDI (ftdi_sio)")}, {}},
        {"a lost device comes back once", {port("/dev/a", "S1")}, {0}, {port("/dev/b", "S1"), port("/dev/c", "S1")},
         {"back 0 /dev/b", "added /dev/c"}},
        // The CP210x's factory serial number is shared by many bridges and
        // tells none apart: such a device is known by its port name.
        {"factory serials come back by their names", {port("/dev/a", "0001"), port("/dev/b", "0001")}, {0, 1},
         {port("/dev/b", "0001")}, {"back 1 /dev/b"}},
        {"a factory serial on another name is new", {port("/dev/a", "0001")}, {0}, {port("/dev/c", "0001")},
         {"added /dev/c"}},
        {"a factory serial swapped in under the name", {port("/dev/a", "S1")}, {}, {port("/dev/a", "0001")},
         {"lost 0", "added /dev/a"}},
    };
    for (const Case& c : cases) {
        // Fresh records for each case, so no attachment or loss leaks into the next one.
        Attachments records;
        for (std::size_t i = 0; i < c.attached.size(); ++i) records.attach(static_cast<int>(i), c.attached[i]);
        // Losses are applied after all attachments, since the numbers in "lost" are indices into
        // "attached".
        for (int ch : c.lost) records.lose(ch);
        EXPECT_EQ(picture(records.compare(c.listing)), c.expected) << c.name;
    }
}

// Refusing marks the channel as lost but also holds back its port while it stays listed. A listing
// without the port, or forgetRefusals(), lifts that hold.
TEST(Attachments, ARefusedDeviceWaitsUntilItsPortHasGone) {
    Attachments records;
    records.attach(0, port("/dev/a", "S1"));
    records.refuse(0);
    EXPECT_TRUE(records.isLost(0));
    EXPECT_EQ(picture(records.compare({port("/dev/a", "S1")})), std::vector<std::string>{}) << "not tried again";
    // Nothing is reported because the channel was lost already, yet this empty listing matters: it
    // shows the port gone, so the same listing that gave nothing before now gives "back 0".
    EXPECT_EQ(picture(records.compare({})), std::vector<std::string>{});
    EXPECT_EQ(picture(records.compare({port("/dev/a", "S1")})), std::vector<std::string>{"back 0 /dev/a"});
    // Gone and back between two listings: only the watcher saw it go.
    records.refuse(0);
    // Takes the place of the empty listing above. Without it, the next listing would look as if
    // the refused device had never left, and nothing would be reported.
    records.forgetRefusals();
    EXPECT_EQ(picture(records.compare({port("/dev/a", "S1")})), std::vector<std::string>{"back 0 /dev/a"});
}

TEST(Attachments, AttachingAgainEndsTheLoss) {
    Attachments records;
    records.attach(0, port("/dev/a", "S1"));
    records.lose(0);
    records.attach(0, port("/dev/c", "S1"));
    EXPECT_FALSE(records.isLost(0));
    EXPECT_EQ(records.port(0).name, "/dev/c");
    // The listing agrees with the new record. Had the loss been kept, channel 0 would be reported
    // as back here.
    EXPECT_EQ(picture(records.compare({port("/dev/c", "S1")})), std::vector<std::string>{});
    EXPECT_FALSE(records.known(1));
    // Asking for a channel that was never attached gives a port with an empty name.
    EXPECT_EQ(records.port(1).name, "");
}
