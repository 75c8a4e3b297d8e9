// The brightness commands' texts and conversions. The host speaks percent,
// the TCU a 0 to 255 scale; all arithmetic is integer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jobs::brightness {

// TCU scale to percent: getFixed rounds with 127, getMaxBr with 128. On
// the TCU's scale the two give the same percent, the nearest one: tcu * 100
// never leaves a remainder of 127 by 255.
int fixedPercent(int tcu);
int maxPercent(int tcu);

// Percent (not negative) to the TCU scale: 100 and above give 255. Compared
// before multiplying, so no percent can overflow.
int percentToTcu(std::int64_t percent);

// Group number zero-filled to two digits, ".", then "AAA" for a negative
// percent (group not fixed) or the TCU value in three digits: "03.128".
std::string groupText(int group, std::int64_t percent);
// setMaxBr's text: the TCU value of a percent (not negative), three digits.
std::string maximumText(std::int64_t percent);
// setBR's text: "192.168.001.010 0 GI200".
std::string addressedText(const std::array<int, 4>& ip, int br);

// A control-setting line: exactly three word characters.
bool isControlSettingLine(const std::string& line);

// A fixed-value line: sixteen fields of three word characters, "AAA" or a
// decimal value 0 to 255. Returns nothing when the line is not one; returns
// the sixteen percents (-1 for "AAA") in line order. A field that is not a
// number throws the decimal parse's exception; a value outside 0 to 255
// throws "Invalid data string: " + line.
std::optional<std::vector<int>> parseFixedLine(const std::string& line);

// getMaxBr's answer: a decimal number 0 to 255, as percent. Throws like
// parseFixedLine.
int parseMaxLine(const std::string& line);

}  // namespace jobs::brightness
