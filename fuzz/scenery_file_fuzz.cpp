// Fuzz target for the scenery file reader: files come from outside (a
// spreadsheet, an editor, another program). The first byte chooses the form
// (even: CSV, odd: JSON), the rest is the file. Properties:
// - a file is read or refused with a SceneryFileError, never anything else;
// - a refusal names the file and a line the file has ("f:LINE: ..." or
//   "f: ..." for the whole file);
// - every entry read is within the limits of its field;
// - what is read, written in either form, reads back the same.
#include "client/SceneryFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void violated(const char* property, const std::string& detail) {
    std::fprintf(stderr, "property violated: %s\n%s\n", property, detail.c_str());
    std::abort();
}

using client::SceneryEntry;
using client::SceneryFormat;

void roundTrip(const std::vector<SceneryEntry>& entries, SceneryFormat format) {
    const std::string text = client::formatScenery(entries, format);
    std::vector<SceneryEntry> again;
    try {
        again = client::parseScenery(text, format, "written");
    } catch (const std::exception& e) {
        violated("what was written reads back", std::string(e.what()) + "\n" + text);
    }
    if (again != entries) violated("what was written reads back the same", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const SceneryFormat format = data[0] % 2 == 0 ? SceneryFormat::Csv : SceneryFormat::Json;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<SceneryEntry> entries;
    try {
        entries = client::parseScenery(text, format, "f");
    } catch (const client::SceneryFileError& e) {
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (e.line() < 0 || e.line() > lines)
            violated("a refusal names a line of the file", std::to_string(e.line()) + " of " + std::to_string(lines));
        const std::string where = "f" + (e.line() > 0 ? ":" + std::to_string(e.line()) : std::string()) + ": ";
        if (std::string(e.what()).rfind(where, 0) != 0) violated("a refusal starts with the file and line", e.what());
        return 0;
    } catch (const std::exception& e) {
        violated("a file is read or refused as a scenery file", e.what());
    }
    for (const SceneryEntry& entry : entries)
        for (const client::SceneryField& f : client::sceneryFields()) {
            const int v = entry.*f.member;
            if (v < 0 || v > f.max) violated("every entry is within its limits", std::string(f.name) + " " + std::to_string(v));
        }
    roundTrip(entries, SceneryFormat::Csv);
    roundTrip(entries, SceneryFormat::Json);
    return 0;
}
