#include "client/SceneryFile.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "protocol/Limits.h"

namespace client {

namespace {

const char* const kHeader = "hour,minute,days,dom,month,grNo,br";

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// A few bytes of text from at, for a message: printable ASCII, others as '?'.
std::string excerpt(const std::string& text, std::size_t at) {
    std::string shown;
    for (std::size_t i = at; i < text.size() && i < at + 12; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        shown.push_back(c >= 0x20 && c < 0x7F && c != '"' ? static_cast<char>(c) : '?');
    }
    return text.size() - at > 12 ? shown + "..." : shown;
}

}  // namespace

std::string sceneryFieldRange(const SceneryField& f) {
    return f.hex ? "0-" + std::to_string(f.max) + " (0x00-0x" + [&] {
        char b[8];
        std::snprintf(b, sizeof b, "%02x", f.max);
        return std::string(b);
    }() + ")"
                 : "0-" + std::to_string(f.max);
}

SceneryFieldProblem checkSceneryField(const SceneryField& f, std::string_view text, int& value) {
    // On raw pointers: a table of a million rows is read at the speed of
    // its bytes, also in the sanitizer builds.
    const char* p = text.data();
    const char* const end = p + text.size();
    int base = 10;
    bool negative = false;
    if (f.hex && end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        base = 16;
    } else if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    bool ok = p < end;
    for (const char* c = p; ok && c < end; ++c)
        ok = (*c >= '0' && *c <= '9') || (base == 16 && ((*c >= 'a' && *c <= 'f') || (*c >= 'A' && *c <= 'F')));
    if (!ok) return text.empty() ? SceneryFieldProblem::Empty : SceneryFieldProblem::NotANumber;
    // Leading zeros aside, a number of more digits than a long holds is
    // out of every field's range.
    while (p < end && *p == '0') ++p;
    if (end - p > 9) return SceneryFieldProblem::OutOfRange;
    long v = 0;
    for (; p < end; ++p) v = v * base + (*p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10);
    if (negative) v = -v;
    if (v < 0 || v > f.max) return SceneryFieldProblem::OutOfRange;
    value = static_cast<int>(v);
    return SceneryFieldProblem::None;
}

bool parseSceneryField(const SceneryField& f, std::string_view text, int& value, std::string& problem) {
    switch (checkSceneryField(f, text, value)) {
    case SceneryFieldProblem::None:
        return true;
    case SceneryFieldProblem::Empty:
    case SceneryFieldProblem::NotANumber:
        problem = (text.empty() ? std::string("empty") : "\"" + std::string(text) + "\" is not a number") + ", expected " +
                  (f.hex ? "0x followed by hexadecimal digits, or decimal, " : "a decimal number ") + sceneryFieldRange(f);
        return false;
    case SceneryFieldProblem::OutOfRange:
        break;
    }
    problem = std::string(text) + " is out of range " + sceneryFieldRange(f);
    return false;
}

std::string sceneryFieldText(const SceneryField& field, int value) {
    if (!field.hex) return std::to_string(value);
    char b[16];
    std::snprintf(b, sizeof b, "0x%02x", value);
    return b;
}

namespace {

// The bytes [begin, end) without the blanks around them.
void trimBlanks(const char*& begin, const char*& end) {
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\r')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) --end;
}

// The cells of a line, into cells (reused from line to line, so that a long
// file is read without an allocation a line): each without the blanks around
// it, and without the quotes that spreadsheets put around some cells.
void splitCells(const char* line, const char* end, std::vector<std::string_view>& cells) {
    cells.clear();
    for (;;) {
        const char* comma = line;
        while (comma < end && *comma != ',') ++comma;
        const char* b = line;
        const char* e = comma;
        trimBlanks(b, e);
        if (e - b >= 2 && *b == '"' && e[-1] == '"') {
            ++b;
            --e;
            trimBlanks(b, e);
        }
        cells.emplace_back(b, static_cast<std::size_t>(e - b));
        if (comma == end) return;
        line = comma + 1;
    }
}

std::vector<SceneryEntry> parseCsv(std::string_view text, const std::string& file) {
    std::vector<SceneryEntry> entries;
    std::vector<std::string_view> cells;
    const auto& fields = sceneryFields();
    int number = 0;
    bool header = false;
    const char* at = text.data();
    const char* const stop = at + text.size();
    while (at < stop) {
        const char* end = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(stop - at)));
        if (end == nullptr) end = stop;
        const char* line = at;
        at = end == stop ? stop : end + 1;
        ++number;
        const char* first = line;
        const char* last = end;
        trimBlanks(first, last);
        if (first == last) continue;
        splitCells(line, end, cells);
        if (!header) {
            std::string joined;
            for (std::size_t i = 0; i < cells.size(); ++i) joined += (i ? "," : "") + std::string(cells[i]);
            if (joined != kHeader)
                throw SceneryFileError(file, number, "", std::string("the first line must be the header ") + kHeader);
            header = true;
            continue;
        }
        if (cells.size() != fields.size())
            throw SceneryFileError(file, number, "",
                                   std::to_string(cells.size()) + " fields, expected 7 (" + kHeader + ")");
        SceneryEntry e;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string problem;
            if (!parseSceneryField(fields[i], cells[i], e.*fields[i].member, problem))
                throw SceneryFileError(file, number, fields[i].name, problem);
        }
        entries.push_back(e);
    }
    if (!header) throw SceneryFileError(file, 0, "", std::string("empty; a scenery file starts with the header ") + kHeader);
    return entries;
}

