/*
 * Turns units into JSON objects and into the short texts shown to people. The functions build on
 * one another: a site's array holds one entry per channel, each entry holds a table's array, and
 * that array holds one object per unit. Members that depend on a reading are left out, not set to
 * zero, until the unit has one. The tables are only read; quietness is worked out against the
 * moment the caller passes.
 */
#include "client/UnitJson.h"

#include <charconv>
#include <cmath>

#include "common/Time.h"

namespace client {

// Scaling by ten before rounding keeps one decimal: -64.46 becomes -644.6, then -645, then -64.5.
double roundedMean(const Unit& unit) { return std::round(unit.meanDbm() * 10.0) / 10.0; }

std::string meanText(const Unit& unit) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, roundedMean(unit), std::chars_format::fixed, 1);
    // to_chars writes no terminating null, so the end it returns sets the string's length.
    return std::string(text, written.ptr);
}

std::string valueText(const Unit& unit) {
    if (!unit.hasValue) return {};
    const std::string number = std::to_string(unit.value) + "%";
    if (unit.kind == UnitKind::Unit) return number;
    const Brightness b = unit.brightness();
    // to_string already writes the minus of a dark reading; only the plus of a too bright one has
    // to be added.
    return std::string(brightnessWord(b)) + ": " + (b == Brightness::TooBright ? "+" : "") + number;
}

jsonx::json unitJson(const Unit& unit, bool quiet) {
    jsonx::json o = jsonx::json::make(jsonx::json::Object);
    o.member("address") = addressText(unit.address);
    jsonx::json ip = jsonx::json::make(jsonx::json::Array);
    for (const int n : unit.address) ip.append(jsonx::json(n));
    o.member("ip") = ip;
    o.member("kind") = kindWord(unit.kind);
    if (unit.hasValue) {
        o.member("value") = unit.value;
        // Only a sensor's value is judged; a plain unit's value is a brightness percentage and
        // gets no verdict.
        if (unit.kind == UnitKind::Sensor) o.member("verdict") = brightnessWord(unit.brightness());
        o.member("value_text") = valueText(unit);
    }
    if (unit.hasSignal) {
        o.member("rssi_dbm") = unit.signalDbm;
        o.member("rssi_min_dbm") = unit.lowestDbm;
        o.member("rssi_mean_dbm") = roundedMean(unit);
    }
    o.member("frames") = static_cast<long long>(unit.frames);
    o.member("first_seen") = common::isoUtc(unit.firstSeen);
    o.member("last_seen") = common::isoUtc(unit.lastSeen);
    o.member("quiet") = quiet;
    return o;
}

jsonx::json unitsJson(const UnitTable& table, WallClock::time_point now) {
    jsonx::json a = jsonx::json::make(jsonx::json::Array);
    for (const Unit& unit : table.units()) a.append(unitJson(unit, table.quiet(unit, now)));
    return a;
}

jsonx::json siteUnitsJson(const SiteUnits& site, WallClock::time_point now, int channel) {
    jsonx::json a = jsonx::json::make(jsonx::json::Array);
    auto entry = [&](int ch) {
        jsonx::json o = jsonx::json::make(jsonx::json::Object);
        o.member("ch") = ch;
        // A channel that was asked for but has no table still gets its entry, with an empty array,
        // so the caller can rely on finding it.
        const UnitTable* table = site.find(ch);
        o.member("units") = table ? unitsJson(*table, now) : jsonx::json::make(jsonx::json::Array);
        if (table && table->dropped() > 0) o.member("dropped") = static_cast<long long>(table->dropped());
        a.append(std::move(o));
    };
    if (channel >= 0) entry(channel);
    else
        for (const int ch : site.channels()) entry(ch);
    return a;
}

}  // namespace client
