// Number texts: the decimal parse of the String conversions, and the three
// token patterns of the reader with their conversions.
#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

namespace jsonx {

// The two failures of the decimal parse. A host that sees one for a
// command's own "data" knows the driver refused that data.
inline constexpr const char* kNoDecimal = "invalid stoi argument";
inline constexpr const char* kDecimalOutOfRange = "stoi argument out of range";

// Parses like the standard string-to-int conversion (leading white space,
// optional sign, digits up to the first non-digit) into a 32-bit int. Throws
// std::invalid_argument(kNoDecimal) when no digit is found and
// std::out_of_range(kDecimalOutOfRange) when it does not fit.
int decimalParse(const std::string& text);

// The reader's token patterns, compiled once for the process (ECMAScript).
const std::regex& unsignedPattern();  // ^\d+$            -> Unsigned
const std::regex& signedPattern();    // ^[+-]\d+$        -> Integer
const std::regex& numberPattern();    // JSON number      -> Real

// Exact hand-written equivalents of the two integer patterns, so that the
// common integer tokens are classified without running a regex.
bool matchesUnsigned(std::string_view token) noexcept;
bool matchesSigned(std::string_view token) noexcept;
// A cheap necessary condition for numberPattern: tokens failing it cannot match.
bool mayMatchNumber(std::string_view token) noexcept;

// Conversions of tokens that matched their pattern. Failures throw
// std::out_of_range with the messages "stoull argument out of range",
// "stoll argument out of range" and "stod argument out of range", and
// std::invalid_argument with "invalid stoull/stoll/stod argument".
std::uint64_t unsignedFromToken(std::string_view token);
std::int64_t signedFromToken(std::string_view token);
double realFromToken(const std::string& token);

}  // namespace jsonx
