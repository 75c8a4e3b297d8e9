// Scenery entries: the TCU's timed switching lines and their JSON objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/jsonx.h"

namespace jobs::scenery {

struct SceneryEntry {
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t days = 0;   // day selection byte
    std::int64_t dom = 0;    // day of month
    std::int64_t month = 0;
    std::int64_t grNo = 0;
    std::int64_t br = 0;     // TCU scale, never converted
    bool operator==(const SceneryEntry& o) const;
};

// "06.30-7f-01.12-000.000.005.255-200": every field zero-filled to its width,
// days in lower-case hexadecimal.
std::string formatLine(const SceneryEntry& entry);
// The listing form (days in either case); nothing when the line is not one.
std::optional<SceneryEntry> parseLine(const std::string& line);

// {"br","days","dom","grNo","hour","minute","month"} as integers.
jsonx::json toJson(const SceneryEntry& entry);
// A host entry at path ("data[3]"): an object of integers, absent keys 0,
// every value within its line field, as the protocol table has it (hour,
// minute, dom, month 0-99; days and br 0-255; grNo 0-999). Throws the
// parameter texts naming the member.
SceneryEntry fromJson(const jsonx::json& value, const std::string& path);

// Upload progress for the k-th entry sent (from 0) of n (n > 0):
// round(k * 80 / n + 20), halves up.
int uploadProgress(std::int64_t k, std::int64_t n);

}  // namespace jobs::scenery
