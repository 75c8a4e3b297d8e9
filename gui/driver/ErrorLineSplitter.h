// Cutting the driver's standard error into lines (LF- or NUL-ended) for the
// debug output. A plain value type, so it is tested without a process. The
// driver's standard output is cut by the client's MessageSplitter.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <functional>

#include "client/Protocol.h"

namespace gui {

class ErrorLineSplitter {
public:
    using Sink = std::function<void(const QByteArray&)>;

    explicit ErrorLineSplitter(std::size_t cap = client::kMaxDriverMessage) : cap_(cap) {}

    // Lines end at LF or NUL; the ending byte is not part of the line. A
    // line longer than the cap goes out in pieces of the cap, so that a
    // driver that never ends its line cannot grow the buffer without end.
    void feed(const QByteArray& bytes, const Sink& sink);
    const QByteArray& pending() const { return buffer_; }

private:
    std::size_t cap_;
    QByteArray buffer_;
};

}  // namespace gui
