// GCC 12 reports a false maybe-uninitialized inside the regex compiler of
// the standard library when sanitizers instrument it; nothing here is affected.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "json/NumberText.h"

#include "json/ClassicNumber.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace jsonx {

namespace {

// A plain range test does not depend on the locale and also takes bytes above 0x7F, which may be
// negative as char.
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// White space of the classic locale.
bool isSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Precondition: which is 0, 1 or 2; it indexes the table unchecked.
const std::regex& compiled(int which) {
    // Function-local, so the table is built on the first call even when another static initialiser
    // makes it.
    static const std::regex patterns[3] = {
        std::regex(R"(^\d+$)", std::regex::ECMAScript),
        std::regex(R"(^[+-]\d+$)", std::regex::ECMAScript),
        std::regex(R"(^-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?$)", std::regex::ECMAScript),
    };
    return patterns[which];
}

// Compile the patterns before main, not on the first command.
[[maybe_unused]] const std::regex& kForcePatterns = compiled(0);

}  // namespace

// Stops at the first non-digit without complaint: "  -42abc" gives -42.
int decimalParse(const std::string& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Reached after at most one sign, so "", "+", "+-5" and "- 5" all end here.
    if (i >= n || !isDigit(text[i])) throw std::invalid_argument(kNoDecimal);
    // Accumulate the magnitude; anything past 2^31 is out of range either way.
    std::int64_t magnitude = 0;
    bool tooLarge = false;
    // Once the number is too large the remaining digits are still walked but no longer added, so
    // the 64-bit magnitude cannot overflow however long the text is.
    for (; i < n && isDigit(text[i]); ++i) {
        if (!tooLarge) {
            magnitude = magnitude * 10 + (text[i] - '0');
            // 2147483648 itself must pass here, because "-2147483648" fits an int; without the
            // minus it is refused by the maximum test below.
            if (magnitude > 2147483648LL) tooLarge = true;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (tooLarge || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        throw std::out_of_range(kDecimalOutOfRange);
    }
    return static_cast<int>(value);
}

const std::regex& unsignedPattern() { return compiled(0); }
const std::regex& signedPattern() { return compiled(1); }
const std::regex& numberPattern() { return compiled(2); }

bool matchesUnsigned(std::string_view token) noexcept {
    // The pattern wants at least one digit; without this test the loop would accept an empty
    // token.
    if (token.empty()) return false;
    for (char c : token) {
        if (!isDigit(c)) return false;
    }
    return true;
}

bool matchesSigned(std::string_view token) noexcept {
    // The length test refuses a lone sign, and the rest must be digits only, so "+-1" fails.
    return token.size() >= 2 && (token[0] == '+' || token[0] == '-') && matchesUnsigned(token.substr(1));
}

// Checks the first byte and the alphabet, not the order: "1-2" passes here and is refused by the
// regex, while "+1.5" and ".5" fail at once.
bool mayMatchNumber(std::string_view token) noexcept {
    if (token.empty() || !(token[0] == '-' || isDigit(token[0]))) return false;
    for (char c : token) {
        if (!(isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
    }
    return true;
}

std::uint64_t unsignedFromToken(std::string_view token) {
    if (!matchesUnsigned(token)) throw std::invalid_argument("invalid stoull argument");
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (char c : token) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. With
        // 1844674407370955161 read so far, a next digit 5 gives exactly the maximum and passes;
        // for 6 the bound drops to 1844674407370955160 and this throws.
        if (value > (kMax - digit) / 10) throw std::out_of_range("stoull argument out of range");
        value = value * 10 + digit;
    }
    return value;
}

std::int64_t signedFromToken(std::string_view token) {
    if (!matchesSigned(token)) throw std::invalid_argument("invalid stoll argument");
    const bool negative = token[0] == '-';
    // The magnitude may reach 2^63 for a negative number.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    for (char c : token.substr(1)) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The same test before multiplying, against the limit for the sign: "-9223372036854775808"
        // passes, "+9223372036854775808" throws.
        if (magnitude > (limit - digit) / 10) throw std::out_of_range("stoll argument out of range");
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    // A magnitude of 2^63 does not fit int64_t, so it cannot be cast and then negated; the minimum
    // is returned directly.
    return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(magnitude);
}

// Text after the number is not checked here, so the caller matches numberPattern first.
double realFromToken(const std::string& token) {
    const char* begin = token.c_str();
    char* end = nullptr;
    // A range error shows only in errno, which a successful conversion does not reset. It is
    // cleared before the call, and the caller's value is put back before anything can throw.
    const int savedErrno = errno;
    errno = 0;
    const double value = strtodClassic(begin, &end);
    const int err = errno;
    errno = savedErrno;
    if (end == begin) throw std::invalid_argument("invalid stod argument");
    // Like the standard conversion, both overflow and underflow are out of range.
    if (err == ERANGE) throw std::out_of_range("stod argument out of range");
    return value;
}

}  // namespace jsonx
