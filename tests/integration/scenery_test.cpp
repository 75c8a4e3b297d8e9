// The scenery transfers through the real VarnoTCU against the simulated TCU:
// uploads in both pacings with their exact progress, downloads, two TCUs at
// once, rejected tables, and every fault of a transfer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "CommandRig.h"
#include "harness/SceneryJson.h"
#include "sim/Console.h"

namespace {

using rig::CommandRig;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;
using Progress = std::vector<std::int64_t>;
using Point = sim::Simulator::Point;
using Fault = sim::Simulator::Fault;

std::vector<sim::SceneryEntry> table(int n, int salt = 0) {
    std::vector<sim::SceneryEntry> t;
    for (int i = 0; i < n; ++i) {
        sim::SceneryEntry e;
        e.hour = (i / 60 + salt) % 24;
        e.minute = i % 60;
        e.days = (i * 3 + salt) % 256;
        e.dom = i % 31 + 1;
        e.month = i % 12 + 1;
        e.grNo = (i + salt) % 16 + 1;
        e.br = (i * 7 + salt) % 256;
        t.push_back(e);
    }
    return t;
}

jsonx::json toJson(const std::vector<sim::SceneryEntry>& entries) {
    return harness::sceneryJson(entries);
}

std::string upload(const std::vector<sim::SceneryEntry>& entries) {
    return R"({"cmd":"SceneryUpload","data":)" + toJson(entries).dump() + "}";
}

// 1, 12, 14, then round(k * 80 / n + 20) per entry; 100 for an empty table.
Progress uploadProgress(int n) {
    Progress p{1, 12, 14};
    if (n == 0)
        p.push_back(100);
    for (int k = 0; k < n; ++k)
        p.push_back((160LL * k + n) / (2LL * n) + 20);
    return p;
}

// With "rm" set the response comes once ">" has left; the TCU stores the
// table when it has read it.
void waitStored(sim::Simulator& tcu) { ASSERT_TRUE(tcu.waitReceived(">", 10s)); }

class Scenery : public ::testing::TestWithParam<char> {};

TEST_P(Scenery, UploadsWithExactProgressThenDownloads) {
    CommandRig r({GetParam()});
    for (int n : {4, 1, 0}) {
        SCOPED_TRACE(n);
        const auto entries = table(n, n);
        const std::string id = "up" + std::to_string(n);
        r.tcu().clearReceived();
        EXPECT_EQ(r.result(upload(entries), id).dump(), "0");
        EXPECT_EQ(r.progress(id), uploadProgress(n));
        waitStored(r.tcu());
        EXPECT_EQ(r.tcu().scenery(), entries);
        const Texts received = r.tcu().received();
        ASSERT_EQ(received.size(), 3u + n + 1);
        EXPECT_EQ((Texts{received[0], received[1], received[2]}), (Texts{"?", "F", "<"}));
        EXPECT_EQ(received.back(), ">");

        const std::string down = "down" + std::to_string(n);
        EXPECT_EQ(r.result(R"({"cmd":"SceneryDownload"})", down).dump(), toJson(entries).dump());
        Progress expected{1, 12};
        for (int k = 1; k <= n; ++k)
            expected.push_back(12 + k);
        EXPECT_EQ(r.progress(down), expected);
    }
}

TEST_P(Scenery, WireLineOfAnEntry) {
    CommandRig r({GetParam()});
    EXPECT_EQ(r.result(R"({"cmd":"SceneryUpload","data":[{"hour":6,"minute":30,"days":127,"dom":1,"month":12,"grNo":5,"br":200}]})",
                       "one").dump(),
              "0");
    waitStored(r.tcu());
    EXPECT_EQ(r.tcu().received(), (Texts{"?", "F", "<", "06.30-7f-01.12-000.000.005.255-200", ">"}));
    // Absent keys count as 0.
    r.tcu().clearReceived();
    EXPECT_EQ(r.result(R"({"cmd":"SceneryUpload","data":[{"hour":23}]})", "sparse").dump(), "0");
    waitStored(r.tcu());
    EXPECT_EQ(r.tcu().received()[3], "23.00-00-00.00-000.000.000.255-000");
}

INSTANTIATE_TEST_SUITE_P(Modes, Scenery, ::testing::Values('D', 'R'),
                         [](const auto& info) { return std::string(1, info.param); });

TEST(SceneryLarge, ThousandEntriesWithRm) {
    CommandRig r({'R'});
    const auto entries = table(1000, 5);
    EXPECT_EQ(r.result(upload(entries), "big").dump(), "0");
    EXPECT_EQ(r.progress("big"), uploadProgress(1000));
    waitStored(r.tcu());
    EXPECT_EQ(r.tcu().scenery(), entries);
    const jsonx::json back = r.result(R"({"cmd":"SceneryDownload"})", "bigdown");
    EXPECT_EQ(back.dump(), toJson(entries).dump());
}

TEST(SceneryTwoTcus, UploadAtOnceEachGetsItsOwn) {
    CommandRig r({'D', 'R'});
    const auto first = table(30, 1), second = table(40, 2);
    r.send(upload(first), "a", 0);
    r.send(upload(second), "b", 1);
    EXPECT_EQ(r.answer("a").find("result").dump(), "0");
    EXPECT_EQ(r.answer("b").find("result").dump(), "0");
    EXPECT_EQ(r.progress("a"), uploadProgress(30));
    EXPECT_EQ(r.progress("b"), uploadProgress(40));
    waitStored(r.tcu(1));
    EXPECT_EQ(r.tcu(0).scenery(), first);
    EXPECT_EQ(r.tcu(1).scenery(), second);
    r.send(R"({"cmd":"SceneryDownload"})", "da", 0);
    r.send(R"({"cmd":"SceneryDownload"})", "db", 1);
    EXPECT_EQ(r.answer("da").find("result").dump(), toJson(first).dump());
    EXPECT_EQ(r.answer("db").find("result").dump(), toJson(second).dump());
}

TEST(SceneryDownload, EmptyListingAndForeignLine) {
    CommandRig r;
    r.tcu().setScenery({});
    EXPECT_EQ(r.result(R"({"cmd":"SceneryDownload"})", "empty").dump(), "[]");
    EXPECT_EQ(r.progress("empty"), (Progress{1, 12}));

    r.tcu().setScenery(table(3));
    r.tcu().insertListingLine(1, "hello world");
    const jsonx::json foreign = r.call(R"({"cmd":"SceneryDownload"})", "foreign");
    EXPECT_EQ(foreign.find("exception").text(), "Invalid data string: hello world") << foreign.dump();
    EXPECT_FALSE(r.responded("foreign"));
    EXPECT_EQ(r.result(R"({"cmd":"SceneryDownload"})", "again").dump(), toJson(table(3)).dump());
}

TEST(SceneryRejected, BadTablesSendNothing) {
    std::vector<sim::SceneryEntry> thousand = table(1000);
    jsonx::json badLast = toJson(thousand);
    badLast.element(999).member("days") = 300;
    struct Case { std::string command, what; };
    const Case cases[] = {
        {R"({"cmd":"SceneryUpload"})", "Mandatory parameter \"data\" not found"},
        {R"({"cmd":"SceneryUpload","data":{"hour":1}})", "Invalid parameter \"data\""},
        {R"({"cmd":"SceneryUpload","data":[{"hour":1},7]})", "Invalid parameter \"data[1]\""},
        {R"({"cmd":"SceneryUpload","data":[{"hour":100}]})", "Invalid parameter \"data[0].hour\""},
        {R"({"cmd":"SceneryUpload","data":[{"days":300}]})", "Invalid parameter \"data[0].days\""},
        {R"({"cmd":"SceneryUpload","data":[{"grNo":-1}]})", "Invalid parameter \"data[0].grNo\""},
        {R"({"cmd":"SceneryUpload","data":[{"br":256}]})", "Invalid parameter \"data[0].br\""},
        {R"({"cmd":"SceneryUpload","data":[{"minute":[]}]})", "Invalid parameter \"data[0].minute\""},
        {R"({"cmd":"SceneryUpload","data":[{"month":"x"}]})", "invalid stoi argument"},
        {R"({"cmd":"SceneryUpload","data":)" + badLast.dump() + "}", "Invalid parameter \"data[999].days\""},
    };
    CommandRig r;
    r.tcu().setScenery(table(2, 9));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "bad" + std::to_string(n++);
        r.tcu().clearReceived();
        const jsonx::json answer = r.call(c.command, id);
        EXPECT_EQ(answer.find("exception").text(), c.what) << answer.dump().substr(0, 300);
        EXPECT_EQ(r.result(R"({"cmd":"SceneryDownload"})", id + "next").dump(), toJson(table(2, 9)).dump());
        EXPECT_EQ(r.tcu().received(), (Texts{"?", "L"}));
        EXPECT_FALSE(r.responded(id));
    }
    const jsonx::json off = r.call(R"({"cmd":"SceneryUpload","data":[]})", "nc", std::nullopt);
    EXPECT_EQ(off.find("exception").text(), "Not connected to TCU");
}

