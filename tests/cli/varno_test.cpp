// varno through the real program, VarnoTCU and simulated TCUs: every
// subcommand in its printed and JSON forms, scenery files both ways, the
// exit codes with their messages, Ctrl-C during an upload, and the monitor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "VarnoRun.h"
#include "json/jsonx.h"
#include "sim/FakeSysfs.h"
#include "sim/Site.h"
#include "sim/Simulator.h"

namespace {

using namespace std::chrono_literals;
using clitest::Result;
using clitest::varno;
using Args = std::vector<std::string>;

// Simulated TCUs listed as CP210x ports; the driver numbers its channels
// in the order of the device names, which channel() finds out.
class Tcus {
public:
    // TCU i gets the address 10.(i+1), so a test can tell from the answer which one it reached:
    // `ip` prints 10.2 for tcu(1). The name ttyUSB<i> is how the fake device tree lists it, while
    // the port opened is the simulator's own portName(). With n of 0 the tree holds no TCU.
    explicit Tcus(int n, char mode = 'D') {
        for (int i = 0; i < n; ++i) {
            auto tcu = std::make_unique<sim::Simulator>();
            tcu->setMode(mode);
            tcu->setClockOffset(std::chrono::seconds(0));
            tcu->setAddress(10, i + 1);
            sysfs_.addCp210x("ttyUSB" + std::to_string(i), tcu->portName());
            tcus_.push_back(std::move(tcu));
        }
    }
    sim::Simulator& tcu(int i = 0) { return *tcus_.at(static_cast<std::size_t>(i)); }
    // The channel the driver gives TCU i: its place among the device names.
    int channel(int i) const {
        // Counts the ports whose names sort before this one's; each comparison adds 0 or 1. The
        // names compare as text, so /dev/pts/10 comes before /dev/pts/9, and creation order need
        // not be channel order.
        int n = 0;
        for (const auto& t : tcus_) n += t->portName() < tcus_.at(static_cast<std::size_t>(i))->portName();
        return n;
    }
    // Points the driver at the fake device tree and divides its time-outs, by 10 unless told
    // otherwise, so that tests of failing TCUs end soon. A test that needs a wait to last passes
    // 1.
    std::map<std::string, std::string> env(int divisor = 10) const {
        return {{"VARNO_SYSFS_ROOT", sysfs_.root()}, {"VARNO_TIMEOUT_DIVISOR", std::to_string(divisor)}};
    }

private:
    // Holds the device tree whose root env() hands to each varno run, so it has to live as long as
    // the test starts programs.
    sim::FakeSysfs sysfs_;
    std::vector<std::unique_ptr<sim::Simulator>> tcus_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Searches anywhere in the text, so a pattern that must cover the whole output carries its own ^
// and $. A dot does not match a line break, which is why patterns over several lines spell out \n.
bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern, std::regex::ECMAScript));
}

// Named by the process too: test processes of other build trees may run at
// the same time and share the temporary folder.
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "varno_cli_" + std::to_string(::getpid()) + "_" + name;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened yields an empty string here, so the caller's check on the
    // content is what fails.
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    // Replaces what the path held. The stream closes on return, so a varno started next reads the
    // whole text.
    std::ofstream out(path);
    out << text;
}

// Builds n entries with values that follow from the index alone and stay in each field's range.
// The factors 7, 37 and 11 make the fields change out of step, so swapped columns show up: entry 7
// has minute 49, days 3 (259 modulo 256) and br 77. Entry 0 is the row 0,0,0x00,1,1,1,0 that the
// round-trip test looks for in the CSV file.
std::vector<sim::SceneryEntry> table(int n) {
    std::vector<sim::SceneryEntry> t;
    for (int i = 0; i < n; ++i) {
        sim::SceneryEntry e;
        e.hour = i % 24;
        e.minute = (i * 7) % 60;
        e.days = (i * 37) % 256;
        e.dom = i % 31 + 1;
        e.month = i % 12 + 1;
        e.grNo = i % 16 + 1;
        e.br = (i * 11) % 256;
        t.push_back(e);
    }
    return t;
}

// ---------------------------------------------------------------------------
// Every subcommand once, printed and with --json.

struct Row {
    // The command line without --json; the test adds that option itself for the second run.
    Args args;
    std::string printed;   // a pattern the printed output matches
    std::string json;      // a pattern the --json output matches (the whole line)
    // Both hooks default to doing nothing, so the loop can call them for every row. They run once
    // for the printed form and once for the JSON form, so a before hook must bring the TCU to the
    // same state both times.
    std::function<void(sim::Simulator&)> before = [](sim::Simulator&) {};
    std::function<void(sim::Simulator&)> check = [](sim::Simulator&) {};
};

