/*
 * Swaps its own handler into Qt while an object lives; the static handler finds that object
 * through a file-wide pointer and appends to its lines.
 */
#include "LogCapture.h"

namespace guitest {

namespace {
LogCapture* current = nullptr;
}

LogCapture::LogCapture() {
    // Set before the handler goes in, so that the first message already finds its object.
    current = this;
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
    current = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (current) current->lines_.append(message);
    // Warnings and worse still reach the test's output.
    if (type != QtDebugMsg && type != QtInfoMsg && current && current->previous_)
        current->previous_(type, context, message);
}

bool LogCapture::contains(const QString& text) const { return count(text) > 0; }

int LogCapture::count(const QString& text) const {
    int n = 0;
    for (const QString& line : lines_)
        if (line.contains(text)) ++n;
    return n;
}

}  // namespace guitest
