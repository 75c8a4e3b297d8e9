// The subcommands' arguments checked and turned into the driver's values
// before the driver starts; a bad one throws UsageError saying what to give.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "json/jsonx.h"
#include "protocol/Parameter.h"

namespace cli {

// A whole decimal number within [low, high]; what names it in the message.
int integerArgument(const std::string& text, int low, int high, const std::string& what);

// The same within the limits the driver takes for parameter (from
// protocol/), narrowed to [low, high] where the TCU's own range is smaller
// than what the driver lets through (its 16 groups, percent up to 100).
int limitedArgument(const std::string& text, const protocol::Parameter& parameter, std::int64_t low, std::int64_t high,
                    const std::string& what);

// --ch's value: a channel number, 0 or more.
int channelArgument(const std::string& text);

// --tcu's value: a radio address as the bridge writes it, 01-02-03-04.
std::array<int, 4> radioAddressArgument(const std::string& text);

// "off" gives -1 (the group is not fixed), else a percentage 0-100.
int fixedPercent(const std::string& text);

// "a.b.c.d", each 0-255.
std::array<int, 4> luminaireAddress(const std::string& text);

// setRTC's "data" for "now" (this PC's local time) or a local time written
// YYYY-MM-DDTHH:MM:SS; the day of the week (1 Monday to 7 Sunday) is
// worked out. Throws UsageError for anything else or an impossible date.
jsonx::json clockData(const std::string& when, std::time_t now);

// A control setting: printable ASCII, not empty.
std::string controlSetting(const std::string& text);

// A command object for raw: JSON with a "cmd" text; quit is varno's own.
jsonx::json rawCommand(const std::string& text);

}  // namespace cli
