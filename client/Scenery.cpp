/*
 * Converts scenery entries to and from JSON and works out how many fit into a message of limited
 * size. One table of fields, holding name, largest value and member pointer, drives the size
 * count, the writing and the reading, so the three agree on the members. The limits come from the
 * protocol's description of the upload command and are applied only when a listing is read; toJson
 * writes values unchecked.
 */
#include "client/Scenery.h"

#include <stdexcept>
#include <string>

#include "protocol/Commands.h"

namespace client {

// Compares by hand, not through the field table: a new field must be added here as well.
bool SceneryEntry::operator==(const SceneryEntry& o) const {
    return hour == o.hour && minute == o.minute && days == o.days && dom == o.dom && month == o.month &&
           grNo == o.grNo && br == o.br;
}

const std::array<SceneryField, 7>& sceneryFields() {
    // The largest values are the protocol's, as the driver checks them (the
    // widths of the TCU's scenery line); the TCU lists days in hexadecimal.
    static const std::array<SceneryField, 7> fields = [] {
        std::array<SceneryField, 7> f{{
            {"hour", 0, false, &SceneryEntry::hour},
            {"minute", 0, false, &SceneryEntry::minute},
            {"days", 0, true, &SceneryEntry::days},
            {"dom", 0, false, &SceneryEntry::dom},
            {"month", 0, false, &SceneryEntry::month},
            {"grNo", 0, false, &SceneryEntry::grNo},
            {"br", 0, false, &SceneryEntry::br},
        }};
        // Each max starts at 0 and is filled in here, once, on the first call. The lookup goes by
        // name, so the names above must be those the protocol uses.
        const protocol::Parameter& entry = protocol::dataOf("SceneryUpload").element();
        for (SceneryField& field : f) field.max = static_cast<int>(entry.member(field.name).high);
        return f;
    }();
    return fields;
}

// With every field 0 an entry takes 64 bytes: 8 for braces and commas, 28 for the names, 21 for
// quotes and colons, 7 digits. The order of the members does not matter to the sum.
std::size_t sceneryEntryBytes(const SceneryEntry& e) {
    // {"br":200,"days":127,...}: braces, a comma between members, each
    // "name": and the value's decimal digits (no field is negative).
    std::size_t bytes = 2 + (sceneryFields().size() - 1);
    for (const SceneryField& f : sceneryFields()) {
        bytes += std::char_traits<char>::length(f.name) + 3;
        int v = e.*f.member;
        // The body runs before the test, so that 0 still counts as one digit.
        do {
            ++bytes;
            v /= 10;
        } while (v > 0);
    }
    return bytes;
}

// envelope is the size of everything around the entries. With envelope 40, bound 200 and all-zero
// entries the sum goes 104, 169, 234, so 2 fit. The result is 0 when even the first entry is too
// large.
std::size_t sceneryEntriesThatFit(const std::vector<SceneryEntry>& entries, std::size_t envelope, std::size_t bound) {
    std::size_t bytes = envelope;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        // Every entry after the first brings a comma.
        bytes += sceneryEntryBytes(entries[n]) + (n > 0 ? 1 : 0);
        if (bytes > bound) return n;
    }
    return entries.size();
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

// All or nothing: one bad entry throws and no partial list is returned. Members outside the field
// table are ignored.
std::vector<SceneryEntry> fromResult(const jsonx::json& result) {
    if (result.kind() != jsonx::json::Array) throw std::runtime_error("the scenery listing is not an array: " + result.dump());
    std::vector<SceneryEntry> entries;
    for (std::size_t i = 0; i < result.size(); ++i) {
        const jsonx::json& item = result.items()[i];
        SceneryEntry e;
        for (const SceneryField& f : sceneryFields()) {
            const jsonx::json& v = item.find(f.name);
            const bool integer = v.kind() == jsonx::json::Integer || v.kind() == jsonx::json::Unsigned;
            // A missing field fails here too, and the range is checked before the cast to int
            // below can cut the value.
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
