// Cuts a host's bytes into command texts, as the driver reads its standard
// input and varnod its clients: a command ends at 0x02, control bytes are
// dropped, and a command that grows past the bound is given up at once and
// skipped up to its 0x02, so that the framer never holds more than the bound
// whatever the host writes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/Limits.h"

namespace protocol {

class CommandFramer {
public:
    // The longest command text a host may send (control bytes not counted).
    static constexpr std::size_t kMaxCommandBytes = protocol::kMaxCommandBytes;

    explicit CommandFramer(std::size_t bound = kMaxCommandBytes) : bound_(bound) {}

    // Calls onCommand(const std::string&) for every complete non-empty text,
    // and onOverlong(const std::string&) once for a text that passes the
    // bound, with what was held of it (its first bound bytes); the rest of
    // that text up to its 0x02 is skipped.
    template <class OnCommand, class OnOverlong>
    void feed(const char* bytes, std::size_t count, OnCommand&& onCommand, OnOverlong&& onOverlong) {
        const char* p = bytes;
        const char* const end = bytes + count;
        while (p != end) {
            if (skipping_) {
                const void* stx = std::memchr(p, 0x02, static_cast<std::size_t>(end - p));
                if (stx == nullptr) return;
                p = static_cast<const char*>(stx) + 1;
                skipping_ = false;
                continue;
            }
            const unsigned char byte = static_cast<unsigned char>(*p++);
            if (byte == 0x02) {
                if (!text_.empty()) onCommand(take(false));
            } else if (byte >= 0x20 && byte != 0x7F) {
                if (text_.size() == bound_) {
                    skipping_ = true;
                    onOverlong(take(true));
                    continue;
                }
                if (text_.size() == text_.capacity()) {
                    // Grow by doubling, but never past the bound (a vector
                    // reserves exactly what it is asked for).
                    text_.reserve(std::min(bound_, std::max<std::size_t>(2 * text_.capacity(), 64)));
                }
                text_.push_back(static_cast<char>(byte));
            }
        }
    }

    std::size_t bound() const noexcept { return bound_; }
    // Bytes held for the text being assembled (its allocation).
    std::size_t heldBytes() const noexcept { return text_.capacity(); }

private:
    // The text held so far. A large allocation, or that of a text given up,
    // is given back with it, so that one long command does not keep its
    // memory.
    std::string take(bool givenUp) {
        std::string text(text_.begin(), text_.end());
        if (givenUp || text_.capacity() > kKeptCapacity) {
            std::vector<char>().swap(text_);
        } else {
            text_.clear();
        }
        return text;
    }

    static constexpr std::size_t kKeptCapacity = 4096;

    std::size_t bound_;
    std::vector<char> text_;
    bool skipping_ = false;
};

}  // namespace protocol
