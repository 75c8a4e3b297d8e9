// Records Qt's debug log while it lives, so tests can see what the GUI
// wrote there. One at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace guitest {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    // True when some line contains text.
    bool contains(const QString& text) const;
    int count(const QString& text) const;
    void clear() { lines_.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace guitest
