/*
 * Collects bytes until a line end or the cap, and swaps buffer_ empty before the sink runs; two
 * line ends in a row deliver an empty line.
 */
#include "gui/driver/ErrorLineSplitter.h"

namespace gui {

void ErrorLineSplitter::feed(const QByteArray& bytes, const Sink& sink) {
    for (const char byte : bytes) {
        if (byte != '\n' && byte != '\0') {
            buffer_.append(byte);
            if (static_cast<std::size_t>(buffer_.size()) < cap_) continue;
        }
        QByteArray line;
        line.swap(buffer_);
        sink(line);
    }
}

}  // namespace gui