// Where each element of the top-level array starts, and the line of each of
// its keys, found by a scan of the text (the reader keeps no positions).
struct ElementLines {
    int start = 0;
    std::map<std::string, int> keys;
};

// The top-level array as the scan saw it: its elements (when asked for),
// and where it ends.
struct JsonLayout {
    std::vector<ElementLines> elements;
    std::size_t end = std::string::npos;  // just after the array's closing bracket
    int endLine = 1;
};

JsonLayout jsonLayout(const std::string& text, bool withElements) {
    JsonLayout layout;
    std::vector<ElementLines>& elements = layout.elements;
    int line = 1, depth = 0;
    bool expectElement = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') continue;
        if (depth == 1 && expectElement && c != ']') {
            if (withElements) elements.push_back({line, {}});
            expectElement = false;
        }
        if (c == '"') {
            const int startLine = line;
            std::string s;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) s.push_back(text[++i]);
                else if (text[i] == '\n') ++line;
                else s.push_back(text[i]);
            }
            if (withElements && depth == 2 && !elements.empty()) {
                std::size_t j = i + 1;
                while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) ++j;
                if (j < text.size() && text[j] == ':') elements.back().keys.emplace(s, startLine);
            }
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
            if (depth == 1 && c == '[') expectElement = true;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) {
                layout.end = i + 1;
                layout.endLine = line;
                return layout;
            }
        } else if (c == ',' && depth == 1) {
            expectElement = true;
        }
    }
    return layout;
}

// One element of the file's array as a scenery entry. at names the line of
// the entry and of one of its keys (found only when a problem is reported).
SceneryEntry entryOf(const jsonx::json& item, std::size_t i, const std::string& file,
                     const std::function<int(const std::string& key)>& at) {
    if (item.kind() != jsonx::json::Object)
        throw SceneryFileError(file, at(""), "", "entry " + std::to_string(i + 1) + " is not an object");
    for (const auto& [key, v] : item.members()) {
        bool known = false;
        for (const SceneryField& f : sceneryFields()) known = known || key == f.name;
        if (!known) throw SceneryFileError(file, at(key), key, std::string("unknown field; the fields are ") + kHeader);
    }
    SceneryEntry e;
    for (const SceneryField& f : sceneryFields()) {
        const jsonx::json& v = item.find(f.name);
        if (v.kind() == jsonx::json::Undefined)
            throw SceneryFileError(file, at(""), f.name, "missing in entry " + std::to_string(i + 1));
        const bool integer = v.kind() == jsonx::json::Integer || v.kind() == jsonx::json::Unsigned;
        if (!integer)
            throw SceneryFileError(file, at(f.name), f.name, v.dump() + " is not an integer " + sceneryFieldRange(f));
        if (v.kind() == jsonx::json::Unsigned ? v.toUInt() > static_cast<std::uint64_t>(f.max)
                                              : (v.toInt() < 0 || v.toInt() > f.max))
            throw SceneryFileError(file, at(f.name), f.name, v.dump() + " is out of range " + sceneryFieldRange(f));
        e.*f.member = static_cast<int>(v.toInt());
    }
    return e;
}

std::vector<SceneryEntry> parseJson(const std::string& text, const std::string& file) {
    // Each element becomes an entry as the reader reads it, so that a long
    // file is never held as a tree of values.
    // An entry's problem is told after those of the file as a whole (not
    // JSON, no array, bytes after it), as when the file is read at once.
    std::vector<SceneryEntry> entries;
    std::optional<JsonLayout> lines;  // scanned for a message only
    std::optional<SceneryFileError> entryProblem;
    std::size_t index = 0;
    bool array = false;
    try {
        array = jsonx::json::parseElements(text, [&](jsonx::json&& item) {
            const std::size_t i = index++;
            if (entryProblem) return;
            try {
                entries.push_back(entryOf(item, i, file, [&](const std::string& key) {
                    if (!lines) lines = jsonLayout(text, true);
                    if (i >= lines->elements.size()) return 0;
                    const ElementLines& element = lines->elements[i];
                    const auto found = element.keys.find(key);
                    return found == element.keys.end() ? element.start : found->second;
                }));
            } catch (const SceneryFileError& e) {
                entryProblem = e;
            }
        });
    } catch (const std::exception& e) {
        // The reader's message names the line ("... in line 3, column 7").
        const std::string what = e.what();
        const std::size_t at = what.rfind("in line ");
        const int line = at == std::string::npos ? 0 : std::atoi(what.c_str() + at + 8);
        throw SceneryFileError(file, line, "", "not valid JSON: " + what);
    }
    if (!array) throw SceneryFileError(file, 1, "", "expected an array of scenery entries");
    // The reader stops at the end of the value; a file is that one array.
    const JsonLayout layout = jsonLayout(text, false);
    if (layout.end != std::string::npos) {
        int line = layout.endLine;
        for (std::size_t i = layout.end; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\n') ++line;
            else if (c != ' ' && c != '\t' && c != '\r')
                throw SceneryFileError(file, line, "",
                                       "more after the array of scenery entries (\"" + excerpt(text, i) +
                                           "\"); a file holds one array");
        }
    }
    if (entryProblem) throw *entryProblem;
    return entries;
}

