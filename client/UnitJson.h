// A unit as the hosts hand it on: a JSON object for scripts and the broker,
// and the value as a line of text reads it.
#pragma once

#include <string>

#include "client/SiteUnits.h"
#include "client/UnitTable.h"
#include "json/jsonx.h"

namespace client {

// {"address":"12.134.0.1","ip":[12,134,0,1],"kind":"sensor","value":-35,
//  "verdict":"too dark","value_text":"too dark: -35%","rssi_dbm":-60,
//  "rssi_min_dbm":-72,"rssi_mean_dbm":-64.5,"frames":17,
//  "first_seen":"...Z","last_seen":"...Z","quiet":false}; the value members
// only once a value was read, the rssi ones once a strength was.
jsonx::json unitJson(const Unit& unit, bool quiet);
// Every unit of the table, sorted by address.
jsonx::json unitsJson(const UnitTable& table, WallClock::time_point now);

// The query varnod answers itself, beside the driver's commands: what the
// TCUs have heard since varnod started. {"cmd":"hubUnits","id":...} and,
// for one TCU, "ch"; the response's "result" is siteUnitsJson's array.
inline constexpr const char* kHubUnitsCommand = "hubUnits";
// [{"ch":0,"units":[...unitJson...]}, ...] in channel order, with
// "dropped": N once a table's bound has made it drop units; only channel's
// entry (its "units" empty when it heard none) when channel >= 0.
jsonx::json siteUnitsJson(const SiteUnits& site, WallClock::time_point now, int channel = -1);

// "62%" for a unit; "too dark: -35%", "ok: 0%", "too bright: +52%" for a
// sensor; "" while no value was read.
std::string valueText(const Unit& unit);

// The mean signal strength to one decimal, as JSON and the tables show it.
double roundedMean(const Unit& unit);
// The same as text, "-64.5", with a point whatever the process's locale
// (VarnoPad runs in the user's, where it may be a comma).
std::string meanText(const Unit& unit);

}  // namespace client
