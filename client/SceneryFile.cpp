#include "client/SceneryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace client {

namespace {

const char* const kHeader = "hour,minute,days,dom,month,grNo,br";

std::string trimmed(const std::string& text) {
    const char* space = " \t\r";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string rangeText(const SceneryField& f) {
    return f.hex ? "0-" + std::to_string(f.max) + " (0x00-0x" + [&] {
        char b[8];
        std::snprintf(b, sizeof b, "%02x", f.max);
        return std::string(b);
    }() + ")"
                 : "0-" + std::to_string(f.max);
}

}  // namespace

bool parseSceneryField(const SceneryField& f, const std::string& text, int& value, std::string& problem) {
    std::string digits = text;
    int base = 10;
    bool negative = false;
    if (f.hex && (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)) {
        digits = text.substr(2);
        base = 16;
    } else if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits = digits.substr(1);
    }
    bool ok = !digits.empty() && digits.size() <= 9;
    long v = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) {
            ok = false;
            break;
        }
        v = v * base + d;
    }
    if (!ok) {
        problem = (text.empty() ? std::string("empty") : "\"" + text + "\" is not a number") + ", expected " +
                  (f.hex ? "0x followed by hexadecimal digits, or decimal, " : "a decimal number ") + rangeText(f);
        return false;
    }
    if (negative) v = -v;
    if (v < 0 || v > f.max) {
        problem = text + " is out of range " + rangeText(f);
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

std::string sceneryFieldText(const SceneryField& field, int value) {
    if (!field.hex) return std::to_string(value);
    char b[16];
    std::snprintf(b, sizeof b, "0x%02x", value);
    return b;
}

namespace {

// A cell without the blanks around it, and without the quotes that
// spreadsheets put around some cells.
std::string cellText(const std::string& raw) {
    std::string text = trimmed(raw);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = trimmed(text.substr(1, text.size() - 2));
    return text;
}

std::vector<std::string> splitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        cells.push_back(cellText(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) return cells;
        start = comma + 1;
    }
}

std::vector<SceneryEntry> parseCsv(const std::string& text, const std::string& file) {
    std::vector<SceneryEntry> entries;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte-order mark
        if (trimmed(line).empty()) continue;
        const std::vector<std::string> cells = splitCells(line);
        if (!header) {
            std::string joined;
            for (std::size_t i = 0; i < cells.size(); ++i) joined += (i ? "," : "") + cells[i];
            if (joined != kHeader)
                throw SceneryFileError(file, number, "", std::string("the first line must be the header ") + kHeader);
            header = true;
            continue;
        }
        const auto& fields = sceneryFields();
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
// its keys, found by a scan of the text (the parser keeps no positions).
struct ElementLines {
    int start = 0;
    std::map<std::string, int> keys;
};

std::vector<ElementLines> elementLines(const std::string& text) {
    std::vector<ElementLines> elements;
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
            elements.push_back({line, {}});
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
            if (depth == 2 && !elements.empty()) {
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
            --depth;
        } else if (c == ',' && depth == 1) {
            expectElement = true;
        }
    }
    return elements;
}

std::vector<SceneryEntry> parseJson(const std::string& text, const std::string& file) {
    jsonx::json value;
    try {
        value = jsonx::json::parse(text);
    } catch (const std::exception& e) {
        throw SceneryFileError(file, 0, "", std::string("not valid JSON: ") + e.what());
    }
    if (value.kind() != jsonx::json::Array)
        throw SceneryFileError(file, 1, "", "expected an array of scenery entries");
    const std::vector<ElementLines> lines = elementLines(text);
    std::vector<SceneryEntry> entries;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const jsonx::json& item = value.items()[i];
        const int at = i < lines.size() ? lines[i].start : 0;
        auto lineOf = [&](const std::string& key) {
            if (i >= lines.size()) return at;
            const auto found = lines[i].keys.find(key);
            return found == lines[i].keys.end() ? at : found->second;
        };
        if (item.kind() != jsonx::json::Object)
            throw SceneryFileError(file, at, "", "entry " + std::to_string(i + 1) + " is not an object");
        for (const auto& [key, v] : item.members()) {
            bool known = false;
            for (const SceneryField& f : sceneryFields()) known = known || key == f.name;
            if (!known)
                throw SceneryFileError(file, lineOf(key), key, std::string("unknown field; the fields are ") + kHeader);
        }
        SceneryEntry e;
        for (const SceneryField& f : sceneryFields()) {
            const jsonx::json& v = item.find(f.name);
            if (v.kind() == jsonx::json::Undefined)
                throw SceneryFileError(file, at, f.name, "missing in entry " + std::to_string(i + 1));
            const bool integer = v.kind() == jsonx::json::Integer || v.kind() == jsonx::json::Unsigned;
            if (!integer)
                throw SceneryFileError(file, lineOf(f.name), f.name, v.dump() + " is not an integer " + rangeText(f));
            if (v.kind() == jsonx::json::Unsigned ? v.toUInt() > static_cast<std::uint64_t>(f.max)
                                                  : (v.toInt() < 0 || v.toInt() > f.max))
                throw SceneryFileError(file, lineOf(f.name), f.name, v.dump() + " is out of range " + rangeText(f));
            e.*f.member = static_cast<int>(v.toInt());
        }
        entries.push_back(e);
    }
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
    return format == SceneryFormat::Csv ? parseCsv(text, fileName) : parseJson(text, fileName);
}

std::string formatScenery(const std::vector<SceneryEntry>& entries, SceneryFormat format) {
    return format == SceneryFormat::Csv ? formatCsv(entries) : formatJson(entries);
}

std::vector<SceneryEntry> readSceneryFile(const std::string& path) {
    const SceneryFormat format = sceneryFormatFor(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneryFileError(path, 0, "", std::string("cannot open: ") + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw SceneryFileError(path, 0, "", std::string("cannot read: ") + std::strerror(errno));
    return parseScenery(text.str(), format, path);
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
