// Checks of the host's command parameters, done in the handlers before a job
// sends anything, so a bad value never leaves the TCU inside a submenu. The
// types and limits come from the protocol table (protocol/Commands.h); the
// readers here turn them into the driver's refusals.
#pragma once

#include <cstdint>
#include <string>

#include "jobs/CommandTable.h"
#include "json/jsonx.h"
#include "protocol/Parameter.h"

namespace jobs::params {

// std::runtime_error("Invalid parameter \"" + path + "\"").
[[noreturn]] void invalid(const std::string& path);
// std::runtime_error("Mandatory parameter \"" + path + "\" not found").
[[noreturn]] void missing(const std::string& path);

// The member key of parent; absent or null fails as missing (path names it).
const jsonx::json& required(const jsonx::json& parent, const std::string& key, const std::string& path);
// The member key of parent; an object, else fails as invalid.
const jsonx::json& requiredObject(const jsonx::json& parent, const std::string& key, const std::string& path);

// A scalar read as a signed 64-bit integer. Arrays and objects are invalid;
// texts take the decimal parse with its two standard exceptions; reals are
// rounded half away from zero and saturate, as do unsigned values past the
// signed range (so a huge value never wraps to a negative one). Absent and
// null read as 0.
std::int64_t integer(const jsonx::json& value, const std::string& path);
// integer(), then anything outside [low, high] is invalid.
std::int64_t integerIn(const jsonx::json& value, const std::string& path, std::int64_t low, std::int64_t high);

// "data.grNo", "data[3]".
std::string memberPath(const std::string& parent, const std::string& key);
std::string elementPath(const std::string& parent, std::size_t index);

// ---- values read as the protocol table describes them; path names value.
// Each refuses an absent or null value of a required parameter as missing.

// integerIn() with the parameter's limits; absent reads as 0.
std::int64_t integerAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path);
// The same, the value read through its text form first (so true is no 1).
std::int64_t integerThroughTextAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path);
// An object; anything else is invalid.
const jsonx::json& objectAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path);
// An array whose size is within the parameter's; anything else is invalid.
const jsonx::array_t& arrayAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path);
// A scalar's text form, within the parameter's size and characters; arrays
// and objects are invalid.
std::string textAs(const protocol::Parameter& p, const jsonx::json& value, const std::string& path);

// A command handler: the connected guard, then check (which throws the
// parameter texts for bad host data) on the command, then the job.
Handler checkedHandler(Job (*job)(), std::string (*check)(const jsonx::json& command) = nullptr);

}  // namespace jobs::params
