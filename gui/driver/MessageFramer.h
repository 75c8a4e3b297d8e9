// Cutting the driver's byte streams into units: NUL-ended messages on
// standard output, LF- or NUL-ended lines on standard error. Plain value
// types, so the framing is tested without a process.
#pragma once

#include <QByteArray>
#include <functional>

namespace gui {

class MessageFramer {
public:
    using Sink = std::function<void(const QByteArray&)>;

    // Appends bytes; each time a NUL arrives, the message so far (NUL
    // included) goes to sink and the buffer starts again. Bytes after the
    // last NUL wait for the next call.
    void feed(const QByteArray& bytes, const Sink& sink);
    const QByteArray& pending() const { return buffer_; }

private:
    QByteArray buffer_;
};

class ErrorLineSplitter {
public:
    using Sink = std::function<void(const QByteArray&)>;

    // Lines end at LF or NUL; the ending byte is not part of the line.
    void feed(const QByteArray& bytes, const Sink& sink);
    const QByteArray& pending() const { return buffer_; }

private:
    QByteArray buffer_;
};

}  // namespace gui