std::string joined(const Args& args) {
    std::string s;
    for (const auto& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

// All rows share one simulated TCU and run in the order listed, and some build on what earlier
// rows left behind. `raw` with getMaxBr expects 60 because `maxbr set 60` ran before it, `program
// download` finds nothing after `program clear`, and the last row downloads the entry that the
// upload row sent. Moving a row can therefore break another.
TEST(Subcommands, PrintedAndJson) {
    Tcus tcus(1);
    const std::string port = tcus.tcu().portName();
    const std::string upload = tempPath("table_upload.csv"), download = tempPath("table_download.json");
    writeFile(upload, "hour,minute,days,dom,month,grNo,br\n7,45,0x1f,2,3,4,128\n");
    // The path goes into a regular expression, so its special characters need a backslash first:
    // in the replacement \$& the $& stands for the character matched. Unescaped, the dot of
    // ".json" would match any character.
    const std::string downloadPattern = "^\\{\"entries\":1,\"file\":\"" + std::regex_replace(download, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\"\\}\n$";
    // The JSON patterns list keys in alphabetical order, as varno writes them. Values in optional
    // groups, such as the serial number and the clock offset, may be absent from the output.
    const std::vector<Row> rows{
        {{"ports"},
         "^ch +port +description +serial +ip +mac +mode +clock +state\n0 +" + port +
             " .*cp210x.* +[-A-Za-z0-9]+ +10\\.1 +01-02-03-04 +D +([-+]?\\d+ s|-) +connected\ndriver: own, .*/VarnoTCU\n$",
         "^\\[\\{\"ch\":0,(\"clock_offset_s\":-?\\d+,)?\"desc\":\"[^\"]*\",\"ip\":\"10\\.1\",\"mac\":\"01-02-03-04\",\"mode\":\"D\",\"port\":\"" +
             port + "\",(\"serial\":\"[^\"]+\",)?\"state\":\"connected\"\\}\\]\n$"},
        {{"ip"}, "^10\\.1\n$", "^\"10\\.1\"\n$"},
        {{"mac"}, "^01-02-03-04\n$", "^\"01-02-03-04\"\n$"},
        {{"mode"}, "^D\n$", "^\"D\"\n$"},
        {{"rtc"}, "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\w+day, (the same as|\\d s (ahead of|behind)) this PC\n$",
         "^\\{\"dow\":[1-7],\"offset_s\":-?[0-2],\"time\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\"\\}\n$"},
        {{"rtc", "get"}, "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ", "^\\{\"dow\":[1-7],\"offset_s\":"},
        {{"rtc", "set", "2030-01-02T03:04:05"}, "^clock set to 2030-01-02 03:04:05 Wednesday\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {},
         [](sim::Simulator& t) { EXPECT_GT(t.clockOffset().count(), 86400 * 365); }},
        {{"rtc", "set"}, "^clock set to \\d{4}-", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {},
         [](sim::Simulator& t) { EXPECT_LE(std::abs(t.clockOffset().count()), 2); }},
        {{"restart"}, "^TCU restarted\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {}, [](sim::Simulator& t) { EXPECT_GT(t.bootCount(), 0); }},
        {{"reboot"}, "^TCU rebooted\n$", "^\\{\"ok\":true\\}\n$"},
        {{"cs"}, "^123\n$", "^\"123\"\n$", [](sim::Simulator& t) { t.setControlSetting(123); }},
        {{"cs", "set", "042"}, "^control setting set to 042\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {},
         [](sim::Simulator& t) { EXPECT_EQ(t.controlSetting(), 42); }},
        {{"fixed"}, "^group +fixed\n1 +off\n2 +off\n3 +40 %\n(\\d+ +off\n){13}$",
         "^\\[\\{\"group\":1,\"percent\":null\\},\\{\"group\":2,\"percent\":null\\},\\{\"group\":3,\"percent\":40\\},"
         "(\\{\"group\":\\d+,\"percent\":null\\},){12}\\{\"group\":16,\"percent\":null\\}\\]\n$",
         [](sim::Simulator& t) {
             // Fixed values are held on a scale of 0 to 255 with -1 for off, while varno shows
             // percent: 102 of 255 is 40 %. In the same way 60 % is stored as 153 and 204 is shown
             // as 80 %.
             for (int g = 1; g <= 16; ++g) t.setFixedValue(g, g == 3 ? 102 : -1);
         }},
        {{"fixed", "set", "4", "60"}, "^group 4 fixed at 60 %\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {},
         [](sim::Simulator& t) { EXPECT_EQ(t.fixedValue(4), 153); }},
        {{"fixed", "set", "3", "off"}, "^group 3 no longer fixed\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {},
         [](sim::Simulator& t) { EXPECT_EQ(t.fixedValue(3), -1); }},
        {{"maxbr"}, "^80 %\n$", "^80\n$", [](sim::Simulator& t) { t.setMaxBrightness(204); }},
        {{"maxbr", "get"}, "^80 %\n$", "^80\n$"},
        {{"maxbr", "set", "60"}, "^maximum brightness set to 60 %\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {},
         [](sim::Simulator& t) { EXPECT_EQ(t.maxBrightness(), 153); }},
        {{"br", "192.168.1.10", "200"}, "^brightness of 192\\.168\\.1\\.10 set to 200\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {},
         [](sim::Simulator& t) { EXPECT_EQ(t.lastBrightnessCommand(), "192.168.001.010 0 GI200"); }},
        {{"debug", "on"}, "^debug output on\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {}, [](sim::Simulator& t) { EXPECT_TRUE(t.debug()); }},
        {{"debug", "off"}, "^debug output off\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {}, [](sim::Simulator& t) { EXPECT_FALSE(t.debug()); }},
        {{"program"}, "^group +watts\n3 +250\n7 +1200\n$", "^\\[\\{\"group\":3,\"watts\":250\\},\\{\"group\":7,\"watts\":1200\\}\\]\n$",
         [](sim::Simulator& t) {
             // The vector counts from 0 and the groups from 1, so index 2 is group 3 and index 6
             // is group 7. Groups at 0 W are left out of the listing.
             std::vector<int> watts(16, 0);
             watts[2] = 250;
             watts[6] = 1200;
             t.setProgramTable(watts);
         }},
        {{"program", "set", "5", "300"}, "^group 5 set to 300 W\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {},
         [](sim::Simulator& t) { EXPECT_EQ(t.programTable().at(4), 300); }},
        {{"program", "clear"}, "^program table cleared\n$", "^\\{\"ok\":true\\}\n$", [](sim::Simulator&) {},
         [](sim::Simulator& t) { EXPECT_EQ(t.programTable(), std::vector<int>(16, 0)); }},
        {{"program", "download"}, "^no program entries\n$", "^\\[\\]\n$"},
        {{"scenery", "download"}, "^hour,minute,days,dom,month,grNo,br\n6,30,0x7f,1,12,5,200\n$",
         "^\\[\\{\"br\":200,\"days\":127,\"dom\":1,\"grNo\":5,\"hour\":6,\"minute\":30,\"month\":12\\}\\]\n$",
         [](sim::Simulator& t) { t.setScenery({{6, 30, 1, 12, 127, 5, 200}}); }},
        {{"raw", R"({"cmd":"getMaxBr"})"}, "^60\n$", "^60\n$"},
        {{"scenery", "upload", upload}, "^1 scenery entries uploaded from " + std::regex_replace(upload, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\n$",
         "^\\{\"ok\":true\\}\n$", [](sim::Simulator& t) { t.setScenery({}); },
         [](sim::Simulator& t) {
             // Waits for the ">" to reach the TCU before its table is compared. The entry's
             // members stand in another order than the CSV columns: dom and month come before
             // days, so the row 7,45,0x1f,2,3,4,128 becomes {7, 45, 2, 3, 0x1f, 4, 128}.
             EXPECT_TRUE(t.waitReceived(">", 10s));
             EXPECT_EQ(t.scenery(), (std::vector<sim::SceneryEntry>{{7, 45, 2, 3, 0x1f, 4, 128}}));
         }},
        {{"scenery", "download", "-o", download}, "^1 scenery entries written to ", downloadPattern, [](sim::Simulator&) {},
         [&download](sim::Simulator&) { EXPECT_TRUE(contains(readFile(download), "\"hour\": 7, \"minute\": 45, \"days\": 31")); }},
    };
    for (const Row& row : rows) {
        for (const bool json : {false, true}) {
            Args args = row.args;
            // Puts the option ahead of the command; that it may also follow the command is tested
            // with the exit codes.
            if (json) args.insert(args.begin(), "--json");
            SCOPED_TRACE("varno " + joined(args));
            row.before(tcus.tcu());
            const Result r = varno(args, tcus.env());
            EXPECT_EQ(r.code, 0) << r.err;
            // Shows both streams on a mismatch, since a pattern alone does not tell what varno
            // wrote instead.
            EXPECT_TRUE(matches(r.out, json ? row.json : row.printed)) << "output:\n" << r.out << "\nerror:\n" << r.err;
            row.check(tcus.tcu());
        }
    }
    std::remove(upload.c_str());
    std::remove(download.c_str());
}

// ---------------------------------------------------------------------------
// Scenery files.

class SceneryFiles : public ::testing::TestWithParam<const char*> {};

// Sends a table to a file and back and compares the entries themselves, once per file form. The
// parameter is the file's extension, and that is what chooses the form.
TEST_P(SceneryFiles, DownloadThenUploadIsLossless) {
    Tcus tcus(1, 'R');
    const auto entries = table(40);
    tcus.tcu().setScenery(entries);
    const std::string path = tempPath(std::string("roundtrip.") + GetParam());
    const Result down = varno({"scenery", "download", "-o", path}, tcus.env());
    ASSERT_EQ(down.code, 0) << down.err;
    EXPECT_EQ(down.out, "40 scenery entries written to " + path + "\n");
    // Not a terminal: counts as plain lines.
    EXPECT_TRUE(contains(down.err, "scenery entries read: 40\n")) << down.err;
    const std::string text = readFile(path);
    if (std::string(GetParam()) == "csv") {
        // rfind with position 0 tests for a prefix: the header and entry 0 must open the file,
        // with days written in hexadecimal.
        EXPECT_EQ(text.rfind("hour,minute,days,dom,month,grNo,br\n0,0,0x00,1,1,1,0\n", 0), 0u) << text;
    }

    // Empties the TCU's table first, so the comparison below can hold only if the upload brought
    // all 40 entries back. The record of received text is cleared too, so that the wait for ">"
    // cannot be met by something the download sent.
    tcus.tcu().setScenery({});
    tcus.tcu().clearReceived();
    const Result up = varno({"scenery", "upload", path}, tcus.env());
    ASSERT_EQ(up.code, 0) << up.err;
    EXPECT_EQ(up.out, "40 scenery entries uploaded from " + path + "\n");
    EXPECT_TRUE(contains(up.err, "scenery upload: 20%\n")) << up.err;
    EXPECT_TRUE(contains(up.err, "scenery upload: 100%\n")) << up.err;
    // The table is compared only once the TCU has received the ">"; the same order of steps is
    // used in the subcommand table.
    ASSERT_TRUE(tcus.tcu().waitReceived(">", 10s));
    EXPECT_EQ(tcus.tcu().scenery(), entries);

    // Quiet: the same transfer without a word on standard error.
    const Result quiet = varno({"--quiet", "scenery", "upload", path}, tcus.env());
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    // The summary line on standard output goes away as well. On standard error just the
    // percentages are looked for, because the driver may write lines of its own there.
    EXPECT_EQ(quiet.out, "");
    EXPECT_FALSE(contains(quiet.err, "%")) << quiet.err;
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneryFiles, ::testing::Values("csv", "json"));

TEST(SceneryFilesBad, RowIsNamedAndNothingIsSent) {
    Tcus tcus(1);
    const std::string path = tempPath("bad.csv");
    writeFile(path, "hour,minute,days,dom,month,grNo,br\n6,30,0x7f,1,12,5,200\n\n7,0,0x03,2,1,16,256\n");
    tcus.tcu().clearReceived();
    const Result r = varno({"scenery", "upload", path}, tcus.env());
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(contains(r.err, path + ":4: field br: 256 is out of range 0-255")) << r.err;
    EXPECT_TRUE(contains(r.err, "nothing was sent")) << r.err;
    // The driver was never started: the TCU heard nothing at all.
    EXPECT_EQ(tcus.tcu().received(), std::vector<std::string>{});
    EXPECT_FALSE(tcus.tcu().driverAttached());

    // The file's form comes from its extension, so a name ending in .txt is refused before any
    // download starts.
    const Result kind = varno({"scenery", "download", "-o", tempPath("s.txt")}, tcus.env());
    EXPECT_EQ(kind.code, 2);
    EXPECT_TRUE(contains(kind.err, "name it .csv or .json")) << kind.err;
    EXPECT_EQ(tcus.tcu().received(), std::vector<std::string>{});
    std::remove(path.c_str());
}

// A JSON file with bytes after its array was once uploaded without them.
TEST(SceneryFilesBad, BytesAfterTheJsonArrayAreRefusedWithTheirLine) {
    Tcus tcus(1);
    const std::string path = tempPath("trailing.json");
    writeFile(path, "[\n  {\"hour\": 6, \"minute\": 30, \"days\": 127, \"dom\": 1, \"month\": 12, \"grNo\": 5, \"br\": 200}\n]\n"
                    "{\"hour\": 7}\n");
    tcus.tcu().clearReceived();
    const Result r = varno({"scenery", "upload", path}, tcus.env());
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(contains(r.err, "varno: " + path + ":4: more after the array of scenery entries")) << r.err;
    EXPECT_TRUE(contains(r.err, "nothing was sent")) << r.err;
    EXPECT_EQ(tcus.tcu().received(), std::vector<std::string>{});
    EXPECT_FALSE(tcus.tcu().driverAttached());
    std::remove(path.c_str());
}

// Editors that write a byte-order mark: the JSON file reads as the CSV one does.
TEST(SceneryFiles, ByteOrderMarkInEitherForm) {
    Tcus tcus(1, 'R');
    // Both files describe this one entry: 0x1f in the CSV file and 31 in the JSON file are the
    // same days.
    const std::vector<sim::SceneryEntry> expected{{7, 45, 2, 3, 0x1f, 4, 128}};
    const std::vector<std::pair<std::string, std::string>> files{
        {"bom.csv", "hour,minute,days,dom,month,grNo,br\n7,45,0x1f,2,3,4,128\n"},
        {"bom.json", "[{\"hour\": 7, \"minute\": 45, \"days\": 31, \"dom\": 2, \"month\": 3, \"grNo\": 4, \"br\": 128}]\n"},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const std::string path = tempPath(name);
        // The three bytes are the UTF-8 byte-order mark. Taken as text they would become part of
        // the first column's name, or stand before the JSON array.
        writeFile(path, "\xEF\xBB\xBF" + text);
        // Emptied for each file, so the second cannot pass on the entry the first one left.
        tcus.tcu().setScenery({});
        const Result r = varno({"-q", "scenery", "upload", path}, tcus.env());
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(tcus.tcu().scenery(), expected);
        std::remove(path.c_str());
    }
}

// One command holds at most 1 MiB: a table too large for it is refused
// before the driver starts, with the number of entries that fit.
TEST(SceneryFilesBad, TooLargeForOneCommandIsRefusedBeforeTheDriverStarts) {
    // Works in two stages. A file of a million entries makes varno say how many would fit, then
    // files of that many entries and of one more check that the number is exact.
    Tcus tcus(1, 'R');
    const std::string path = tempPath("million.csv");
    const std::string header = "hour,minute,days,dom,month,grNo,br\n";
    std::string block;  // a thousand rows, written a thousand times
    for (int i = 0; i < 1000; ++i)
        block += std::to_string(i % 24) + "," + std::to_string(i % 60) + ",0x1f," + std::to_string(i % 31 + 1) + "," +
                 std::to_string(i % 12 + 1) + ",5,200\n";
    {
        // Writes the block straight from memory a thousand times, so the test need not hold the
        // whole file in one string.
        std::ofstream out(path, std::ios::binary);
        out << header;
        for (int i = 0; i < 1000; ++i) out << block;
    }
    tcus.tcu().clearReceived();
    const Result r = varno({"scenery", "upload", path}, tcus.env());
    EXPECT_EQ(r.code, 2);
    // The match keeps positions inside r.err and not copies, so r has to outlive the uses of m
    // below.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex("varno: " + std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                                        ": 1000000 scenery entries make a command of (\\d+) bytes, more than "
                                                        "the driver takes \\(1048576\\); the first (\\d+) entries fit in one upload\n"
                                                        "  nothing was sent to the TCU\n")))
        << r.err;
    // Each entry here takes 67 to 71 bytes and a comma.
    const long fit = std::stol(m[2].str());
    // With its comma an entry takes 68 to 72 bytes. 1048576 bytes divided by 72 gives 14563 and by
    // 68 gives 15420, so the count has to lie between them. The million entries together must come
    // to more than 68,000,000 bytes.
    EXPECT_GT(fit, (1 << 20) / 72);
    EXPECT_LT(fit, (1 << 20) / 68);
    EXPECT_GT(std::stol(m[1].str()), 68L * 1000000);
    EXPECT_FALSE(tcus.tcu().driverAttached());
    EXPECT_EQ(tcus.tcu().received(), std::vector<std::string>{});

    // The count named does fit: that many entries go up whole.
    std::vector<std::string> rows;
    // Splits the block back into rows. The large file repeats the block, so its entry i is row i
    // modulo 1000, and the loop below rebuilds exactly its first entries. getline drops the line
    // break, which is put back here.
    std::istringstream blockRows(block);
    for (std::string row; std::getline(blockRows, row);) rows.push_back(row + "\n");
    std::string fitting = header;
    for (long i = 0; i < fit; ++i) fitting += rows[static_cast<std::size_t>(i) % rows.size()];
    // One more is one too many.
    writeFile(path, fitting + rows[static_cast<std::size_t>(fit) % rows.size()]);
    // The refusal must count the entries of this file, fit + 1, and still name the same limit as
    // for the million.
    const Result over = varno({"scenery", "upload", path}, tcus.env());
    EXPECT_EQ(over.code, 2);
    EXPECT_TRUE(contains(over.err, ": " + std::to_string(fit + 1) + " scenery entries make a command of")) << over.err;
    EXPECT_TRUE(contains(over.err, "; the first " + std::to_string(fit) + " entries fit in one upload\n")) << over.err;
    writeFile(path, fitting);
    // Exactly the named number goes through, and the TCU's table must have that many entries, so
    // none was dropped on the way.
    const Result fits = varno({"-q", "scenery", "upload", path}, tcus.env());
    EXPECT_EQ(fits.code, 0) << fits.err;
    EXPECT_EQ(tcus.tcu().scenery().size(), static_cast<std::size_t>(fit));
    std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// Exit codes and their messages.

TEST(ExitCodes, SeveralTcusWithoutChannel) {
    // With two TCUs and no choice made, varno must not pick one: it exits with 2, names each
    // channel with its port and leaves standard output empty, so a script cannot take the list for
    // an answer.
    Tcus tcus(2);
    const Result r = varno({"ip"}, tcus.env());
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(contains(r.err, "2 TCUs found; choose one with --ch N")) << r.err;
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(contains(r.err, "--ch " + std::to_string(tcus.channel(i)) + "  " + tcus.tcu(i).portName())) << r.err;
    EXPECT_EQ(r.out, "");

    // tcu(1) has the address 10.2, whichever channel its port name gave it, so the answer proves
    // that --ch reached the right one.
    const Result chosen = varno({"--ch", std::to_string(tcus.channel(1)), "ip"}, tcus.env());
    EXPECT_EQ(chosen.code, 0) << chosen.err;
    EXPECT_EQ(chosen.out, "10.2\n");
    // Global options may follow the command too.
    const Result after = varno({"ip", "--ch", std::to_string(tcus.channel(0)), "--json"}, tcus.env());
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(after.out, "\"10.1\"\n");

    // Two TCUs take channels 0 and 1, which makes 2 the first number that names none.
    const Result missing = varno({"--ch", "2", "ip"}, tcus.env());
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(contains(missing.err, "there is no TCU on channel 2")) << missing.err;
}

// Finding no TCU has an exit code of its own, 3, apart from wrong usage (2) and a failing TCU (1).
// The monitor gives up as well and does not wait for one to be plugged in. Listing the ports still
// succeeds, with an empty list.
TEST(ExitCodes, NoTcu) {
    Tcus none(0);
    const Result r = varno({"rtc"}, none.env());
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(contains(r.err, "no TCU found: is it plugged in? `varno ports` lists what the driver sees")) << r.err;
    const Result monitor = varno({"monitor"}, none.env());
    EXPECT_EQ(monitor.code, 3) << monitor.err;
        const Result ports = varno({"--json", "ports"}, none.env());
    EXPECT_EQ(ports.code, 0) << ports.err;
    EXPECT_EQ(ports.out, "[]\n");
}

TEST(ExitCodes, NoTcuTellsTheDriversFailuresOnce) {
    // A device tree that is not there: the driver cannot list the ports.
    const std::string missing = ::testing::TempDir() + "varno_cli_no_sysfs_" + std::to_string(::getpid());
    // The test means something only if the folder really is absent, so that is checked first; the
    // process number in its name keeps other runs from having made it.
    ASSERT_NE(::access(missing.c_str(), F_OK), 0) << missing;
    const Result r = varno({"rtc"}, {{"VARNO_SYSFS_ROOT", missing}});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_TRUE(contains(r.err, "no TCU found: is it plugged in?")) << r.err;
    // Counts how often the driver's message appears, going on one character after each find. One
    // is right: none would hide the cause, and more would repeat it.
    std::size_t told = 0;
    for (std::size_t at = r.err.find("driver: Unable to connect"); at != std::string::npos;
         at = r.err.find("driver: Unable to connect", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << r.err;
}

TEST(ExitCodes, FailingTcuGivesItsText) {
    Tcus tcus(1);
    // With this letter ignored the TCU comes up but its clock request gets no answer. That is exit
    // 1 with the driver's own text passed on, followed by advice, and nothing on standard output.
    tcus.tcu().ignoreLetter('T', 5);
    const Result r = varno({"rtc"}, tcus.env());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "the TCU on channel 0 failed: Timeout waiting for Realtime Clock")) << r.err;
    EXPECT_TRUE(contains(r.err, "check the TCU's power and cable")) << r.err;
    EXPECT_EQ(r.out, "");

}

TEST(ExitCodes, TcuThatDidNotComeUp) {
    Tcus tcus(1);
    // A silent TCU is still listed, as its port exists, but it does not get through the start-up.
    // A command meant for it fails with 1 and names its channel and port.
    tcus.tcu().setSilent(true);
    const Result r = varno({"ip"}, tcus.env());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(matches(r.err, "the TCU on channel 0 \\(" + tcus.tcu().portName() + "\\) did not come up: .+; check its power"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "varno --ch 0 reboot")) << r.err;
    // For `ports` the same TCU is a finding and not a failure: the exit code is 0 and the row says
    // why it is not connected.
    const Result ports = varno({"ports"}, tcus.env());
    EXPECT_EQ(ports.code, 0) << ports.err;
    EXPECT_TRUE(matches(ports.out, "\n0 .* not connected: .+\ndriver: own, .+\n$")) << ports.out;
}

TEST(ExitCodes, PortThatCannotBeOpenedGivesTheSystemsReason) {
    // A CP210x listed whose device node is not there.
    const std::string missing = "/dev/pts/" + std::to_string(900000 + ::getpid() % 90000);
    // The number built from the process id lies between 900000 and 989999, for example 933456 for
    // process 123456. The check makes sure that no such terminal exists.
    ASSERT_NE(::access(missing.c_str(), F_OK), 0) << missing;
    sim::FakeSysfs sysfs;
    sysfs.addCp210x("ttyUSB0", missing);
    const std::map<std::string, std::string> env = {{"VARNO_SYSFS_ROOT", sysfs.root()}, {"VARNO_TIMEOUT_DIVISOR", "10"}};

    const Result r = varno({"ip"}, env);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "varno: driver: Unable to connect\n  reason: no such device")) << r.err;
    EXPECT_TRUE(contains(r.err, "did not come up: COM port not attached\n  reason: no such device")) << r.err;
    // The system has already given the reason, so advice about the TCU's power would mislead.
    EXPECT_FALSE(contains(r.err, "check its power")) << r.err;

    // The same reason appears in three forms: on an indented line in the error message, in
    // brackets in the table, and as a field of its own in the JSON output.
    const Result ports = varno({"ports"}, env);
    EXPECT_EQ(ports.code, 0) << ports.err;
    EXPECT_TRUE(contains(ports.out, "not connected: COM port not attached (no such device)\n")) << ports.out;
    const Result json = varno({"--json", "ports"}, env);
    EXPECT_EQ(json.code, 0) << json.err;
    EXPECT_TRUE(contains(json.out, R"("reason":"no such device")")) << json.out;
}

TEST(ExitCodes, DriverThatCannotStart) {
    Tcus tcus(1);
    // A driver that cannot be started is a failure with exit 1, not a usage error, though the
    // message names the option that sets its path.
    const Result r = varno({"--driver", "/nonexistent/VarnoTCU", "ip"}, tcus.env());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "cannot start /nonexistent/VarnoTCU")) << r.err;
    EXPECT_TRUE(contains(r.err, "--driver PATH")) << r.err;
}

// One bad command line and a part of the message it must bring.
struct UsageCase {
    Args args;
    const char* words;
};

TEST(ExitCodes, UsageErrorsNeverStartTheDriver) {
    Tcus tcus(1);
    // Several rows sit just outside a range: group 17 of 16, 101 %, an address part of 256, 0
    // seconds. Others are well formed but not allowed, such as a raw quit, which varno sends
    // itself, or two options that exclude each other.
    const std::vector<UsageCase> cases{
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"fixed", "set", "3"}, "PERCENT"},
        {{"fixed", "set", "17", "50"}, "GROUP must be 1-16"},
        {{"fixed", "set", "3", "101"}, "PERCENT (or off) must be 0-100"},
        {{"maxbr", "set", "x"}, "PERCENT must be a number"},
        {{"br", "1.2.3", "5"}, "ADDRESS must be four numbers"},
        {{"br", "1.2.3.256", "5"}, "must be 0-255"},
        {{"rtc", "set", "2026-13-01T00:00:00"}, "there is no such time"},
        {{"rtc", "set", "tomorrow"}, "YYYY-MM-DDTHH:MM:SS"},
        {{"debug", "maybe"}, "on or off"},
        {{"cs", "set", "a\tb"}, "printable"},
        {{"raw", "{\"cmd\":\"quit\"}"}, "quit is what varno sends"},
        {{"raw", "[1]"}, "command object"},
        {{"raw", "{\"cmd\":\"getMaxBr\",\"data\":\"\x02{}\"}"}, "control byte"},
        {{"--ch", "-1", "ip"}, "--ch"},
        {{"units", "--seconds", "0"}, "--seconds must be 1-86400"},
        {{"units", "--seconds", "ten"}, "--seconds must be a number"},
        {{"units", "--quiet-after", "0"}, "--quiet-after must be 1-86400"},
        {{"units", "--since-start", "--seconds", "3"}, "give one of them"},
        {{"--no-hub", "units", "--since-start"}, "leave out --no-hub"},
    };
    tcus.tcu().clearReceived();
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Result r = varno(c.args, tcus.env());
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(contains(r.err, c.words)) << r.err;
    }
    // Checked once after the loop, as the record was cleared before it: a single command that got
    // through to the TCU would leave its text here.
    EXPECT_EQ(tcus.tcu().received(), std::vector<std::string>{});
}

