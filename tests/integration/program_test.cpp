// The program table commands through the real VarnoTCU against the
// simulated TCU: entries set, cleared and listed, rejected host data, and
// the faults of each wait.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandRig.h"

namespace {

using rig::CommandRig;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;
using Progress = std::vector<std::int64_t>;

// Proves that the channel still serves commands by running a PCclear under the given id. That has
// two side effects the callers count on: the simulated table is all zeros afterwards, and the TCU
// has received one more "?", "K", "C".
void expectChannelWorks(CommandRig& r, const std::string& id) {
    const jsonx::json answer = rig::expectChannelWorks(r, R"({"cmd":"PCclear"})", id);
    EXPECT_EQ(answer.find("result").dump(), "0") << answer.dump();
}

// The parameter is the mode letter handed to CommandRig, so the whole sequence runs once per mode.
class Program : public ::testing::TestWithParam<char> {};

TEST_P(Program, SetClearAndDownload) {
    CommandRig r({GetParam()});
    // Loads every group first, so that the zeros checked after PCclear must come from the command.
    r.tcu().setProgramTable(std::vector<int>(16, 100));
    EXPECT_EQ(r.result(R"({"cmd":"PCclear"})", "clear").dump(), "0");
    EXPECT_EQ(r.progress("clear"), (Progress{1, 50, 100}));
    EXPECT_EQ(r.tcu().programTable(), std::vector<int>(16, 0));

    // An empty table: a response without "result".
    const jsonx::json empty = r.call(R"({"cmd":"PCdownload"})", "empty");
    EXPECT_TRUE(rig::isResponse(empty)) << empty.dump();
    EXPECT_EQ(empty.find("result").kind(), jsonx::json::Undefined) << empty.dump();
    // With no lines to list, progress goes from 20 straight to 100; the two-line listing at the
    // end of this test adds 25 and 30 in between.
    EXPECT_EQ(r.progress("empty"), (Progress{1, 12, 20, 100}));

    struct Entry { std::string data, wire; };
    // On the wire the group is one hex digit counted from 0 and the load is four upper-case hex
    // digits: group 3 with 250 W becomes "2;00FA". Group 16 with 65535 gives "F;FFFF", the largest
    // values these widths can hold.
    const Entry entries[] = {
        {R"({"grNo":3,"watt":250})", "2;00FA"},
        {R"({"grNo":16,"watt":65535})", "F;FFFF"},
        {R"({"grNo":1,"watt":0})", "0;0000"},
    };
    int n = 0;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.data);
        const std::string id = "pc" + std::to_string(n++);
        // Leaves only this command's dialogue in the record, which is compared as a whole below.
        r.tcu().clearReceived();
        EXPECT_EQ(r.result(R"({"cmd":"setPC","data":)" + e.data + "}", id).dump(), "0");
        EXPECT_EQ(r.tcu().received(), (Texts{"?", "K", "S", e.wire}));
        EXPECT_EQ(r.progress(id), (Progress{0, 25, 50, 75, 100}));
    }
    // Group n sits at index n - 1. Group 1 was set to 0, so it looks the same as a group never
    // set, and only two entries differ from zero.
    std::vector<int> expected(16, 0);
    expected[2] = 250;
    expected[15] = 65535;
    EXPECT_EQ(r.tcu().programTable(), expected);

    const jsonx::json listing = r.result(R"({"cmd":"PCdownload"})", "list");
    ASSERT_EQ(listing.kind(), jsonx::json::Array) << listing.dump();
    // One line per group with a load, as the TCU writes it; no "STX" or "ETX".
    ASSERT_EQ(listing.size(), 2u) << listing.dump();
    EXPECT_NE(listing.items()[0].text().find("250"), std::string::npos) << listing.dump();
    EXPECT_NE(listing.items()[1].text().find("65535"), std::string::npos) << listing.dump();
    EXPECT_EQ(r.progress("list"), (Progress{1, 12, 20, 25, 30, 100}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Program, ::testing::Values('D', 'R'),
                         [](const auto& info) { return std::string(1, info.param); });

TEST(ProgramRejected, BadHostDataSendsNothing) {
    struct Case { std::string command, what; };
    // A value of the wrong kind or below its range is refused with the parameter's name, while a
    // string that is no number surfaces with the conversion's own text.
    const Case cases[] = {
        {R"({"cmd":"setPC","data":{"grNo":0,"watt":1}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setPC","data":{"grNo":-2,"watt":1}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setPC","data":{"grNo":1,"watt":-1}})", "Invalid parameter \"data.watt\""},
        {R"({"cmd":"setPC","data":{"grNo":1}})", "Mandatory parameter \"data.watt\" not found"},
        {R"({"cmd":"setPC","data":{"watt":1}})", "Mandatory parameter \"data.grNo\" not found"},
        {R"({"cmd":"setPC"})", "Mandatory parameter \"data\" not found"},
        {R"({"cmd":"setPC","data":{"grNo":[1],"watt":1}})", "Invalid parameter \"data.grNo\""},
        {R"({"cmd":"setPC","data":{"grNo":1,"watt":"w"}})", "invalid stoi argument"},
    };
    CommandRig r;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string id = "bad" + std::to_string(n++);
        r.tcu().clearReceived();
        const jsonx::json answer = r.call(c.command, id);
        EXPECT_EQ(answer.find("exception").text(), c.what) << answer.dump();
        expectChannelWorks(r, id + "next");
        // Compared only after the follow-up PCclear has been answered: the record holds that
        // command's three texts and nothing before them, so the rejected command sent nothing.
        EXPECT_EQ(r.tcu().received(), (Texts{"?", "K", "C"}));
        EXPECT_FALSE(r.responded(id));
    }
}