// A fault mid-transfer ends the job with its text and no response; the TCU
// never gets a ">" that would close a partial table, so it keeps the old one.
TEST(SceneryFaults, SilenceAtEachPoint) {
    struct Case { const char* name; char mode; Point point; int k; const char* command; std::string what; };
    const std::string up = upload(table(5, 3));
    const Case cases[] = {
        {"after F", 'D', Point::AfterF, 0, "up", "Invalid response"},
        {"after <", 'D', Point::AfterLessThan, 0, "up", "Timeout in first ACK"},
        {"after <, rm", 'R', Point::AfterLessThan, 0, "up", "Timeout in first ACK"},
        {"after entry 3", 'D', Point::AfterEntry, 3, "up", "Timeout in data transfer"},
        {"after entry 3, rm", 'R', Point::AfterEntry, 3, "up", "Timeout in data transfer"},
        {"after the last entry", 'D', Point::AfterEntry, 5, "up", "Timeout in data transfer"},
        {"mid-listing", 'D', Point::AfterListingLines, 2, "down", "Timeout in receive"},
        {"before the listing", 'D', Point::AfterListingLines, 0, "down", "Timeout in receive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig r({c.mode});
        r.tcu().setScenery(table(4, 7));
        r.tcu().faultAt(c.point, c.k, Fault::Silent);
        const std::string command = std::string(c.command) == "up" ? up : R"({"cmd":"SceneryDownload"})";
        const jsonx::json answer = r.call(command, "f");
        EXPECT_EQ(answer.find("exception").text(), c.what) << answer.dump();
        for (const std::string& t : r.tcu().received())
            EXPECT_NE(t, ">");
        EXPECT_FALSE(r.responded("f"));
        // The next command wakes the TCU and succeeds; the old table is intact.
        EXPECT_EQ(r.result(R"({"cmd":"SceneryDownload"})", "next").dump(), toJson(table(4, 7)).dump());
    }
}

TEST(SceneryFaults, OtherWaitsEndWithTheirTexts) {
    struct Case { const char* name; char mode; std::function<void(sim::Simulator&)> fault; bool upload; std::string what; };
    const Case cases[] = {
        {"no opening", 'D', [](sim::Simulator& t) { t.ignoreLetter('L', 1); }, false, "Timeout waiting for opening"},
        {"download not acknowledged", 'D', [](sim::Simulator& t) { t.errForReceive(true); }, false,
         "Timeout in waiting for ACK"},
        // Paced: after ">" the job waits for the TCU's "#receive".
        {"paced upload not acknowledged", 'D', [](sim::Simulator& t) { t.errForReceive(true); }, true,
         "Timeout in waiting for ACK"},
        {"no prompt", 'R', [](sim::Simulator& t) { t.ignoreLetter('?', 1); }, true, "No answer from TCU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig r({c.mode});
        r.tcu().setScenery(table(2));
        c.fault(r.tcu());
        r.send(c.upload ? upload(table(3, 4)) : R"({"cmd":"SceneryDownload"})", "w");
        r.waitException("w", c.what);
        EXPECT_FALSE(r.responded("w"));
        r.tcu().errForReceive(false);
        EXPECT_FALSE(rig::isException(r.call(R"({"cmd":"SceneryDownload"})", "next")));
    }
}

TEST(SceneryFaults, HangUpMidTransfer) {
    struct Case { const char* name; Point point; int k; bool upload; };
    const Case cases[] = {
        {"mid-upload", Point::AfterEntry, 2, true},
        {"mid-download", Point::AfterListingLines, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig r({'R'});
        r.tcu().setScenery(table(4));
        r.tcu().faultAt(c.point, c.k, Fault::HangUp);
        const jsonx::json answer = r.call(c.upload ? upload(table(6, 1)) : R"({"cmd":"SceneryDownload"})", "gone");
        EXPECT_EQ(answer.find("exception").text(), "Input/output error") << answer.dump();
        EXPECT_FALSE(r.responded("gone"));
        for (const std::string& t : r.tcu().received())
            EXPECT_NE(t, ">");
        EXPECT_EQ(r.tcu().scenery(), table(4));
    }
}

// On a line as slow as a real one every acknowledgement comes late: after
// the entry's and its "ACK"'s time on the wire and the TCU's own delay,
// which in mode D outlasts the pause the driver makes after each "ACK".
// Each entry still leaves only once the "ACK" of the one before has reached
// the driver: when the TCU hears entry k, it has sent the "ACK"s of all
// before it. Causal, so no clock is read.
TEST(SceneryOnAPacedLine, UploadWithLateAcknowledgements) {
    struct Case { char mode; std::chrono::milliseconds delay; int entries; };
    const Case cases[] = {
        {'R', 15ms, 20},
        {'D', 40ms, 10},  // the pause after "ACK" is 20 ms with the tests' divisor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.mode));
        CommandRig r({c.mode});
        sim::Simulator& tcu = r.tcu();
        tcu.setWire(sim::WireSettings::at());
        tcu.setAnswerDelay(c.delay);
        ASSERT_TRUE(tcu.waitIdle(5s));
        tcu.clearLineBytes();
        // Bytes the TCU had sent to the driver as it heard each entry.
        std::vector<std::uint64_t> sentBefore;
        tcu.setReceiveHook([&](const std::string& text) {
            if (sim::parseSceneryLine(text)) sentBefore.push_back(tcu.lineBytes().toDriver);
        });
        const auto entries = table(c.entries, 9);
        EXPECT_EQ(r.result(upload(entries), "late").dump(), "0");
        waitStored(tcu);
        tcu.setReceiveHook({});
        EXPECT_EQ(tcu.scenery(), entries);
        EXPECT_EQ(r.progress("late"), uploadProgress(c.entries));
        ASSERT_EQ(sentBefore.size(), static_cast<std::size_t>(c.entries));
        // ACK and ":" for "?", ">" for "F", "ACK" for "<", then an "ACK" per entry.
        for (std::size_t k = 0; k < sentBefore.size(); ++k)
            EXPECT_GE(sentBefore[k], 2u + 2u + 4u + 4u * k) << "entry " << k + 1 << " came before the ACK of the one before";
    }
}

// The only test at the driver's real intervals: in mode R an entry's
// acknowledgement is awaited for 30000 ms plus the 4000 ms the channel adds.
TEST(SceneryRealTime, SilentAfterEntryTimesOutAfterTheFullInterval) {
    CommandRig r({'R'}, {{"VARNO_TIMEOUT_DIVISOR", "1"}});
    r.tcu().faultAt(Point::AfterEntry, 2, Fault::Silent);
    const auto written = std::chrono::steady_clock::now();
    r.send(upload(table(4)), "slow");
    r.waitException("slow", "Timeout in data transfer", 60s);
    EXPECT_GE(std::chrono::steady_clock::now() - written, 34s);
    EXPECT_FALSE(r.responded("slow"));
}

}  // namespace