// Each bad command line: its exit code and the first line it says, in
// words, before any driver starts. Every line on standard error is varno's
// ("varno: ") or continues one (indented).
TEST(BadInvocations, SayInWordsWhatToGive) {
    // Unlike the test of usage errors, this one compares the whole first line, so the wording, the
    // name of the argument and the value quoted back are all fixed.
    Tcus tcus(1);
    struct Case {
        Args args;
        int code;
        std::string first;   // the first line of standard error
        std::string more;    // a part of the rest; empty: anything
    };
    // A suggestion comes just for near misses: "scenry" brings "scenery", while "frobnicate"
    // brings the bare list. The -5 of maxbr is read as a number out of range and not as an unknown
    // option. In the raw row the "--" ends the options, so that -1 reaches the check of the JSON
    // text.
    const std::vector<Case> cases{
        {{"scenry"}, 2, "varno: unknown command \"scenry\"; did you mean \"scenery\"?",
         "\n  the commands: ports, ip, mac, mode, rtc, restart, reboot, cs, fixed, maxbr, br, debug, program, scenery, raw, monitor, units\n"},
        {{"rtc", "sett"}, 2, "varno: unknown command \"rtc sett\"; did you mean \"rtc set\"?", "the commands of rtc: get, set"},
        {{"frobnicate"}, 2, "varno: unknown command \"frobnicate\"", "the commands: ports"},
        {{}, 2, "varno: a command is needed", "the commands: ports"},
        {{"scenery"}, 2, "varno: scenery needs a command: download or upload", "usage: varno [OPTIONS] scenery COMMAND"},
        {{"--ch", "x", "ip"}, 2, "varno: --ch needs a channel number, not \"x\"", ""},
        {{"ip", "--ch", "-1"}, 2, "varno: --ch needs a channel number, not \"-1\"", ""},
        {{"ip", "--ch"}, 2, "varno: --ch needs a channel number (see `varno ports`)", ""},
        {{"--tcu", "1-2-3", "ip"}, 2, "varno: --tcu needs a radio address such as 01-02-03-04, not \"1-2-3\"", ""},
        {{"--tcu", "01-02-03-256", "ip"}, 2, "varno: --tcu needs a radio address such as 01-02-03-04, not \"01-02-03-256\"", ""},
        {{"--ch", "0", "--tcu", "01-02-03-04", "ip"}, 2,
         "varno: --ch 0 and --tcu both choose the TCU; give one of --ch, --tcu, --serial, --port", ""},
        {{"--serial", "", "ip"}, 2, "varno: --serial needs the USB serial number that `varno ports` shows, not \"\"", ""},
        {{"--jsn", "ip"}, 2, "varno: unknown option \"--jsn\"; did you mean \"--json\"?", "`varno --help` lists the options"},
        {{"scenery", "download", "--outptu", "x.csv"}, 2, "varno: unknown option \"--outptu\"; did you mean \"--output\"?",
         "`varno scenery download --help`"},
        {{"--json=yes", "ip"}, 2, "varno: --json takes no value, not \"yes\"", ""},
        {{"ip", "extra"}, 2, "varno: ip takes no arguments, not \"extra\"", "usage: varno [OPTIONS] ip"},
        {{"br", "1.2.3.4", "5", "6"}, 2, "varno: br takes only 2 arguments, not \"6\"", "usage: varno [OPTIONS] br ADDRESS VALUE"},
        {{"fixed", "set", "3"}, 2, "varno: fixed set needs PERCENT (0-100, or off)", "usage: varno [OPTIONS] fixed set GROUP PERCENT"},
        {{"program", "set"}, 2, "varno: program set needs GROUP (group 1-16) and WATTS (load 0-65535 W)", ""},
        {{"maxbr", "set", "-5"}, 2, "varno: PERCENT must be 0-100, not -5", ""},
        {{"scenery", "upload", tempPath("missing.csv")}, 2, "varno: " + tempPath("missing.csv") + ": cannot open: No such file or directory",
         "nothing was sent"},
        {{"raw", "--", "-1"}, 2, "varno: JSON must be a command object such as {\"cmd\":\"getRTC\"}", ""},
    };
    tcus.tcu().clearReceived();
    for (const Case& c : cases) {
        SCOPED_TRACE("varno " + joined(c.args));
        const Result r = varno(c.args, tcus.env());
        EXPECT_EQ(r.code, c.code);
        // Because the very first line must be varno's, anything a started driver wrote ahead of it
        // would fail here too.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first) << r.err;
        EXPECT_TRUE(c.more.empty() || contains(r.err, c.more)) << r.err;
        EXPECT_EQ(r.out, "");
        // Walks over all the lines, not just the first: each must open with "varno: " or two
        // spaces. An empty line would fail as well.
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.rfind("varno: ", 0) == 0 || line.rfind("  ", 0) == 0) << line;
    }
    EXPECT_EQ(tcus.tcu().received(), std::vector<std::string>{});
    EXPECT_FALSE(tcus.tcu().driverAttached());
}