std::string formatCsv(const std::vector<SceneryEntry>& entries) {
    std::string out = std::string(kHeader) + "\n";
    for (const SceneryEntry& e : entries) {
        char row[96];
        std::snprintf(row, sizeof row, "%d,%d,0x%02x,%d,%d,%d,%d\n", e.hour, e.minute, e.days, e.dom, e.month, e.grNo, e.br);
        out += row;
    }
    return out;
}

std::string formatJson(const std::vector<SceneryEntry>& entries) {
    // One entry a line, fields in line order, so that errors point at a line.
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out += i ? ",\n  {" : "\n  {";
        bool first = true;
        for (const SceneryField& f : sceneryFields()) {
            out += (first ? "\"" : ", \"") + std::string(f.name) + "\": " + std::to_string(entries[i].*f.member);
            first = false;
        }
        out += "}";
    }
    out += entries.empty() ? "]\n" : "\n]\n";
    return out;
}

}  // namespace

SceneryFileError::SceneryFileError(std::string file, int line, std::string field, const std::string& problem)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                         (field.empty() ? std::string() : "field " + field + ": ") + problem),
      file_(std::move(file)),
      line_(line),
      field_(std::move(field)) {}

SceneryFormat sceneryFormatFor(const std::string& path) {
    const std::string lower = lowered(path);
    auto endsWith = [&](const std::string& suffix) {
        return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".csv")) return SceneryFormat::Csv;
    if (endsWith(".json")) return SceneryFormat::Json;
    throw SceneryFileError(path, 0, "", "unknown kind of file; name it .csv or .json");
}

std::vector<SceneryEntry> parseScenery(const std::string& text, SceneryFormat format, const std::string& fileName) {
    // A byte-order mark, as some editors write one, is no part of either.
    const char* const bom = "\xEF\xBB\xBF";
    const bool marked = text.rfind(bom, 0) == 0;
    if (format == SceneryFormat::Csv) return parseCsv(std::string_view(text).substr(marked ? 3 : 0), fileName);
    return parseJson(marked ? text.substr(3) : text, fileName);
}

std::string formatScenery(const std::vector<SceneryEntry>& entries, SceneryFormat format) {
    return format == SceneryFormat::Csv ? formatCsv(entries) : formatJson(entries);
}

std::vector<SceneryEntry> readSceneryFile(const std::string& path) {
    const SceneryFormat format = sceneryFormatFor(path);
    auto tooLong = [&path] {
        return SceneryFileError(path, 0, "",
                                "longer than a scenery file can be (" + std::to_string(kMaxSceneryFileBytes >> 20) +
                                    " MiB; one upload takes at most " +
                                    std::to_string(protocol::kMaxCommandBytes >> 20) + " MiB)");
    };
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(path, unknown);
    if (!unknown && size > kMaxSceneryFileBytes) throw tooLong();
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) throw SceneryFileError(path, 0, "", std::string("cannot open: ") + std::strerror(errno));
    // Held once, at its size; what is no regular file is read up to the bound.
    std::string text;
    if (!unknown) text.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    std::size_t n = 0;
    while (text.size() <= kMaxSceneryFileBytes && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, n);
    const int error = std::ferror(in) ? errno : 0;
    std::fclose(in);
    if (error != 0) throw SceneryFileError(path, 0, "", std::string("cannot read: ") + std::strerror(error));
    if (text.size() > kMaxSceneryFileBytes) throw tooLong();
    return parseScenery(text, format, path);
}

void writeSceneryFile(const std::string& path, const std::vector<SceneryEntry>& entries) {
    const std::string text = formatScenery(entries, sceneryFormatFor(path));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw SceneryFileError(path, 0, "", std::string("cannot write: ") + std::strerror(errno));
    out << text;
    out.flush();
    if (!out) throw SceneryFileError(path, 0, "", std::string("cannot write: ") + std::strerror(errno));
}

}  // namespace client
