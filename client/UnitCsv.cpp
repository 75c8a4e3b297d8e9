/*
 * Writes units as comma-separated lines under a fixed header, taking the words and rounded numbers
 * from the same helpers as the JSON form. The line is built strictly in the header's column order,
 * so a column added to one must be added to the other at the same place.
 */
#include "client/UnitCsv.h"

#include "client/UnitJson.h"
#include "common/Time.h"

namespace client {

namespace {

// A field as CSV writes it: quoted when it holds a comma, a quote or a line end.
std::string field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        // A quote inside a quoted field is doubled: 5" is written as "5""".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string unitCsvHeader() {
    return "address,kind,value,value_text,rssi_dbm,rssi_min_dbm,rssi_mean_dbm,frames,first_seen,last_seen,quiet";
}

std::string unitCsvLine(const Unit& unit, bool quiet) {
    std::string line = field(addressText(unit.address)) + "," + kindWord(unit.kind) + ",";
    if (unit.hasValue) line += std::to_string(unit.value);
    line += "," + field(valueText(unit)) + ",";
    if (unit.hasSignal) {
        line += std::to_string(unit.signalDbm) + "," + std::to_string(unit.lowestDbm) + "," + meanText(unit);
    } else {
        // Two commas leave all three strength columns empty and keep frames under its own heading.
        line += ",,";
    }
    line += "," + std::to_string(unit.frames) + "," + common::isoUtc(unit.firstSeen) + "," + common::isoUtc(unit.lastSeen) +
            "," + (quiet ? "true" : "false");
    return line;
}

}  // namespace client