TEST(ProgramRejected, NotConnectedChannel) {
    CommandRig r;
    for (const char* cmd : {"setPC", "PCclear", "PCdownload"}) {
        // std::nullopt takes the place of the channel number. The data is valid for setPC, so the
        // refusal can only come from the missing connection.
        const jsonx::json answer =
            r.call(std::string(R"({"cmd":")") + cmd + R"(","data":{"grNo":1,"watt":1}})", cmd, std::nullopt);
        EXPECT_EQ(answer.find("exception").text(), "Not connected to TCU") << cmd;
    }
    EXPECT_TRUE(r.tcu().received().empty());
}

TEST(ProgramFaults, EachWaitEndsWithItsText) {
    // The fault is applied just before the command is sent, and "what" is the exception text
    // expected from the wait it breaks.
    struct Case {
        const char* name;
        std::string command;
        std::function<void(sim::Simulator&)> fault;
        std::string what;
    };
    const std::string setPC = R"({"cmd":"setPC","data":{"grNo":2,"watt":10}})";
    const Case cases[] = {
        {"setPC no menu", setPC, [](sim::Simulator& t) { t.ignoreLetter('K', 1); }, "Timeout waiting for OK"},
        {"setPC no entry prompt", setPC, [](sim::Simulator& t) { t.ignoreLetter('S', 1); }, "Timeout waiting for OK"},
        {"setPC no acknowledgement", setPC, [](sim::Simulator& t) { t.errForReceive(true); },
         "Timeout waiting for final"},
        {"PCclear no menu", R"({"cmd":"PCclear"})", [](sim::Simulator& t) { t.ignoreLetter('K', 1); },
         "Timeout waiting for OK"},
        {"PCclear no acknowledgement", R"({"cmd":"PCclear"})", [](sim::Simulator& t) { t.ignoreLetter('C', 1); },
         "Timeout waiting for ACK"},
        {"PCdownload no menu", R"({"cmd":"PCdownload"})", [](sim::Simulator& t) { t.ignoreLetter('K', 1); },
         "Timeout waiting for OK"},
        {"PCdownload no listing", R"({"cmd":"PCdownload"})", [](sim::Simulator& t) { t.ignoreLetter('R', 1); },
         "Timeout waiting for STX"},
        {"PCdownload silent mid-listing", R"({"cmd":"PCdownload"})",
         [](sim::Simulator& t) { t.faultAt(sim::Simulator::Point::AfterListingLines, 1, sim::Simulator::Fault::Silent); },
         "Timeout in receive"},
        {"PCdownload no final acknowledgement", R"({"cmd":"PCdownload"})",
         [](sim::Simulator& t) { t.errForReceive(true); }, "Timeout in final"},
    };
    CommandRig r;
    // Three groups with a load give three listing lines, so silence after the first falls inside
    // the listing.
    r.tcu().setProgramTable({10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "to" + std::to_string(n++);
        c.fault(r.tcu());
        const jsonx::json answer = r.call(c.command, id);
        EXPECT_EQ(answer.find("exception").text(), c.what) << answer.dump();
        // Set back in every round, since the follow-up PCclear must find a TCU that acknowledges;
        // where the case did not set it, this changes nothing.
        r.tcu().errForReceive(false);
        expectChannelWorks(r, id + "next");
        EXPECT_FALSE(r.responded(id));
        // The follow-up PCclear emptied the table. Without a refill, the later PCdownload cases
        // would have no lines to be interrupted in.
        r.tcu().setProgramTable({10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
}

TEST(ProgramFaults, HangUpMidListing) {
    CommandRig r;
    r.tcu().setProgramTable({10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Two of the three lines arrive before the hang-up, so the job is still reading the listing
    // when the link goes.
    r.tcu().faultAt(sim::Simulator::Point::AfterListingLines, 2, sim::Simulator::Fault::HangUp);
    // The link's read error ends the job, with the command's "id".
    const jsonx::json answer = r.call(R"({"cmd":"PCdownload"})", "gone");
    EXPECT_EQ(answer.find("exception").text(), "Input/output error") << answer.dump();
    EXPECT_FALSE(r.responded("gone"));
    // The device is gone: the next command fails too, it does not hang.
    EXPECT_TRUE(rig::isException(r.call(R"({"cmd":"PCclear"})", "after")));
    EXPECT_FALSE(r.responded("after"));
}

}  // namespace
