// varno units: the radio units the TCUs hear, listened for a while or as
// varnod's clients have heard them since it started, as a table sorted by
// address or as JSON.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/Session.h"
#include "json/jsonx.h"

namespace cli {

struct UnitsOptions {
    std::chrono::seconds listen{10};
    bool sinceStart = false;                 // ask varnod instead of listening
    std::chrono::seconds quietAfter{120};
};

int runUnits(Session& session, const UnitsOptions& options);

// The units of every TCU as one list: each unit's JSON object with its
// channel ("ch") added and "quiet" from its last sighting and quietAfter,
// sorted by address, then channel. entries: [{"ch":N,"units":[...]}].
std::vector<jsonx::json> unitRows(const jsonx::json& entries, std::chrono::system_clock::time_point now,
                                  std::chrono::seconds quietAfter);
// The rows as a table for a person.
std::string unitsTable(const std::vector<jsonx::json>& rows, std::chrono::system_clock::time_point now);

}  // namespace cli
