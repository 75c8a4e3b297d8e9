/*
 * Turns address numbers into text and reads the radio form back, where padding is optional:
 * "001-2-3-4" parses too.
 */
#include "client/Identity.h"

#include <cstdio>

namespace client {

std::string networkAddressText(const std::array<int, 2>& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]);
}

std::string radioAddressText(const std::array<int, 4>& mac) {
    // Room for four ints of up to 11 characters, three dashes and the closing NUL: 44 + 3 + 1 =
    // 48.
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d-%02d", mac[0], mac[1], mac[2], mac[3]);
    return text;
}

std::optional<std::array<int, 4>> parseRadioAddress(const std::string& text) {
    std::array<int, 4> mac{};
    std::size_t i = 0;
    for (std::size_t part = 0; part < mac.size(); ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '-') return std::nullopt;
            ++i;
        }
        // At most three digits are taken, so value cannot pass 999; in "1234-5-6-7" the 4 then
        // stands where a dash must, and parsing fails.
        const std::size_t start = i;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) value = value * 10 + (text[i++] - '0');
        if (i == start || value > 255) return std::nullopt;
        mac[part] = value;
    }
    if (i != text.size()) return std::nullopt;
    return mac;
}

}  // namespace client