// What the driver refuses is told as the driver's; a name that fits no TCU
// lists the TCUs with the options that choose each.
TEST(BadInvocations, RefusalsAndUnknownTcus) {
    // Here the driver does run, since it alone can refuse a command or tell which TCUs there are.
    // A refusal by the driver exits with 1; a choice that fits no TCU exits with 2 and lists what
    // could be chosen.
    Tcus tcus(1);
    const std::string port = tcus.tcu().portName();
    struct Case {
        Args args;
        int code;
        std::string first;   // a whole line of standard error
        std::string more;
    };
    const std::vector<Case> cases{
        {{"raw", R"({"cmd":"nosuch"})"}, 1, "varno: the driver refused the command: Command \"nosuch\" not found", ""},
        {{"raw", R"({"cmd":"setRTC","data":5})"}, 1, "varno: the driver refused the command: Invalid parameter \"data\"", ""},
        {{"--tcu", "09-09-09-09", "ip"}, 2, "varno: no TCU has the radio address 09-09-09-09; the driver sees:",
         "\n  --ch 0  " + port + "  --tcu 01-02-03-04"},
        {{"--serial", "NO-SUCH-SERIAL", "ip"}, 2, "varno: no TCU is on a port with the USB serial number NO-SUCH-SERIAL; the driver sees:",
         "--ch 0  " + port},
        {{"--port", "/dev/no-such-port", "ip"}, 2, "varno: no TCU is on the port /dev/no-such-port; the driver sees:", "--ch 0  " + port},
        {{"--ch", "7", "monitor"}, 2, "varno: there is no TCU on channel 7; the driver sees:", "--ch 0  " + port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("varno " + joined(c.args));
        const Result r = varno(c.args, tcus.env());
        EXPECT_EQ(r.code, c.code);
        // The driver's own lines on standard error (its test switches) may come first.
        EXPECT_TRUE(r.err.rfind(c.first + "\n", 0) == 0 || contains(r.err, "\n" + c.first + "\n")) << r.err;
        EXPECT_TRUE(c.more.empty() || contains(r.err, c.more)) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// The driver reads a command's "data" before the TCU hears anything: a
// number there that is none is the driver's refusal; the same text for a
// TCU's answer that is no number is that TCU's failure.
TEST(BadInvocations, ANumberThatIsNoneIsTheDriversInDataAndTheTcusInAnAnswer) {
    Tcus tcus(1);
    struct Case {
        Args args;
        std::string answer;  // in place of the TCU's data line; empty: as it is
        std::string first;   // the first line of varno's words
        bool reachesTcu;
    };
    const std::vector<Case> cases{
        {{"raw", R"({"cmd":"setMaxBr","data":"x"})"}, "",
         "varno: the driver refused the command: invalid stoi argument", false},
        {{"raw", R"({"cmd":"setFixed","data":{"grNo":3,"br":"99999999999"}})"}, "",
         "varno: the driver refused the command: stoi argument out of range", false},
        {{"maxbr"}, "abc", "varno: the TCU on channel 0 failed: invalid stoi argument", true},
    };
    // What a start-up alone says to the TCU.
    tcus.tcu().clearReceived();
    // `ports` sends no command of its own to the TCU, so what the simulator hears during it is the
    // baseline. A later run that hears exactly this sent nothing more, which is how the test sees
    // whether a command got as far as the TCU.
    ASSERT_EQ(varno({"ports"}, tcus.env()).code, 0);
    const std::vector<std::string> startup = tcus.tcu().received();
    for (const Case& c : cases) {
        SCOPED_TRACE("varno " + joined(c.args));
        // The start-up's own data lines pass; the answer after the menu "Z" is replaced.
        sim::Simulator& tcu = tcus.tcu();
        // The hook sees each text the TCU receives and swaps the answer just when "Z" comes.
        // Replacing a line earlier would hit the start-up and make the TCU fail there, not in the
        // command under test.
        tcu.setReceiveHook([&tcu, &c](const std::string& text) {
            if (text == "Z" && !c.answer.empty()) tcu.replaceNextDataLine(c.answer);
        });
        // Cleared for each row, so that the record holds this run alone and can be compared with
        // the baseline as a whole.
        tcu.clearReceived();
        const Result r = varno(c.args, tcus.env());
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.rfind(c.first + "\n", 0) == 0 || contains(r.err, "\n" + c.first + "\n")) << r.err;
        // The pointer to the manual page belongs to a command the user wrote wrongly; when the
        // TCU's answer is at fault it must be absent.
        EXPECT_EQ(contains(r.err, "`man varno-commands`"), !c.reachesTcu) << r.err;
        // The hook refers to this row, so it is taken off before the loop moves on.
        tcu.setReceiveHook(nullptr);
        EXPECT_EQ(tcu.received() != startup, c.reachesTcu) << joined(tcu.received());
        EXPECT_EQ(r.out, "");
    }
}

TEST(ExitCodes, HelpAndVersion) {
    // The environment names no device tree and no time-out divisor: help and version have to work
    // without a TCU.
    const Result help = varno({"--help"}, {});
    EXPECT_EQ(help.code, 0);
    for (const char* word : {"ports", "rtc", "scenery", "monitor", "--ch", "--json", "--quiet", "--driver", "Exit status"})
        EXPECT_TRUE(contains(help.out, word)) << word << "\n" << help.out;
    const Result sub = varno({"scenery", "upload", "--help"}, {});
    EXPECT_EQ(sub.code, 0);
    EXPECT_TRUE(contains(sub.out, "FILE")) << sub.out;
    const Result version = varno({"--version"}, {});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("varno ") + VARNO_PROJECT_VERSION + "\n");
}

// ---------------------------------------------------------------------------
// A TCU by name: channel numbers move when a TCU is unplugged, its radio
// address, USB serial and port do not.

TEST(ChooseTcu, ByAddressSerialAndPortAfterAnUnplugRenumbered) {
    sim::Site site;
    // Gives TCU n three marks that can be told apart: address 10.(n+1), radio address 1-2-3-(n+4)
    // and, from site.add, its serial number. For n of 1 these are 10.2, 01-02-03-05 and SER1.
    auto identify = [&site](int n) {
        site.tcu(n).setAddress(10, n + 1);
        site.tcu(n).setRadioAddress(1, 2, 3, n + 4);
        site.tcu(n).setMode('D');
    };
    for (int i = 0; i < 3; ++i) identify(site.add("SER" + std::to_string(i)));
    std::map<std::string, std::string> env = site.environment();
    env["VARNO_TIMEOUT_DIVISOR"] = "10";
    // The address on each channel, as the driver numbers them.
    auto addresses = [&env]() {
        // Each call runs a new varno, whose driver numbers the ports afresh, so the map shows the
        // channels as they are at that moment.
        const Result ports = varno({"--json", "ports"}, env);
        EXPECT_EQ(ports.code, 0) << ports.err;
        std::map<int, std::string> ip;
        const jsonx::json list = jsonx::json::parse(ports.out);
        for (const jsonx::json& p : list.items())
            ip[static_cast<int>(p.find("ch").toInt())] = p.find("ip").toText();
        return ip;
    };
    const std::map<int, std::string> before = addresses();
    ASSERT_EQ(before.size(), 3u);
    // Channel order need not be the order of adding, so the TCU on channel 0 is found by its
    // address: the text after "10." is its number, and "10.2" leads to index 1. That is the one
    // unplugged below.
    const std::string first = before.at(0);

    // The cable of the TCU on channel 0 pulled, another one plugged in: the
    // next driver's channel 0 is another TCU.
    int gone = 0;
    while (site.tcu(gone).address()[1] != std::stoi(first.substr(3))) ++gone;
    site.unplug(gone);
    // The new TCU keeps the count at three, so channel 0 is taken again after the unplugging. A
    // `--ch 0` remembered from before then reaches another TCU without any error, which is why the
    // other options exist.
    const int added = site.add("SER9");
    identify(added);
    const std::map<int, std::string> after = addresses();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after.at(0), first);
    const Result moved = varno({"--ch", "0", "ip"}, env);
    EXPECT_EQ(moved.out, after.at(0) + "\n");

    // Each TCU still there, named one way each (the last also through a
    // link, as the udev rule makes them).
    const std::string link = tempPath("tcu-link");
    // A link left by an earlier run with the same process number would make symlink fail.
    std::remove(link.c_str());
    std::vector<std::pair<Args, std::string>> ways;
    // n runs over the TCUs, the unplugged one included, while way counts just those still there.
    // If index 0 was pulled, TCU 1 is chosen by radio address, TCU 2 by serial number and TCU 3 by
    // port and by link.
    for (int n = 0, way = 0; n < site.size(); ++n) {
        if (n == gone) continue;
        char mac[32];
        // Written without leading zeros on purpose: 1-2-3-5 must find the TCU that varno lists as
        // 01-02-03-05.
        std::snprintf(mac, sizeof mac, "1-2-3-%d", n + 4);
        const std::string ip = "10." + std::to_string(n + 1) + "\n";
        switch (way++) {
        case 0: ways.push_back({{"--tcu", mac, "ip"}, ip}); break;
        // This row has the option after the command, so both places are covered.
        case 1: ways.push_back({{"ip", "--serial", site.serial(n)}, ip}); break;
        default:
            ways.push_back({{"--port", site.tcu(n).portName(), "ip"}, ip});
            ASSERT_EQ(::symlink(site.tcu(n).portName().c_str(), link.c_str()), 0);
            ways.push_back({{"--port", link, "ip"}, ip});
        }
    }
    for (const auto& [args, ip] : ways) {
        SCOPED_TRACE("varno " + joined(args));
        const Result r = varno(args, env);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, ip);
    }
    std::remove(link.c_str());

    // The unplugged one is named by none of them; the message lists those there are.
    char goneMac[32];
    // Two digits this time, as the message quotes addresses; the radio address and serial number
    // of the pulled TCU must both lead to no TCU at all.
    std::snprintf(goneMac, sizeof goneMac, "01-02-03-%02d", gone + 4);
    for (const Args& args : {Args{"--tcu", goneMac, "ip"}, Args{"--serial", site.serial(gone), "ip"}}) {
        SCOPED_TRACE("varno " + joined(args));
        const Result r = varno(args, env);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        for (int n = 0; n < site.size(); ++n) {
            char listed[64];
            std::snprintf(listed, sizeof listed, "--tcu 01-02-03-%02d  --serial %s", n + 4, site.serial(n).c_str());
            // One comparison covers both sides: a TCU still there must be listed with its radio
            // address and serial number, and the pulled one must not.
            EXPECT_EQ(contains(r.err, listed), n != gone) << r.err;
        }
    }
}

