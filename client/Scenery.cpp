#include "client/Scenery.h"

#include <stdexcept>

namespace client {

bool SceneryEntry::operator==(const SceneryEntry& o) const {
    return hour == o.hour && minute == o.minute && days == o.days && dom == o.dom && month == o.month &&
           grNo == o.grNo && br == o.br;
}

const std::array<SceneryField, 7>& sceneryFields() {
    // The line's widths: two decimal digits, two hexadecimal digits, three
    // decimal digits; brightness is the TCU's 0-255 scale.
    static const std::array<SceneryField, 7> fields{{
        {"hour", 99, false, &SceneryEntry::hour},
        {"minute", 99, false, &SceneryEntry::minute},
        {"days", 255, true, &SceneryEntry::days},
        {"dom", 99, false, &SceneryEntry::dom},
        {"month", 99, false, &SceneryEntry::month},
        {"grNo", 999, false, &SceneryEntry::grNo},
        {"br", 255, false, &SceneryEntry::br},
    }};
    return fields;
}

jsonx::json toJson(const std::vector<SceneryEntry>& entries) {
    jsonx::json data = jsonx::json::make(jsonx::json::Array);
    for (const SceneryEntry& e : entries) {
        jsonx::json o = jsonx::json::make(jsonx::json::Object);
        for (const SceneryField& f : sceneryFields()) o.member(f.name) = e.*f.member;
        data.append(std::move(o));
    }
    return data;
}

std::vector<SceneryEntry> fromResult(const jsonx::json& result) {
    if (result.kind() != jsonx::json::Array) throw std::runtime_error("the scenery listing is not an array: " + result.dump());
    std::vector<SceneryEntry> entries;
    for (std::size_t i = 0; i < result.size(); ++i) {
        const jsonx::json& item = result.items()[i];
        SceneryEntry e;
        for (const SceneryField& f : sceneryFields()) {
            const jsonx::json& v = item.find(f.name);
            const bool integer = v.kind() == jsonx::json::Integer || v.kind() == jsonx::json::Unsigned;
            if (!integer || v.toInt() < 0 || v.toInt() > f.max)
                throw std::runtime_error("scenery entry " + std::to_string(i + 1) + ": field " + f.name +
                                         " is not an integer 0-" + std::to_string(f.max) + ": " + item.dump());
            e.*f.member = static_cast<int>(v.toInt());
        }
        entries.push_back(e);
    }
    return entries;
}

}  // namespace client
