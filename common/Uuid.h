// A UUID value: 16 bytes in the classic layout (a 32-bit field, two 16-bit
// fields and eight bytes) and a validity flag, converted from and to the
// canonical 8-4-4-4-12 hexadecimal text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace common {

class Uuid {
public:
    // The error code reported for a text that is not a UUID: the number the
    // Windows RPC runtime gives a malformed UUID string
    // (RPC_S_INVALID_STRING_UUID), kept so that the diagnostic reads the
    // same on every platform the driver runs on.
    static constexpr int kInvalidStringCode = 1705;

    Uuid() = default;  // invalid

    // Parses the canonical form; either case is accepted. Anything else
    // (other lengths, braces, missing dashes, texts longer than 39 characters)
    // gives an invalid value and writes one diagnostic line on standard error:
    // Unable to parse UUID "<text>", error code is 1705
    static Uuid fromText(const std::string& text);

    // The canonical form in lower case; the empty text for an invalid value.
    std::string toText() const;

    bool valid() const noexcept { return valid_; }
    std::uint32_t data1() const noexcept { return data1_; }
    std::uint16_t data2() const noexcept { return data2_; }
    std::uint16_t data3() const noexcept { return data3_; }
    const std::array<std::uint8_t, 8>& data4() const noexcept { return data4_; }

    friend bool operator==(const Uuid& a, const Uuid& b) noexcept;
    friend bool operator!=(const Uuid& a, const Uuid& b) noexcept { return !(a == b); }

private:
    std::uint32_t data1_ = 0;
    std::uint16_t data2_ = 0;
    std::uint16_t data3_ = 0;
    std::array<std::uint8_t, 8> data4_{};
    bool valid_ = false;
};

// The event identifier (common::kEventIdText), parsed before main runs.
const Uuid& eventId();

}  // namespace common
