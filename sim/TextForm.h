// Small checks of the fixed-form texts the TCU takes in. Plain loops rather
// than std::regex: the serving thread must not share the C++ locale's lazily
// filled caches with the threads of its users.
#pragma once

#include <string>
#include <vector>

namespace sim {

// True when text has the form: '9' stands for a decimal digit, 'h' for a hex
// digit of either case, 'H' for an upper-case hex digit; every other
// character stands for itself.
bool matchesForm(const std::string& text, const char* form);

// Splits at sep; the pieces, empty ones included.
std::vector<std::string> splitText(const std::string& text, char sep);

// A run of count decimal digits, or of upper-case hex digits with hex.
bool allDigits(const std::string& text, std::size_t minLen, std::size_t maxLen, bool hex = false);

}  // namespace sim
