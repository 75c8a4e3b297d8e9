/*
 * Cuts a byte stream into messages ended by NUL and hands each to a callback. An unfinished
 * message waits in buffer_ for the next feed, and one larger than cap_ is skipped up to its NUL.
 */
#include "protocol/MessageSplitter.h"

#include <cstring>

namespace protocol {

std::string withoutSpaceAround(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

MessageSplitter::MessageSplitter(Form form, std::size_t cap) : form_(form), cap_(cap) {}

void MessageSplitter::feed(const char* data, std::size_t size, const Sink& message, const std::function<void()>& oversized) {
    std::size_t start = 0;
    while (start < size) {
        const void* nul = std::memchr(data + start, '\0', size - start);
        const std::size_t end = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : size;
        if (!skipping_) {
            // Checked before appending, so buffer_ never exceeds cap_. With a cap of 4, "abc"
            // followed by "de" makes 5: all of it is dropped and oversized runs once.
            if (buffer_.size() + (end - start) > cap_) {
                buffer_.clear();
                buffer_.shrink_to_fit();
                skipping_ = true;
                if (oversized) oversized();
            } else {
                buffer_.append(data + start, end - start);
            }
        }
        if (!nul) break;
        start = end + 1;
        if (skipping_) {
            skipping_ = false;
            continue;
        }
        std::string text;
        // Empties buffer_ before the callback runs, so the next message starts clean even if the
        // callback throws.
        text.swap(buffer_);
        if (form_ == Form::Trimmed) {
            text = withoutSpaceAround(text);
            if (text.empty()) continue;
        }
        message(text);
    }
}

}  // namespace protocol
