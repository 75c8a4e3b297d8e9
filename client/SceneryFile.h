// Scenery files: CSV with the header "hour,minute,days,dom,month,grNo,br"
// (days as 0x-prefixed hexadecimal, read also as plain decimal) or JSON (an
// array of entry objects), chosen by the file's extension. Reading checks
// every row against the TCU's scenery line before anything is used.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "client/Scenery.h"

namespace client {

// what(): "FILE:LINE: field NAME: problem" (line and field when known).
class SceneryFileError : public std::runtime_error {
public:
    SceneryFileError(std::string file, int line, std::string field, const std::string& problem);
    const std::string& file() const { return file_; }
    int line() const { return line_; }          // 0: the whole file
    const std::string& field() const { return field_; }  // empty: no one field

private:
    std::string file_;
    int line_;
    std::string field_;
};

enum class SceneryFormat { Csv, Json };

// ".csv" or ".json" (either case); anything else throws SceneryFileError.
SceneryFormat sceneryFormatFor(const std::string& path);

// fileName only names the source in errors. A UTF-8 byte-order mark at the
// start is skipped; a JSON file is one array and nothing after it.
std::vector<SceneryEntry> parseScenery(const std::string& text, SceneryFormat format, const std::string& fileName);
std::string formatScenery(const std::vector<SceneryEntry>& entries, SceneryFormat format);

// One field's value from its text as a file or an editor holds it (days:
// 0x-prefixed hexadecimal or decimal), checked against the line's range:
// what is wrong with it, value set only when nothing is.
enum class SceneryFieldProblem { None, Empty, NotANumber, OutOfRange };
SceneryFieldProblem checkSceneryField(const SceneryField& field, std::string_view text, int& value);
// The same, false with the problem in words when it does not fit.
bool parseSceneryField(const SceneryField& field, std::string_view text, int& value, std::string& problem);
// The values a field takes, as the problems name them: "0-99", "0-255 (0x00-0xff)".
std::string sceneryFieldRange(const SceneryField& field);
// A field's text as the CSV file writes it ("0x7f" for days, else decimal).
std::string sceneryFieldText(const SceneryField& field, int value);

// The longest scenery file read: several times a table of a million rows in
// either form, yet a bound on what a file (or a device named like one) can
// make a program hold.
inline constexpr std::size_t kMaxSceneryFileBytes = std::size_t{256} << 20;

// The file read and checked, or written whole; failures throw SceneryFileError.
std::vector<SceneryEntry> readSceneryFile(const std::string& path);
void writeSceneryFile(const std::string& path, const std::vector<SceneryEntry>& entries);

}  // namespace client
