// What a value becomes when the writer's text is read back: a non-negative
// Integer is written as digits and comes back Unsigned, and Undefined members
// are not written. The round-trip test and the reader's fuzz target compare
// against it; it lives beside the writer because both need it.
#pragma once

#include "json/jsonx.h"

namespace jsonx {

inline jsonx::json carried(const jsonx::json& v) {
    switch (v.kind()) {
    case jsonx::json::Integer: return v.toInt() >= 0 ? jsonx::json(v.toUInt()) : v;
    case jsonx::json::Array: {
        jsonx::json out = jsonx::json::make(jsonx::json::Array);
        for (const jsonx::json& e : v.items()) out.append(carried(e));
        return out;
    }
    case jsonx::json::Object: {
        jsonx::json out = jsonx::json::make(jsonx::json::Object);
        for (const auto& m : v.members()) {
            if (m.second.kind() != jsonx::json::Undefined) out.setMember(m.first, carried(m.second));
        }
        return out;
    }
    default: return v;
    }
}

}  // namespace jsonx
