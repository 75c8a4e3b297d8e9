/*
 * Builds JSON from scenery entries: one overload makes an object with seven members, the other
 * calls it for each entry of a list, so an empty list gives an array without elements.
 */
#include "harness/SceneryJson.h"

namespace harness {

jsonx::json sceneryJson(const sim::SceneryEntry& e) {
    jsonx::json o = jsonx::json::make(jsonx::json::Object);
    o.member("hour") = e.hour;
    o.member("minute") = e.minute;
    o.member("days") = e.days;
    o.member("dom") = e.dom;
    o.member("month") = e.month;
    o.member("grNo") = e.grNo;
    o.member("br") = e.br;
    return o;
}

jsonx::json sceneryJson(const std::vector<sim::SceneryEntry>& entries) {
    jsonx::json a = jsonx::json::make(jsonx::json::Array);
    for (const auto& e : entries)
        a.append(sceneryJson(e));
    return a;
}

}  // namespace harness
