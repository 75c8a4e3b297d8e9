// The lenient conversions between kinds, and the in-place forms asBool,
// asInt and asText.
#include "json/jsonx.h"

#include "json/Diagnostic.h"
#include "json/NumberText.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace jsonx {

namespace {

// Rounds halves away from zero and saturates at the limits of the target;
// NaN gives 0.
std::int64_t roundToInt(double x) noexcept {
    if (std::isnan(x)) return 0;
    const double r = std::round(x);
    // 2^63 is exactly representable; every double below it fits.
    if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

std::uint64_t roundToUInt(double x) noexcept {
    if (std::isnan(x) || !(x > -0.5)) return 0;
    const double r = std::round(x);
    if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(r);
}

std::string formatFixed(double x) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%f", x);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, static_cast<std::size_t>(n));
    // Large magnitudes need up to 309 digits before the point.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), "%f", x);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

bool json::toBool() const {
    switch (kind_) {
    case Undefined:
    case Null: return false;
    case Boolean: return b_;
    case Integer: return i_ != 0;
    case Unsigned: return u_ != 0;
    case Real: return roundToInt(r_) != 0;
    case String: return decimalParse(*s_) != 0;
    case Array: return !a_->empty();
    case Object: return !o_->empty();
    default: reportInvalidKind(kind_); return false;
    }
}

std::int64_t json::toInt() const {
    switch (kind_) {
    case Undefined:
    case Null: return 0;
    case Boolean: return b_ ? 1 : 0;
    case Integer: return i_;
    case Unsigned: return static_cast<std::int64_t>(u_);
    case Real: return roundToInt(r_);
    case String: return decimalParse(*s_);
    case Array: return static_cast<std::int64_t>(a_->size());
    case Object: return static_cast<std::int64_t>(o_->size());
    default: reportInvalidKind(kind_); return 0;
    }
}

std::uint64_t json::toUInt() const {
    switch (kind_) {
    case Undefined:
    case Null: return 0;
    case Boolean: return b_ ? 1 : 0;
    case Integer: return i_ >= 0 ? static_cast<std::uint64_t>(i_) : 0;
    case Unsigned: return u_;
    case Real: return roundToUInt(r_);
    case String: return static_cast<std::uint64_t>(static_cast<std::int64_t>(decimalParse(*s_)));
    case Array: return a_->size();
    case Object: return o_->size();
    default: reportInvalidKind(kind_); return 0;
    }
}

double json::toReal() const {
    switch (kind_) {
    case Undefined:
    case Null: return 0.0;
    case Boolean: return b_ ? 1.0 : 0.0;
    case Integer: return static_cast<double>(i_);
    case Unsigned: return static_cast<double>(u_);
    case Real: return r_;
    case String: return static_cast<double>(decimalParse(*s_));
    case Array: return static_cast<double>(a_->size());
    case Object: return static_cast<double>(o_->size());
    default: reportInvalidKind(kind_); return 0.0;
    }
}

std::string json::toText() const {
    switch (kind_) {
    case Undefined: return std::string();
    case Null: return "null";
    case Boolean: return b_ ? "true" : "false";
    case Integer: return std::to_string(i_);
    case Unsigned: return std::to_string(u_);
    case Real: return formatFixed(r_);
    case String: return *s_;
    default: reportInvalidKind(kind_); return std::string();
    }
}

array_t json::toArray() const {
    array_t out;
    switch (kind_) {
    case Undefined:
    case Null: break;
    case Boolean: out.emplace_back(b_ ? "true" : "false"); break;
    case Integer:
    case Unsigned:
    case Real:
    case String: out.push_back(*this); break;
    case Array: out = *a_; break;
    case Object:
        out.reserve(o_->size());
        for (const auto& m : *o_) out.push_back(m.second);
        break;
    default: reportInvalidKind(kind_); break;
    }
    return out;
}

object_t json::toObject() const {
    object_t out;
    switch (kind_) {
    case Undefined:
    case Null: break;
    case Boolean: out.emplace("0", json(b_ ? "true" : "false")); break;
    case Integer:
    case Unsigned:
    case Real:
    case String: out.emplace("0", *this); break;
    case Array:
        for (std::size_t i = 0; i < a_->size(); ++i) out.emplace(std::to_string(i), (*a_)[i]);
        break;
    case Object: out = *o_; break;
    default: reportInvalidKind(kind_); break;
    }
    return out;
}

bool& json::asBool() {
    if (kind_ != Boolean) {
        const bool value = toBool();
        *this = value;
    }
    return b_;
}

std::int64_t& json::asInt() {
    if (kind_ != Integer) {
        const std::int64_t value = toInt();
        *this = value;
    }
    return i_;
}

std::string& json::asText() {
    if (kind_ != String) {
        std::string value = toText();
        *this = json(std::move(value));
    }
    return *s_;
}

}  // namespace jsonx
