// The scenery files: CSV and JSON read back what was written, every bad row
// is refused with its file, line and field, and the limits are the driver's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "client/SceneryFile.h"
#include "jobs/SceneryLine.h"

namespace {

using client::SceneryEntry;
using client::SceneryFileError;
using client::SceneryFormat;

std::vector<SceneryEntry> sample() {
    // The second entry has the lowest value in each field and the third the highest the file
    // accepts, so both ends survive a round trip. 0x0a in the last one needs its leading zero in
    // the CSV form.
    return {{6, 30, 0x7f, 1, 12, 5, 200}, {0, 0, 0, 0, 0, 0, 0}, {99, 99, 255, 99, 99, 999, 255}, {23, 59, 0x0a, 31, 1, 16, 1}};
}

const char* const kHeader = "hour,minute,days,dom,month,grNo,br\n";

TEST(SceneryFile, CsvAndJsonReadBackWhatWasWritten) {
    for (const SceneryFormat format : {SceneryFormat::Csv, SceneryFormat::Json}) {
        // The empty list is tried too: a table without entries is a valid file in both formats,
        // unlike an empty file, which lacks even the header.
        for (const auto& entries : {sample(), std::vector<SceneryEntry>{}}) {
            const std::string text = client::formatScenery(entries, format);
            EXPECT_EQ(client::parseScenery(text, format, "f"), entries) << text;
        }
    }
}

TEST(SceneryFile, CsvHasTheHeaderAndDaysAsPrefixedHex) {
    // Only days is written as hex, padded to two digits, so 3 becomes 0x03 while the other numbers
    // stay plain decimals.
    EXPECT_EQ(client::formatScenery({{6, 30, 0x7f, 1, 12, 5, 200}, {1, 2, 3, 4, 5, 6, 7}}, SceneryFormat::Csv),
              std::string(kHeader) + "6,30,0x7f,1,12,5,200\n1,2,0x03,4,5,6,7\n");
}

TEST(SceneryFile, CsvDaysReadAsHexWithPrefixOrDecimalWithoutAndSpreadsheetForms) {
    // Gathers what a spreadsheet may write: a byte order mark, quoted cells, both line endings, a
    // blank line, blanks around cells and no newline at the end.
    const std::string text = "\xEF\xBB\xBF\"hour\",minute,days,dom,month,grNo,br\r\n6,30,0x7F,1,12,5,200\r\n6,30,0Xa,1,12,5,200\n\n"
                             " 6 , 30 , 127 , 1 , 12 , 5 , 200 \n6,30,\"0x7f\",1,12,5,\"200\"";
    const auto entries = client::parseScenery(text, SceneryFormat::Csv, "s.csv");
    // The blank line is skipped and gives no entry.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].days, 127);
    // 0Xa is hex and gives 10, while 127 in the third row has no prefix and is read as decimal;
    // the prefix alone decides.
    EXPECT_EQ(entries[1].days, 10);
    EXPECT_EQ(entries[2].days, 127);
    EXPECT_EQ(entries[3], entries[0]);
}

struct BadRow {
    const char* name;
    std::string text;
    int line;
    const char* field;
    const char* words;  // part of the message
};

class SceneryFileBad : public ::testing::TestWithParam<BadRow> {};

TEST_P(SceneryFileBad, NamesFileLineAndField) {
    const BadRow& row = GetParam();
    // The format is taken from the start of the case's name, so a JSON case must have a name
    // beginning with "json"; with another name its text would be parsed as CSV.
    const SceneryFormat format = std::string(row.name).rfind("json", 0) == 0 ? SceneryFormat::Json : SceneryFormat::Csv;
    try {
        client::parseScenery(row.text, format, "s.x");
        FAIL() << "accepted: " << row.text;
    } catch (const SceneryFileError& e) {
        EXPECT_EQ(e.file(), "s.x");
        EXPECT_EQ(e.line(), row.line) << e.what();
        EXPECT_EQ(e.field(), row.field) << e.what();
        EXPECT_NE(std::string(e.what()).find(row.words), std::string::npos) << e.what();
        const std::string where = "s.x" + (row.line ? ":" + std::to_string(row.line) : std::string()) + ": ";
        EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
    }
}

// A std::string, so that the rows can be joined to it with +, which two character pointers do not
// allow.
const std::string kH = kHeader;

INSTANTIATE_TEST_SUITE_P(
    Rows, SceneryFileBad,
    ::testing::Values(
        BadRow{"csv_br_too_big", kH + "6,30,0x7f,1,12,5,200\n6,30,0x7f,1,12,5,256\n", 3, "br", "256 is out of range 0-255"},
        BadRow{"csv_hour_three_digits", kH + "100,30,0x7f,1,12,5,200\n", 2, "hour", "out of range 0-99"},
        BadRow{"csv_grno_too_big", kH + "1,30,0x7f,1,12,1000,200\n", 2, "grNo", "out of range 0-999"},
        BadRow{"csv_days_too_big_hex", kH + "1,30,0x100,1,12,5,200\n", 2, "days", "out of range"},
        BadRow{"csv_days_too_big_decimal", kH + "1,30,256,1,12,5,200\n", 2, "days", "out of range"},
        BadRow{"csv_days_long_hex", kH + "1,30,0x7fffffffffffffffffffffff,1,12,5,200\n", 2, "days", "out of range 0-255"},
        BadRow{"csv_br_long_decimal", kH + "1,30,1,1,12,5,99999999999999999999999\n", 2, "br", "out of range 0-255"},
        BadRow{"csv_long_number_with_a_letter", kH + "1,30,1,1,12,5,9999999999999999x\n", 2, "br", "not a number"},
        BadRow{"csv_days_hex_without_prefix", kH + "1,30,7f,1,12,5,200\n", 2, "days", "not a number"},
        BadRow{"csv_prefix_on_decimal_field", kH + "0x1,30,7,1,12,5,200\n", 2, "hour", "not a number"},
        BadRow{"csv_negative", kH + "1,-1,7,1,12,5,200\n", 2, "minute", "out of range"},
        BadRow{"csv_empty_cell", kH + "1,2,7,,12,5,200\n", 2, "dom", "empty"},
        BadRow{"csv_word", kH + "1,2,7,3,May,5,200\n", 2, "month", "not a number"},
        BadRow{"csv_too_few_cells", kH + "\n1,2,7,3,4,5\n", 3, "", "6 fields, expected 7"},
        BadRow{"csv_too_many_cells", kH + "1,2,7,3,4,5,6,7\n", 2, "", "8 fields"},
        BadRow{"csv_wrong_header", "hour,minute,day,dom,month,grNo,br\n1,2,3,4,5,6,7\n", 1, "", "header"},
        BadRow{"csv_no_header", "1,2,3,4,5,6,7\n", 1, "", "header"},
        BadRow{"csv_empty_file", "", 0, "", "header"},
        BadRow{"json_not_json", "[{\"hour\": 1,]", 1, "", "not valid JSON"},
        BadRow{"json_not_json_later", "[\n{\"hour\": 1,\n]", 3, "", "not valid JSON"},
        BadRow{"json_more_after_the_array", "[\n]\n\n{\"hour\": 1}\n", 4, "", "more after the array of scenery entries (\"{?hour?: 1}"},
        BadRow{"json_second_array", "[]\n[]", 2, "", "a file holds one array"},
        BadRow{"json_bracket_too_many", "\xEF\xBB\xBF[\"x]\" ]\n] ]", 2, "", "more after the array of scenery entries (\"] ]\")"},
        BadRow{"json_not_array", "{\"hour\": 1}", 1, "", "array"},
        BadRow{"json_br_too_big",
               "[\n  {\"hour\": 1, \"minute\": 2, \"days\": 3, \"dom\": 4, \"month\": 5, \"grNo\": 6, \"br\": 7},\n"
               "  {\"hour\": 1, \"minute\": 2, \"days\": 3, \"dom\": 4, \"month\": 5, \"grNo\": 6,\n   \"br\": 700}\n]",
               4, "br", "700 is out of range 0-255"},
        BadRow{"json_missing_field", "[\n{\"hour\": 1, \"minute\": 2, \"days\": 3, \"dom\": 4, \"month\": 5, \"grNo\": 6}\n]", 2,
               "br", "missing"},
        BadRow{"json_text_value",
               "[{\"hour\": \"1\", \"minute\": 2, \"days\": 3, \"dom\": 4, \"month\": 5, \"grNo\": 6, \"br\": 7}]", 1, "hour",
               "not an integer"},
        BadRow{"json_real_value",
               "[{\"hour\": 1.5, \"minute\": 2, \"days\": 3, \"dom\": 4, \"month\": 5, \"grNo\": 6, \"br\": 7}]", 1, "hour",
               "not an integer"},
        BadRow{"json_unknown_field",
               "[{\"hour\": 1, \"minute\": 2, \"days\": 3, \"dom\": 4, \"month\": 5, \"grNo\": 6, \"br\": 7,\n\"brr\": 1}]", 2,
               "brr", "unknown field"},
        BadRow{"json_entry_not_object", "[\n1\n]", 2, "", "not an object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneryFile, LeadingZerosAreNoDigitsOfTheValue) {
    // The number of characters must not decide the range: the last cell is far longer than three
    // digits, yet its value is 200 and fits.
    const auto entries =
        client::parseScenery(kH + "000000000000006,30,0x000000000000007f,1,12,5,0000000000000200\n", SceneryFormat::Csv, "f");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (SceneryEntry{6, 30, 0x7f, 1, 12, 5, 200}));
}

// What is wrong with one field's text, as an editor shows it in its own
// words; the value only when nothing is.
TEST(SceneryFile, FieldProblemsByKind) {
    using Problem = client::SceneryFieldProblem;
    // The fields are taken by position, hour first and days third, the same order as in the
    // header.
    const client::SceneryField& hour = client::sceneryFields()[0];
    const client::SceneryField& days = client::sceneryFields()[2];
    struct Case {
        const client::SceneryField* field;
        const char* text;
        Problem problem;
        int value;
    };
    // 99 is accepted for the hour, so the limit is two digits and not the clock. A negative number
    // is out of range rather than no number. The hex prefix is refused for hour but accepted for
    // days, where it needs at least one digit after it.
    const Case cases[] = {
        {&hour, "23", Problem::None, 23},          {&hour, "99", Problem::None, 99},
        {&hour, "100", Problem::OutOfRange, -1},   {&hour, "-1", Problem::OutOfRange, -1},
        {&hour, "", Problem::Empty, -1},           {&hour, "1x", Problem::NotANumber, -1},
        {&hour, "0x10", Problem::NotANumber, -1},  {&hour, "99999999999", Problem::OutOfRange, -1},
        {&days, "0x7f", Problem::None, 0x7f},      {&days, "255", Problem::None, 255},
        {&days, "0x100", Problem::OutOfRange, -1}, {&days, "0x", Problem::NotANumber, -1},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that a number left from the case before cannot pass for this
        // one's result; with a problem it must still be -1 afterwards.
        int value = -1;
        EXPECT_EQ(client::checkSceneryField(*c.field, c.text, value), c.problem) << c.field->name << " " << c.text;
        EXPECT_EQ(value, c.value) << c.field->name << " " << c.text;
    }
    EXPECT_EQ(client::sceneryFieldRange(hour), "0-99");
    // Days shows its range in both notations, since it can be typed in either.
    EXPECT_EQ(client::sceneryFieldRange(days), "0-255 (0x00-0xff)");
}

TEST(SceneryFile, ByteOrderMarkIsSkippedInEitherForm) {
    for (const SceneryFormat format : {SceneryFormat::Csv, SceneryFormat::Json}) {
        const std::string text = client::formatScenery(sample(), format);
        // The mark is put before the writer's output, which must then read as if it were not
        // there.
        EXPECT_EQ(client::parseScenery("\xEF\xBB\xBF" + text, format, "f"), sample()) << text;
    }
    // Only at the start.
    EXPECT_THROW(client::parseScenery(" \xEF\xBB\xBF[]", SceneryFormat::Json, "f"), SceneryFileError);
}

// The size of an upload is counted as the writer writes it, so that the
// command bound is met exactly.
TEST(SceneryFile, UploadBytesAreTheWritersOnes) {
    for (const SceneryEntry& e : sample())
        EXPECT_EQ(client::sceneryEntryBytes(e), client::toJson({e}).dump().size() - 2) << client::toJson({e}).dump();
    const std::vector<SceneryEntry> entries = sample();
    // Stands for the bytes of the command around the entries. The number itself does not matter,
    // as it is added to the limit and passed to the function alike.
    const std::size_t envelope = 40;
    // The size of two entries with the comma between them; the brackets are left out, so they
    // belong to the envelope. A count without the comma would be one byte short.
    const std::size_t two = envelope + client::toJson({entries[0], entries[1]}).dump().size() - 2;
    EXPECT_EQ(client::sceneryEntriesThatFit(entries, envelope, two), 2u);
    // One byte less and only the first entry fits: an entry is taken whole or not at all.
    EXPECT_EQ(client::sceneryEntriesThatFit(entries, envelope, two - 1), 1u);
    // A limit used up by the envelope gives 0 entries, not an error.
    EXPECT_EQ(client::sceneryEntriesThatFit(entries, envelope, envelope), 0u);
    // With room to spare the count stops at the number of entries given.
    EXPECT_EQ(client::sceneryEntriesThatFit(entries, envelope, 1u << 20), entries.size());
}

// The file's limits are the ones the driver's SceneryUpload applies, so
// what passes the file check is never refused by the driver.
TEST(SceneryFile, LimitsAreTheDriversOnes) {
    for (const client::SceneryField& f : client::sceneryFields()) {
        SCOPED_TRACE(f.name);
        jsonx::json entry = jsonx::json::make(jsonx::json::Object);
        // All fields are filled with 0, which is valid for each of them, so a refusal below can
        // only come from the one field being changed.
        for (const client::SceneryField& g : client::sceneryFields()) entry.member(g.name) = 0;
        entry.member(f.name) = f.max;
        EXPECT_NO_THROW(jobs::scenery::fromJson(entry, "data[0]"));
        // One past the maximum and one below zero are both tried, so the driver's range must be
        // neither wider nor narrower than the file's. A limit changed on one side alone fails here
        // under the field's name.
        entry.member(f.name) = f.max + 1;
        EXPECT_THROW(jobs::scenery::fromJson(entry, "data[0]"), std::runtime_error);
        entry.member(f.name) = -1;
        EXPECT_THROW(jobs::scenery::fromJson(entry, "data[0]"), std::runtime_error);
    }
}

TEST(SceneryFile, FormatByExtension) {
    EXPECT_EQ(client::sceneryFormatFor("a/s.csv"), SceneryFormat::Csv);
    // The case of the extension does not matter.
    EXPECT_EQ(client::sceneryFormatFor("S.CSV"), SceneryFormat::Csv);
    EXPECT_EQ(client::sceneryFormatFor("s.json"), SceneryFormat::Json);
    EXPECT_THROW(client::sceneryFormatFor("s.txt"), SceneryFileError);
    // A name without a dot has no extension, even if the name itself is "csv", so no format is
    // guessed.
    EXPECT_THROW(client::sceneryFormatFor("csv"), SceneryFileError);
}

TEST(SceneryFile, FilesOnDiskAndTheirErrors) {
    const std::string dir = ::testing::TempDir();
    for (const char* name : {"scenery_rt.csv", "scenery_rt.json"}) {
        const std::string path = dir + name;
        // No format is passed: writing and reading both take it from the file's extension, which
        // is why both names are tried.
        client::writeSceneryFile(path, sample());
        EXPECT_EQ(client::readSceneryFile(path), sample()) << path;
        std::remove(path.c_str());
    }
    try {
        client::readSceneryFile(dir + "no-such-folder/none.csv");
        FAIL();
    } catch (const SceneryFileError& e) {
        // A file that cannot be opened must raise an error with the reason, rather than read as an
        // empty table.
        EXPECT_NE(std::string(e.what()).find("cannot open"), std::string::npos) << e.what();
    }
    EXPECT_THROW(client::writeSceneryFile(dir + "no-such-folder/out.csv", sample()), SceneryFileError);
    // A folder named like a scenery file is no empty table.
    const std::string folder = dir + "scenery_folder_" + std::to_string(::getpid()) + ".json";
    // The process number in the name keeps runs at the same time apart, and mkdir must succeed for
    // the test to mean anything.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
    try {
        client::readSceneryFile(folder);
        ADD_FAILURE() << "a folder was read as a file";
    } catch (const SceneryFileError& e) {
        // On Linux a folder can be opened for reading and fails only at the first read, so a
        // reader that checks the opening alone would take it for an empty file.
        EXPECT_EQ(std::string(e.what()), folder + ": cannot read: Is a directory");
    }
    ::rmdir(folder.c_str());
    // A file past the bound is refused unread (a sparse one: no disk used).
    const std::string huge = dir + "scenery_huge_" + std::to_string(::getpid()) + ".csv";
    { std::ofstream create(huge); }
    // One byte past the bound is the smallest size that must be refused.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(client::kMaxSceneryFileBytes) + 1), 0) << huge;
    try {
        client::readSceneryFile(huge);
        ADD_FAILURE() << "a file past the bound was read";
    } catch (const SceneryFileError& e) {
        // The whole text is compared, so the 256 MiB named in it must be changed together with the
        // constant.
        EXPECT_EQ(std::string(e.what()), huge + ": longer than a scenery file can be (256 MiB; one upload takes at most 1 MiB)");
    }
    std::remove(huge.c_str());
}

TEST(SceneryFile, DownloadResultToEntriesAndUploadData) {
    // The same array serves as the data of an upload and as the result of a download, so what one
    // makes the other must read back.
    const jsonx::json data = client::toJson(sample());
    EXPECT_EQ(client::fromResult(data), sample());
    // In JSON days is a plain number, 127 and not 0x7f, and the members are in alphabetical order
    // rather than that of the CSV header.
    EXPECT_EQ(data.items()[0].dump(), R"({"br":200,"days":127,"dom":1,"grNo":5,"hour":6,"minute":30,"month":12})");
    // An entry lacking fields is refused, not filled up with zeros.
    EXPECT_THROW(client::fromResult(jsonx::json::parse(R"([{"hour":1}])")), std::runtime_error);
    // A result that is no array is refused too, so a bare number is not taken for an empty table.
    EXPECT_THROW(client::fromResult(jsonx::json::parse("0")), std::runtime_error);
}

}  // namespace
