/*
 * Cuts byte streams into units that may span several feed calls: buffer_ holds the unfinished rest
 * and is swapped empty before the sink runs.
 */
#include "gui/driver/MessageFramer.h"

namespace gui {

void MessageFramer::feed(const QByteArray& bytes, const Sink& sink) {
    int start = 0;
    for (;;) {
        const int nul = bytes.indexOf('\0', start);
        if (nul < 0) break;
        // The + 1 takes the NUL along: "ab\0c" delivers "ab\0" and leaves "c" pending.
        buffer_.append(bytes.constData() + start, nul - start + 1);
        QByteArray message;
        message.swap(buffer_);
        sink(message);
        start = nul + 1;
    }
    buffer_.append(bytes.constData() + start, bytes.size() - start);
}

void ErrorLineSplitter::feed(const QByteArray& bytes, const Sink& sink) {
    for (const char byte : bytes) {
        if (byte != '\n' && byte != '\0') {
            buffer_.append(byte);
            continue;
        }
        QByteArray line;
        line.swap(buffer_);
        sink(line);
    }
}

}  // namespace gui