TEST(ChooseTcu, OneNameForSeveralPortsIsAmbiguous) {
    // A bridge with two ports gives both its serial number; two TCUs may
    // answer with the same radio address.
    sim::Site site;
    // Both get the serial number DUAL and keep the simulator's own radio address, 01-02-03-04.
    // Just the address 10.(n+1) and the port tell them apart.
    for (int i = 0; i < 2; ++i) {
        const int n = site.add("DUAL");
        site.tcu(n).setAddress(10, n + 1);
        site.tcu(n).setMode('D');
    }
    std::map<std::string, std::string> env = site.environment();
    env["VARNO_TIMEOUT_DIVISOR"] = "10";
    for (const Args& args : {Args{"--serial", "DUAL", "ip"}, Args{"--tcu", "01-02-03-04", "ip"}}) {
        SCOPED_TRACE("varno " + joined(args));
        const Result r = varno(args, env);
        EXPECT_EQ(r.code, 2);
        // Choosing the first match would send a command to a TCU the user may not mean, so varno
        // stops with 2 and points to the two options that do single one out.
        EXPECT_TRUE(contains(r.err, args[0] + " " + args[1] + " fits 2 TCUs; choose one with --ch N or --port PATH:")) << r.err;
        // The driver numbers the ports in the order of their names.
        for (int n = 0; n < 2; ++n) EXPECT_TRUE(matches(r.err, "\n  --ch [01]  " + site.tcu(n).portName() + "  --tcu 01-02-03-04  --serial DUAL  ")) << r.err;
        // The pattern above accepts either channel for either port; this makes sure that both
        // numbers occur and not one of them twice.
        EXPECT_TRUE(contains(r.err, "\n  --ch 0  ") && contains(r.err, "\n  --ch 1  ")) << r.err;
    }
}

