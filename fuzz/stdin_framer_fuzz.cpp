// Fuzz target for the standard-input reader's framing. The first two bytes
// choose the bound on a command's length (1 to 600), the third how the rest
// is cut into reads; the rest is what the host writes. Properties:
// - the commands and the given-up texts are the same however the input is
//   cut (in one piece, in the chosen pieces, byte by byte);
// - they are what a model of the framing says: cut at 0x02, control bytes
//   dropped, empty texts skipped, a text past the bound given up once with
//   its first bound bytes, and nothing of it after;
// - the framer never holds more than the bound;
// - the quoted start of a text is a prefix of at most 256 bytes that does
//   not end inside a UTF-8 sequence;
// - every command goes through the JSON reader without a fault.
#include "protocol/CommandFramer.h"
#include "json/jsonx.h"
#include "json/utf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

[[noreturn]] void violated(const char* property, const std::string& detail) {
    std::fprintf(stderr, "property violated: %s\n%s\n", property, detail.c_str());
    std::abort();
}

// A command as "C" + text, a given-up text as "O" + what was held of it.
using Events = std::vector<std::string>;

Events frame(const std::string& input, std::size_t bound, const std::vector<std::size_t>& pieces) {
    protocol::CommandFramer framer(bound);
    Events events;
    std::size_t at = 0;
    auto feed = [&](std::size_t n) {
        framer.feed(
            input.data() + at, n, [&](const std::string& text) { events.push_back("C" + text); },
            [&](const std::string& held) { events.push_back("O" + held); });
        at += n;
        if (framer.heldBytes() > bound) violated("never holds more than the bound", std::to_string(framer.heldBytes()));
    };
    for (std::size_t n : pieces) feed(n);
    feed(input.size() - at);
    return events;
}

Events model(const std::string& input, std::size_t bound) {
    Events events;
    std::string text;
    bool skipping = false;
    for (char c : input) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0x02) {
            if (!skipping && !text.empty()) events.push_back("C" + text);
            text.clear();
            skipping = false;
        } else if (skipping || byte < 0x20 || byte == 0x7F) {
            continue;
        } else if (text.size() == bound) {
            events.push_back("O" + text);
            text.clear();
            skipping = true;
        } else {
            text += c;
        }
    }
    return events;
}

bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

void checkQuote(const std::string& text) {
    const std::string quoted = utf::head(text, 256);
    if (quoted.size() > 256 || text.compare(0, quoted.size(), quoted) != 0) violated("quote is a short prefix", text);
    if (text.size() > 256 && quoted.size() < 253) violated("quote backs off at most three bytes", text);
    if (validUtf8(text) && !validUtf8(quoted)) violated("quote keeps whole characters", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t bound = 1 + (static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8) % 600;
    unsigned seed = data[2];
    const std::string input(reinterpret_cast<const char*>(data + 3), size - 3);

    std::vector<std::size_t> pieces;
    for (std::size_t left = input.size(); left > 0;) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t n = std::min<std::size_t>(left, 1 + (seed >> 16) % 64);
        pieces.push_back(n);
        left -= n;
    }
    const Events whole = frame(input, bound, {});
    if (frame(input, bound, pieces) != whole) violated("the same however the input is cut", input);
    if (frame(input, bound, std::vector<std::size_t>(input.size(), 1)) != whole) {
        violated("the same byte by byte", input);
    }
    if (whole != model(input, bound)) violated("framing as the model says", input);

    for (const std::string& event : whole) {
        const std::string text = event.substr(1);
        if (text.empty() || text.size() > bound) violated("texts within the bound and not empty", event);
        if (event[0] == 'O' && text.size() != bound) violated("a given-up text is held up to the bound", event);
        checkQuote(text);
        if (event[0] == 'C') {
            try {
                jsonx::json::parse(text);
            } catch (const std::runtime_error&) {
                // A malformed command is the host's; the reader reports it.
            }
        }
    }
    return 0;
}
