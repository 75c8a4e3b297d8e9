#include "jobs/HostParameters.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "jobs/DialogueSteps.h"
#include "protocol/TextChecks.h"

namespace jobs::params {

void invalid(const std::string& path) {
    throw std::runtime_error("Invalid parameter \"" + path + "\"");
}

void missing(const std::string& path) {
    throw std::runtime_error("Mandatory parameter \"" + path + "\" not found");
}

const jsonx::json& required(const jsonx::json& parent, const std::string& key, const std::string& path) {
    const jsonx::json& value = parent.find(key);
    if (value.kind() == jsonx::json::Undefined || value.kind() == jsonx::json::Null)
        missing(path);
    return value;
}

const jsonx::json& requiredObject(const jsonx::json& parent, const std::string& key, const std::string& path) {
    const jsonx::json& value = required(parent, key, path);
    if (value.kind() != jsonx::json::Object)
        invalid(path);
    return value;
}

std::int64_t integer(const jsonx::json& value, const std::string& path) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    switch (value.kind()) {
    case jsonx::json::Array:
    case jsonx::json::Object:
        invalid(path);
    case jsonx::json::Unsigned:
        return value.toUInt() > static_cast<std::uint64_t>(kMax) ? kMax : value.toInt();
    case jsonx::json::Real: {
        const double x = value.toReal();
        if (std::isnan(x))
            invalid(path);
        // 2^63 is exactly representable; everything at or past it saturates.
        if (x >= 9223372036854775808.0)
            return kMax;
        if (x <= -9223372036854775808.0)
            return kMin;
        return std::llround(x);
    }
    default:
        return value.toInt();
    }
}

std::int64_t integerIn(const jsonx::json& value, const std::string& path, std::int64_t low, std::int64_t high) {
    const std::int64_t v = integer(value, path);
    if (v < low || v > high)
        invalid(path);
    return v;
}

std::string memberPath(const std::string& parent, const std::string& key) {
    return protocol::memberPath(parent, key);
}

std::string elementPath(const std::string& parent, std::size_t index) {
    return protocol::elementPath(parent, index);
}

namespace {

bool absent(const jsonx::json& value) {
    return value.kind() == jsonx::json::Undefined || value.kind() == jsonx::json::Null;
}

bool composite(const jsonx::json& value) {
    return value.kind() == jsonx::json::Array || value.kind() == jsonx::json::Object;
}

void requirePresent(const protocol::Parameter& p, const jsonx::json& value, const std::string& path) {
    if (p.required && absent(value))
        missing(path);
}

}  // namespace

std::int64_t integerAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path) {
    requirePresent(p, value, path);
    return integerIn(value, path, p.low, p.high);
}

std::int64_t integerThroughTextAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path) {
    requirePresent(p, value, path);
    if (composite(value))
        invalid(path);
    return integerIn(jsonx::json(value.toText()), path, p.low, p.high);
}

const jsonx::json& objectAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path) {
    requirePresent(p, value, path);
    if (value.kind() != jsonx::json::Object)
        invalid(path);
    return value;
}

const jsonx::array_t& arrayAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path) {
    requirePresent(p, value, path);
    if (value.kind() != jsonx::json::Array || value.size() < p.minSize || value.size() > p.maxSize)
        invalid(path);
    return value.items();
}

std::string textAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path) {
    requirePresent(p, value, path);
    if (composite(value))
        invalid(path);
    std::string text = value.toText();
    if (text.size() < p.minSize || text.size() > p.maxSize)
        invalid(path);
    if (p.characters == protocol::Characters::NoControl && protocol::firstControl(text) != std::string::npos)
        invalid(path);
    return text;
}

Handler checkedHandler(Job (*job)(), std::string (*check)(const jsonx::json& command)) {
    return [job, check](JobRunner& runner, const jsonx::json& command) {
        if (!checkConnected(runner, command))
            return;
        if (check)
            check(command);
        runner.start(job(), command);
    };
}

}  // namespace jobs::params