// ---------------------------------------------------------------------------
// The TCU's clock is read as it is and never corrected behind the user's back.

// The TCU counts whole seconds, so its clock read just before a second
// turns on this PC shows one second less.
bool aboutSeconds(std::int64_t value, std::int64_t expected) { return value == expected || value == expected - 1; }

TEST(Clock, ReadAsItIsAndLeftAlone) {
    Tcus tcus(1);
    // Two minutes slow is far more than a run takes, so a clock that had been corrected would show
    // at once.
    tcus.tcu().setClockOffset(std::chrono::seconds(-120));
    const Result rtc = varno({"rtc", "--json"}, tcus.env());
    ASSERT_EQ(rtc.code, 0) << rtc.err;
    const jsonx::json clock = jsonx::json::parse(rtc.out);
    // -121 passes as well as -120, for a reading taken just before the second turns.
    EXPECT_TRUE(aboutSeconds(clock.find("offset_s").toInt(), -120)) << rtc.out;
    EXPECT_TRUE(matches(clock.find("time").toText(), R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$)")) << rtc.out;
    // Looks at the simulator's own offset and not at varno's output: a correction made after the
    // reading would not show in what varno printed.
    EXPECT_EQ(tcus.tcu().clockOffset(), std::chrono::seconds(-120));

    const Result words = varno({"rtc"}, tcus.env());
    ASSERT_EQ(words.code, 0) << words.err;
    // Two minutes are given as minutes and seconds, where 100 s was still given in seconds. The 0
    // or 1 allows for the same turning second.
    EXPECT_TRUE(matches(words.out, R"(, 2 min (0|1) s behind this PC \(`varno rtc set now` sets it to this PC's time\)\n$)"))
        << words.out;
    // The start-up's reading too.
    const Result ports = varno({"--json", "ports"}, tcus.env());
    ASSERT_EQ(ports.code, 0) << ports.err;
    // The driver reads the clock when it starts, without being asked for it; this reading must be
    // reported as it is and leave the clock alone too.
    EXPECT_TRUE(aboutSeconds(jsonx::json::parse(ports.out).items().at(0).find("clock_offset_s").toInt(), -120)) << ports.out;
    EXPECT_EQ(tcus.tcu().clockOffset(), std::chrono::seconds(-120));
}

TEST(Clock, ASetTimeStaysSet) {
    Tcus tcus(1);
    // Setting and reading are two runs, each with its own driver, so the time has to survive the
    // second driver's start-up.
    const Result set = varno({"rtc", "set", "2030-01-02T03:04:05"}, tcus.env());
    ASSERT_EQ(set.code, 0) << set.err;
    const Result rtc = varno({"--json", "rtc"}, tcus.env());
    ASSERT_EQ(rtc.code, 0) << rtc.err;
    const std::string time = jsonx::json::parse(rtc.out).find("time").toText();
    int seconds = -1;
    // sscanf returns 1 only if the fixed part up to the minute matches and a number follows. From
    // 5 seconds, a pair of runs lasting up to 30 s stays within minute 04.
    ASSERT_EQ(std::sscanf(time.c_str(), "2030-01-02T03:04:%d", &seconds), 1) << rtc.out;
    // As many seconds later as the two runs took.
    EXPECT_GE(seconds, 5) << rtc.out;
    EXPECT_LE(seconds, 5 + 30) << rtc.out;
    EXPECT_EQ(jsonx::json::parse(rtc.out).find("dow").toInt(), 3) << rtc.out;  // a Wednesday
    const Result words = varno({"rtc"}, tcus.env());
    EXPECT_TRUE(matches(words.out, R"(^2030-01-02 03:04:\d\d Wednesday, \d+ days ahead of this PC)")) << words.out;
}

// ---------------------------------------------------------------------------
// A reader that goes away ends varno at once, its driver quit: the port is
// free for the next command of the same line.

TEST(ClosedOutput, TheNextVarnoFindsThePortFree) {
    Tcus tcus(1, 'R');
    tcus.tcu().setFramePeriod(50ms);
    tcus.tcu().emitFrames(true);
    // head takes one line and goes; true reads nothing and goes at once,
    // while the TCU is still silent.
    const std::vector<std::string> readers{"head -1", "true"};
    for (const std::string& reader : readers) {
        SCOPED_TRACE(reader);
        tcus.tcu().emitFrames(reader == "head -1");
        // PIPESTATUS[0] is the exit code of varno, where $? would give the reader's. The second
        // varno starts as soon as the pipeline ends and needs the same port, so a driver still
        // running would show as a port in use.
        const Result r = clitest::shell(
            "varno monitor | " + reader + "; echo \"monitor ${PIPESTATUS[0]}\"; varno --json rtc; echo \"rtc $?\"", tcus.env(), 60s);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "monitor 0\n")) << r.out << r.err;
        // The clock line followed by "rtc 0" must end the output, so the second command worked at
        // its first try.
        EXPECT_TRUE(matches(r.out, "\\{\"dow\":[1-7],\"offset_s\":-?[0-9]+,\"time\":\"[^\"]+\"\\}\nrtc 0\n$")) << r.out << r.err;
        EXPECT_FALSE(contains(r.err, "in use")) << r.err;
        // Quietly: nothing of varno's own on standard error.
        EXPECT_FALSE(matches(r.err, "varno: (?!VarnoTCU: )")) << r.err;
        // head's one line is a monitor line; true showed none.
        EXPECT_EQ(r.out.find("\nmonitor 0\n") != std::string::npos, reader == "head -1") << r.out;
        // A monitor line carries its channel as "[0]: ". With true the first line of the output is
        // already "monitor 0".
        EXPECT_EQ(contains(r.out.substr(0, r.out.find('\n')), "[0]: "), reader == "head -1") << r.out;
    }
}

