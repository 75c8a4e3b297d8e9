// A TCU's identity as hosts write it: the network address "12.34" and the
// radio address "01-02-03-04" (the form the bridge names TCUs by), and the
// radio address read back from that form.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace client {

// "12.34"
std::string networkAddressText(const std::array<int, 2>& ip);
// "01-02-03-04": each number decimal, at least two digits.
std::string radioAddressText(const std::array<int, 4>& mac);
// Four decimal numbers 0-255 joined by '-' ("01-02-03-04", "1-2-3-4");
// nothing for any other text.
std::optional<std::array<int, 4>> parseRadioAddress(const std::string& text);

}  // namespace client
