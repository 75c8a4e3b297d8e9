// The scenery transfers against a scripted TCU: listing parse, both upload
// pacings, progress, and the faults that must never close a partial table.
#include <gtest/gtest.h>

#include <string>

#include "jobs/SceneryLine.h"
#include "ScriptedChannel.h"

namespace jobstest {
namespace {

const std::string kEntry = R"({"hour":6,"minute":30,"days":127,"dom":1,"month":12,"grNo":5,"br":200})";
const std::string kLine = "06.30-7f-01.12-000.000.005.255-200";

// n entries, the i-th at minute i.
std::string entries(int n) {
    std::string data = "[";
    for (int i = 0; i < n; ++i)
        data += (i ? "," : "") + std::string(R"({"hour":1,"minute":)") + std::to_string(i % 60) +
                R"(,"grNo":)" + std::to_string(i) + "}";
    return data + "]";
}

std::string upload(const std::string& data, const std::string& id = "u") {
    return R"({"cmd":"SceneryUpload","id":")" + id + R"(","data":)" + data + "}";
}

// A TCU that takes a scenery: ">" after "F", "ACK" for "<" and every line,
// "#receive" after ">".
ScriptedChannel::Script acceptingTcu() {
    return [](const std::string& sent) -> Lines {
        if (sent == "?")
            return {":"};
        if (sent == "F")
            return {">"};
        if (sent == ">")
            return {"#receive"};
        if (sent == "<" || jobs::scenery::parseLine(sent))
            return {"ACK"};
        return {};
    };
}

// Fires the pauses of the paced mode until the job ends (bounded).
void expireAll(ScriptedChannel& channel, int bound = 5000) {
    for (int i = 0; i < bound && channel.runner().isRunning(); ++i)
        channel.expire();
}

TEST(SceneryJobs, UploadPacings) {
    struct Case { const char* name; bool rm; int n; Lines progress; };
    const Case cases[] = {
        {"rm, four", true, 4, {"1", "12", "14", "20", "40", "60", "80"}},
        {"paced, four", false, 4, {"1", "12", "14", "20", "40", "60", "80"}},
        {"rm, one", true, 1, {"1", "12", "14", "20"}},
        {"paced, one", false, 1, {"1", "12", "14", "20"}},
        {"rm, empty", true, 0, {"1", "12", "14", "100"}},
        {"paced, empty", false, 0, {"1", "12", "14", "100"}},
        {"rm, three", true, 3, {"1", "12", "14", "20", "47", "73"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel channel(acceptingTcu());
        channel.rmFlag = c.rm;
        channel.run(upload(entries(c.n)));
        expireAll(channel);
        Lines sent{"?", "F", "<"};
        for (int i = 0; i < c.n; ++i)
            sent.push_back(jobs::scenery::formatLine(jobs::scenery::fromJson(
                jsonx::json::parse(entries(c.n)).items()[i], "data")));
        sent.push_back(">");
        EXPECT_EQ(channel.sent(), sent);
        EXPECT_EQ(channel.progress(), c.progress);
        EXPECT_EQ(channel.responses(), Lines{R"({"ch":0,"result":0})"});
        EXPECT_TRUE(channel.errors().empty());
    }
}

TEST(SceneryJobs, UploadSendsTheWireLine) {
    ScriptedChannel channel(acceptingTcu());
    channel.rmFlag = true;
    channel.run(upload("[" + kEntry + "]"));
    EXPECT_EQ(channel.sent(), (Lines{"?", "F", "<", kLine, ">"}));
}

// rm set: each "ACK" sends at once and the job ends with ">"; rm clear: a
// 200 ms pause after each "ACK" and a wait for "#receive" after ">".
TEST(SceneryJobs, UploadIntervals) {
    {
        ScriptedChannel channel(acceptingTcu());
        channel.rmFlag = true;
        channel.run(upload(entries(2)));
        EXPECT_EQ(channel.armed(), (Lines{"5000", "5000", "30000", "30000", "30000"}));
    }
    {
        ScriptedChannel channel(acceptingTcu());
        channel.run(upload(entries(2)));
        expireAll(channel);
        EXPECT_EQ(channel.armed(),
                  (Lines{"5000", "5000", "30000", "200", "30000", "200", "30000", "200", "30000"}));
        EXPECT_EQ(channel.responses(), Lines{R"({"ch":0,"result":0})"});
    }
}

TEST(SceneryJobs, PacedUploadWaitsForTheFinalAcknowledgement) {
    ScriptedChannel channel([](const std::string& sent) -> Lines {
        if (sent == "?")
            return {":"};
        if (sent == "F")
            return {">"};
        return sent == ">" ? Lines{} : Lines{"ACK"};
    });
    channel.run(upload(entries(1)));
    expireAll(channel, 3);  // the pause after "<", after the entry, then silence
    EXPECT_EQ(channel.sent().back(), ">");
    EXPECT_EQ(channel.errors(), Lines{"Timeout in waiting for ACK #u"});
    EXPECT_TRUE(channel.responses().empty());
}

TEST(SceneryJobs, UploadFaultsNeverCloseThePartialTable) {
    struct Case { const char* name; bool rm; int silentAfterEntry; int answeredStage; std::string error; };
    // answeredStage: -1 "F" not answered, 1 "F" answered, 2 "<" acknowledged too.
    const Case cases[] = {
        {"silent after F", true, -1, -1, "Invalid response"},
        {"silent after <, rm", true, -1, 1, "Timeout in first ACK"},
        {"silent after <, paced", false, -1, 1, "Timeout in first ACK"},
        {"silent after entry 2, rm", true, 2, 2, "Timeout in data transfer"},
        {"silent after entry 2, paced", false, 2, 2, "Timeout in data transfer"},
        {"silent after entry 1, paced", false, 1, 2, "Timeout in data transfer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int lines = 0;
        ScriptedChannel channel([&](const std::string& sent) -> Lines {
            if (sent == "?")
                return {":"};
            if (sent == "F")
                return c.answeredStage >= 0 ? Lines{">"} : Lines{};
            if (sent == "<")
                return c.answeredStage >= 2 ? Lines{"ACK"} : Lines{};
            if (jobs::scenery::parseLine(sent) && ++lines != c.silentAfterEntry)
                return {"ACK"};
            return {};
        });
        channel.rmFlag = c.rm;
        channel.run(upload(entries(4), "f"));
        expireAll(channel, 20);
        EXPECT_EQ(channel.errors(), Lines{c.error + " #f"});
        EXPECT_TRUE(channel.responses().empty());
        for (const std::string& s : channel.sent())
            EXPECT_NE(s, ">");
    }
}

TEST(SceneryJobs, UploadStateBelongsToItsChannel) {
    ScriptedChannel a(acceptingTcu()), b(acceptingTcu());
    a.run(upload(entries(3), "a"));
    b.run(upload(entries(5), "b"));
    // Interleave the pauses of the two paced uploads.
    for (int i = 0; i < 100 && (a.runner().isRunning() || b.runner().isRunning()); ++i) {
        if (a.runner().isRunning())
            a.expire();
        if (b.runner().isRunning())
            b.expire();
    }
    EXPECT_EQ(a.sent().size(), 3u + 3 + 1);
    EXPECT_EQ(b.sent().size(), 3u + 5 + 1);
    EXPECT_EQ(a.responses(), Lines{R"({"ch":0,"result":0})"});
    EXPECT_EQ(b.responses(), Lines{R"({"ch":0,"result":0})"});
}

TEST(SceneryJobs, Download) {
    struct Case { const char* name; Lines listing; Lines progress; std::string response; Lines armed; };
    const Case cases[] = {
        {"two entries", {"<", "06.30-7F-01.12-000.000.005.255-200", "23.59-00-31.01-001.002.016.003-000", ">",
                         "#receive"},
         {"1", "12", "13", "14"},
         R"({"ch":0,"result":[{"br":200,"days":127,"dom":1,"grNo":5,"hour":6,"minute":30,"month":12},)"
         R"({"br":0,"days":0,"dom":31,"grNo":16,"hour":23,"minute":59,"month":1}]})",
         {"5000", "5000", "30000", "30000", "30000", "30000"}},
        {"empty", {"<", ">", "#receive"}, {"1", "12"}, R"({"ch":0,"result":[]})", {"5000", "5000", "30000", "30000"}},
        {"lines before the opening are ignored", {"x", ">", "<", ">", "#receive"}, {"1", "12"},
         R"({"ch":0,"result":[]})", {"5000", "5000", "30000", "30000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel channel(answers({{"L", c.listing}}));
        channel.run(R"({"cmd":"SceneryDownload"})");
        EXPECT_EQ(channel.sent(), (Lines{"?", "L"}));
        EXPECT_EQ(channel.progress(), c.progress);
        EXPECT_EQ(channel.responses(), Lines{c.response});
        EXPECT_EQ(channel.armed(), c.armed);
    }
}

TEST(SceneryJobs, DownloadFaults) {
    struct Case { const char* name; Lines listing; int expiries; std::string error; };
    const Case cases[] = {
        {"foreign line", {"<", "06.30-7F-01.12-000.000.005.255-200", "hello", ">"}, 0,
         "Invalid data string: hello #d"},
        {"no opening", {}, 1, "Timeout waiting for opening #d"},
        {"silent mid-listing", {"<", "06.30-7F-01.12-000.000.005.255-200"}, 1, "Timeout in receive #d"},
        {"no acknowledgement", {"<", ">"}, 1, "Timeout in waiting for ACK #d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure(answers({{"L", c.listing}}), R"({"cmd":"SceneryDownload","id":"d"})", c.expiries, c.error);
    }
}

TEST(SceneryJobs, RejectedUploads) {
    std::string thousand = entries(999);
    thousand.back() = ',';
    thousand += R"({"hour":24,"minute":60,"br":256}])";
    struct Case { std::string data, what; };
    const Case cases[] = {
        {"null", "Mandatory parameter \"data\" not found"},
        {R"({"hour":1})", "Invalid parameter \"data\""},
        {R"("x")", "Invalid parameter \"data\""},
        {"[" + kEntry + ",5]", "Invalid parameter \"data[1]\""},
        {R"([{"days":300}])", "Invalid parameter \"data[0].days\""},
        {R"([{"hour":-1}])", "Invalid parameter \"data[0].hour\""},
        {R"([{"grNo":1000}])", "Invalid parameter \"data[0].grNo\""},
        {R"([{"br":[]}])", "Invalid parameter \"data[0].br\""},
        {R"([{"br":"abc"}])", "invalid stoi argument"},
        {thousand, "Invalid parameter \"data[999].br\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 60));
        expectRejected(upload(c.data), c.what);
    }
}

TEST(SceneryJobs, NotConnected) {
    for (const char* name : {"SceneryDownload", "SceneryUpload"}) {
        SCOPED_TRACE(name);
        expectNotConnected(name);
    }
}

}  // namespace
}  // namespace jobstest