// A command that changes the TCU runs to its end when nobody reads its
// output, and finds that out only when it writes: exit 1, without a word.
TEST(ClosedOutput, ASettingIsNeverCutShort) {
    // The opposite of the monitor: stopping an upload halfway would leave the TCU with part of a
    // table, so a closed output must not end it.
    Tcus tcus(1, 'R');
    const std::string path = tempPath("closed.csv");
    std::string csv = "hour,minute,days,dom,month,grNo,br\n";
    // The hour starts again after 23 to stay valid for 40 rows, while br counts on and keeps the
    // rows distinct.
    for (int i = 0; i < 40; ++i) csv += std::to_string(i % 24) + ",0,0x01,1,1,1," + std::to_string(i) + "\n";
    writeFile(path, csv);
    tcus.tcu().setScenery({});
    // Standard output a pipe whose reader has gone before varno starts.
    const Result r = clitest::shell("f=$(mktemp -u) && mkfifo \"$f\" && exec 3<>\"$f\" 4>\"$f\" 3<&- && rm \"$f\" && "
                                    "varno scenery upload '" + path + "' >&4; echo \"upload $?\"",
                                    tcus.env(), 60s);
    // Opening a named pipe for writing waits for a reader, so the shell first opens it both ways
    // as descriptor 3, then for writing as 4, and closes 3. Descriptor 4 is left without a reader,
    // and varno's summary cannot be written. That gives exit 1, though the upload itself is
    // complete.
    EXPECT_EQ(r.out, "upload 1\n") << r.err;
    EXPECT_EQ(tcus.tcu().scenery().size(), 40u);
    EXPECT_TRUE(contains(r.err, "varno: scenery upload: 100%\n")) << r.err;
    // The exit code alone tells of the lost output; there is no message about writing and none
    // about an interruption.
    EXPECT_FALSE(contains(r.err, "cannot write")) << r.err;
    EXPECT_FALSE(contains(r.err, "interrupted")) << r.err;
    std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// Ctrl-C during an upload: the driver quits and the port is free again.

TEST(Interrupt, DuringAnUploadTheDriverQuitsAndThePortIsFree) {
    // The signal has to arrive in the middle of the transfer. The test therefore makes the TCU
    // stop answering at a known entry, waits until that entry was sent, and interrupts then.
    Tcus tcus(1, 'R');
    const std::string path = tempPath("interrupt.csv");
    std::string csv = "hour,minute,days,dom,month,grNo,br\n";
    for (int i = 0; i < 10; ++i) csv += std::to_string(i) + ",0,0x01,1,1,1," + std::to_string(i) + "\n";
    writeFile(path, csv);
    // The third entry is never acknowledged, so the upload waits there.
    tcus.tcu().faultAt(sim::Simulator::Point::AfterEntry, 3, sim::Simulator::Fault::Silent);
    tcus.tcu().clearReceived();
    // Real time-outs: the wait for the entry's acknowledgement outlasts the test.
    clitest::VarnoRun run({"scenery", "upload", path}, tcus.env(1));
    // This is the row with i of 2, the third: it begins with hour 02 and ends with br 002. Once
    // the TCU has it, varno is waiting for an answer that does not come.
    ASSERT_TRUE(tcus.tcu().waitReceived("02.00-01-01.01-000.000.001.255-002", 30s));
    run.signal(SIGINT);
    const auto code = run.waitExit(20s);
    ASSERT_TRUE(code.has_value()) << run.err();
    // 130 is 128 plus the number of SIGINT, 2, as shells report a program ended by Ctrl-C.
    EXPECT_EQ(*code, 130) << run.err();
    EXPECT_TRUE(contains(run.err(), "interrupted; the driver has quit and released the port")) << run.err();
    // Seen from the TCU's side: varno's words about the released port are checked against the port
    // itself.
    EXPECT_TRUE(tcus.tcu().waitDriverClosed(10s));

    // The next command must reach the same TCU at once, although its last transfer was broken off.
    const Result next = varno({"ip"}, tcus.env());
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(next.out, "10.1\n");
    std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// The monitor, until Ctrl-C.

TEST(Monitor, DecodesFramesUntilInterrupted) {
    Tcus tcus(1);
    tcus.tcu().setFramePeriod(100ms);
    tcus.tcu().emitFrames(true);
    const std::string log = tempPath("monitor.log");
    std::remove(log.c_str());
    // Standard output and the file given with -o are both written, so the two can be compared
    // after the end.
    clitest::VarnoRun run({"monitor", "--timestamps", "--decode", "-o", log}, tcus.env());
    // Called with the output so far, so it counts from the start each time. The spaces around the
    // word leave out the raw lines; four decoded frames are enough for the patterns below.
    auto frames = [](const std::string& out) {
        std::size_t n = 0;
        for (std::size_t at = out.find(" frame "); at != std::string::npos; at = out.find(" frame ", at + 1)) ++n;
        return n >= 4;
    };
    ASSERT_TRUE(run.waitOut(frames, 20s)) << run.out() << run.err();
    run.signal(SIGINT);
    const auto code = run.waitExit(20s);
    ASSERT_TRUE(code.has_value());
    // Ctrl-C is the normal way to end the monitor, so the code is 0, where an interrupted upload
    // gives 130.
    EXPECT_EQ(*code, 0) << run.err();
    EXPECT_TRUE(tcus.tcu().waitDriverClosed(10s));

    // A frame line with its time, then its decoding under it.
    const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)";
    EXPECT_TRUE(matches(run.out(), stamp + R"( RX\[0\]: \[#(RX|TX)/.*\]\n +frame (RX|TX) 10\.1(\d\d)?\.0\.1( sensor)? value \d+)"))
        << run.out();
    EXPECT_TRUE(matches(run.out(), R"(frame RX 10\.101\.0\.1 sensor value \d+ rssi \d+)")) << run.out();
    // The file has what standard output had, line for line.
    const std::string file = readFile(log);
    EXPECT_FALSE(file.empty());
    // Compares the file's first line with the start of standard output; a file begun late or
    // written without the time stamps would fail here.
    EXPECT_EQ(run.out().rfind(file.substr(0, file.find('\n') + 1), 0), 0u) << file;
    std::remove(log.c_str());
}

TEST(Monitor, JsonLinesOfOneChannel) {
    Tcus tcus(2);
    tcus.tcu(1).setFramePeriod(100ms);
    tcus.tcu(1).emitFrames(true);
    // Just tcu(1) sends frames, and its channel may be 0 or 1, so it is looked up and not assumed.
    const int ch = tcus.channel(1);
    clitest::VarnoRun run({"--json", "--ch", std::to_string(ch), "monitor", "--decode"}, tcus.env());
    auto frames = [](const std::string& out) { return out.find("\"frame\"") != std::string::npos; };
    ASSERT_TRUE(run.waitOut(frames, 20s)) << run.out() << run.err();
    // SIGTERM must end the monitor as cleanly as Ctrl-C does.
    run.signal(SIGTERM);
    const auto code = run.waitExit(20s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << run.err();
    std::istringstream lines(run.out());
    std::string line;
    int decoded = 0;
    while (std::getline(lines, line)) {
        // Each line has to be a JSON value by itself, the last one included: ending the monitor
        // must not cut a line in two.
        const jsonx::json m = jsonx::json::parse(line);
        EXPECT_EQ(m.find("ch").toInt(), ch) << line;
        EXPECT_TRUE(contains(m.find("monitor").toText(), "[" + std::to_string(ch) + "]: ")) << line;
        // A monitor line need not hold a frame, so the address is checked just where there is one.
        if (m.find("frame").kind() == jsonx::json::Object) {
            ++decoded;
            // Units of this TCU have 2 as the second number and its sensors 102; the remainder by
            // 100 is 2 for both.
            EXPECT_EQ(m.find("frame").find("ip").items().at(1).toInt() % 100, 2) << line;
        }
    }
    // Without this the test would pass even if no line had been decoded.
    EXPECT_GT(decoded, 0);
}

// ---------------------------------------------------------------------------
// The radio units the TCUs hear.

// The rows of `varno --json units` by address: "address kind", with the
// checks every row must pass.
std::vector<std::string> unitRows(const std::string& out, int ch) {
    std::vector<std::string> rows;
    const jsonx::json list = jsonx::json::parse(out);
    // The checks are EXPECT and not ASSERT, since an ASSERT returns without a value and cannot
    // stand in a function that returns one. Each message shows the row that failed.
    EXPECT_EQ(list.kind(), jsonx::json::Array) << out;
    for (const jsonx::json& u : list.items()) {
        rows.push_back(u.find("address").text() + " " + u.find("kind").text());
        EXPECT_EQ(u.find("ch").toInt(), ch) << u.dump();
        EXPECT_GE(u.find("frames").toInt(), 1) << u.dump();
        EXPECT_FALSE(u.find("quiet").toBool()) << u.dump();
        EXPECT_EQ(u.find("value_text").kind(), jsonx::json::String) << u.dump();
        EXPECT_EQ(u.find("rssi_dbm").kind(), jsonx::json::Integer) << u.dump();
        // The closing Z marks the time as UTC, so it does not depend on the machine's zone.
        EXPECT_EQ(u.find("last_seen").text().back(), 'Z') << u.dump();
    }
    return rows;
}

TEST(Units, ListensAndListsTheSimulatorsUnitsByAddress) {
    Tcus tcus(1);
    tcus.tcu().setUnits(4);
    tcus.tcu().setFramePeriod(20ms);
    tcus.tcu().emitFrames(true);
    const Result r = varno({"--json", "units", "--seconds", "3"}, tcus.env());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(unitRows(r.out, 0),
              (std::vector<std::string>{"10.1.0.1 unit", "10.1.0.2 unit", "10.101.0.1 sensor", "10.101.0.2 sensor"}));
}

// One TCU of two, as a table: a row per unit in address order, its value
// as the GUI reads it, and a unit quiet from the start never listed.
TEST(Units, OneTcusTableAndNoUnitItDidNotHear) {
    Tcus tcus(2);
    for (int i = 0; i < 2; ++i) {
        tcus.tcu(i).setUnits(3);
        tcus.tcu(i).setFramePeriod(20ms);
        tcus.tcu(i).emitFrames(true);
    }
    ASSERT_TRUE(tcus.tcu(1).setUnitQuiet({10, 2, 0, 2}, true));
    const Result r = varno({"--ch", std::to_string(tcus.channel(1)), "units", "--seconds", "2"}, tcus.env());
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // The heading and two rows: neither the silenced unit nor any unit of the other TCU may
    // appear.
    ASSERT_EQ(got.size(), 3u) << r.out;
    EXPECT_TRUE(matches(got[0], "^ch +address +kind +value +signal +lowest +mean +frames +first seen +last seen +state$")) << got[0];
    const std::string ch = std::to_string(tcus.channel(1));
    // The signal and its lowest value are whole dBm, while the mean may have decimals.
    EXPECT_TRUE(matches(got[1], "^" + ch + " +10\\.2\\.0\\.1 +unit +\\d+% +-\\d+ dBm +-\\d+ dBm +-[\\d.]+ dBm +\\d+ +"
                                "\\d\\d:\\d\\d:\\d\\d +\\d+ s ago +heard$")) << got[1];
    // A sensor's value is a judgement with a signed percentage: below zero when too dark, with a
    // plus sign when too bright.
    EXPECT_TRUE(matches(got[2], "^" + ch + " +10\\.102\\.0\\.1 +sensor +(too dark: -\\d+|ok: -?\\d+|too bright: \\+\\d+)% ")) << got[2];
}

TEST(Units, SinceStartNeedsVarnod) {
    Tcus tcus(1);
    // The environment passed here has no XDG_RUNTIME_DIR, so varnoOptions() removes it and a
    // varnod running on the machine is not found. A driver started just now cannot know what was
    // heard earlier, so the option is refused with 2.
    const Result r = varno({"units", "--since-start"}, tcus.env());
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(contains(r.err, "--since-start asks varnod, and this varno runs its own driver")) << r.err;
}

}  // namespace
