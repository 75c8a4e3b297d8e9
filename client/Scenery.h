// A scenery entry as hosts exchange it with the driver, with the fields and
// limits of the TCU's scenery line that every entry is checked against.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "json/jsonx.h"

namespace client {

struct SceneryEntry {
    int hour = 0;
    int minute = 0;
    int days = 0;    // day selection byte; its bits are the TCU's
    int dom = 0;     // day of month
    int month = 0;
    int grNo = 0;    // luminaire group
    int br = 0;      // brightness on the TCU's 0-255 scale
    bool operator==(const SceneryEntry& o) const;
    bool operator!=(const SceneryEntry& o) const { return !(*this == o); }
};

// One field of the line: its JSON key, largest value and whether the TCU
// writes it in hexadecimal. All fields start at 0.
struct SceneryField {
    const char* name;
    int max;
    bool hex;
    int SceneryEntry::*member;
};
// In line (and file column) order: hour, minute, days, dom, month, grNo, br.
// Their largest values are those of SceneryUpload in protocol/.
const std::array<SceneryField, 7>& sceneryFields();

// The bytes an entry takes in SceneryUpload's "data" as the JSON writer
// writes it, without the comma between entries.
std::size_t sceneryEntryBytes(const SceneryEntry& entry);
// How many of entries, from the first, fit in one SceneryUpload command of
// at most bound bytes whose text with an empty "data" takes envelope bytes.
std::size_t sceneryEntriesThatFit(const std::vector<SceneryEntry>& entries, std::size_t envelope, std::size_t bound);

// The "data" array of SceneryUpload.
jsonx::json toJson(const std::vector<SceneryEntry>& entries);
// The "result" of SceneryDownload; throws std::runtime_error naming the
// entry and field when the driver sent something else.
std::vector<SceneryEntry> fromResult(const jsonx::json& result);

}  // namespace client
