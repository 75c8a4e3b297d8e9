/*
 * Turns canonical UUID text into a value and back. Parsing collects sixteen bytes in text order
 * and then packs them into the fields; printing reads the fields in the same order, so a valid
 * text comes back unchanged except for lower case. The event identifier is parsed once into static
 * storage, which eventId() hands out by reference.
 */
#include "common/Uuid.h"

#include "common/EventId.h"

#include <cstdio>

namespace common {

namespace {

constexpr std::size_t kTextLength = 36;
constexpr std::size_t kMaxInputLength = 39;

int hexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDashPosition(std::size_t i) noexcept { return i == 8 || i == 13 || i == 18 || i == 23; }

// Reads the 32 hexadecimal digits of a canonical text, in order, into bytes.
bool parseCanonical(const std::string& text, std::array<std::uint8_t, 16>& bytes) {
    if (text.size() != kTextLength) return false;
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < kTextLength; ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return false;
            continue;
        }
        const int d = hexDigit(text[i]);
        if (d < 0) return false;
        auto& b = bytes[nibble / 2];
        // The first digit of a pair overwrites the byte with its high half and the second is or-ed
        // in: "a7" gives 0xa0, then 0xa7. A length of 36 with four dashes leaves exactly 32
        // digits, so the index stays below 16.
        b = static_cast<std::uint8_t>(nibble % 2 == 0 ? d << 4 : b | d);
        ++nibble;
    }
    return true;
}

const Uuid& parsedEventId() {
    static const Uuid id = Uuid::fromText(kEventIdText);
    return id;
}

// Initialising this reference runs the parse during static initialisation, so a malformed
// identifier is reported at start-up.
[[maybe_unused]] const Uuid& kForceEventId = parsedEventId();

}  // namespace

Uuid Uuid::fromText(const std::string& text) {
    std::array<std::uint8_t, 16> b{};
    if (text.size() > kMaxInputLength || !parseCanonical(text, b)) {
        // One write, so the line stays whole when other threads write too.
        const std::string line =
            "Unable to parse UUID \"" + text + "\", error code is " + std::to_string(kInvalidStringCode) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return Uuid();
    }
    Uuid u;
    // Widened before shifting: a byte promotes to int, where 0x80 shifted by 24 would not fit.
    u.data1_ = static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
               static_cast<std::uint32_t>(b[2]) << 8 | b[3];
    u.data2_ = static_cast<std::uint16_t>(b[4] << 8 | b[5]);
    u.data3_ = static_cast<std::uint16_t>(b[6] << 8 | b[7]);
    for (std::size_t i = 0; i < 8; ++i) u.data4_[i] = b[8 + i];
    u.valid_ = true;
    return u;
}

std::string Uuid::toText() const {
    if (!valid_) return std::string();
    char buf[kTextLength + 1];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned>(data1_), static_cast<unsigned>(data2_), static_cast<unsigned>(data3_),
                  data4_[0], data4_[1], data4_[2], data4_[3], data4_[4], data4_[5], data4_[6], data4_[7]);
    return std::string(buf, kTextLength);
}

bool operator==(const Uuid& a, const Uuid& b) noexcept {
    if (a.valid_ != b.valid_) return false;
    // Two invalid values are equal without a look at their fields.
    if (!a.valid_) return true;
    return a.data1_ == b.data1_ && a.data2_ == b.data2_ && a.data3_ == b.data3_ && a.data4_ == b.data4_;
}

const Uuid& eventId() { return parsedEventId(); }

}  // namespace common
