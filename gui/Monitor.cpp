/*
 * Takes the driver's log lines, posts those that decode as radio frames to the message queue and
 * appends lines to the log view. attach and detach tie it to a driver's monitor signal, and the
 * two filter numbers decide which decoded frames get through. Queue and view are both optional.
 */
#include "gui/Monitor.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "gui/Driver.h"
#include "gui/FrameDecoder.h"
#include "gui/LogTrim.h"
#include "gui/MessageQueue.h"

Monitor::Monitor(QObject* parent, MessageQueue* queue) : QObject(parent), queue_(queue) {}

// Text already in the view counts as lines; in an empty document the first line fills the existing
// paragraph instead of leaving a blank one above it.
void Monitor::setView(QTextBrowser* view) {
    view_ = view;
    hasLines_ = view_ && !view_->document()->isEmpty();
}

void Monitor::attach(Driver* driver) {
    on_monitor(QStringLiteral("EV: Connect"));
    connect(driver, SIGNAL(monitor(QString)), this, SLOT(on_monitor(QString)));
}

// Disconnects first, so no driver line can follow the closing one.
void Monitor::detach(Driver* driver) {
    disconnect(driver, SIGNAL(monitor(QString)), this, SLOT(on_monitor(QString)));
    on_monitor(QStringLiteral("EV: Disconnect"));
}

void Monitor::setFilter(int filter1, int filter2) {
    if (filter1 == filter1_ && filter2 == filter2_) return;
    filter1_ = filter1;
    filter2_ = filter2;
    // Padded to three digits: 7 and 12 are logged as 007.012.
    appendLine(tr("<<FILTER>>: %1.%2")
                   .arg(filter1, 3, 10, QLatin1Char('0'))
                   .arg(filter2, 3, 10, QLatin1Char('0')));
}

void Monitor::on_monitor(const QString& data) {
    if (const auto record = gui::decodeFrame(data)) {
        // A filtered frame is neither posted nor logged; text that does not decode skips the
        // filter.
        if (!gui::passesFilter(*record, filter1_, filter2_)) return;
        if (queue_) queue_->post(Message::MonitorFrame, record->toJson());
    }
    if (!view_) return;

    QTextDocument* doc = view_->document();
    // characterCount includes the document's final paragraph separator.
    if (doc->characterCount() - 1 > gui::kLogLimit) {
        const int drop = gui::logTrimCount(doc->toPlainText());
        if (drop > 0) {
            // Dropping the leading characters in place leaves the same text as
            // setting the trimmed plain text, without rebuilding the document.
            QTextCursor cursor(doc);
            cursor.setPosition(0);
            cursor.setPosition(drop, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            view_->moveCursor(QTextCursor::End);
            view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
        }
    }
    appendLine(data);
}

void Monitor::appendLine(const QString& line) {
    if (!view_) return;
    QScrollBar* bar = view_->verticalScrollBar();
    // Must be read before inserting, which raises the maximum. An operator who has scrolled up is
    // left there.
    const bool atBottom = bar->value() >= bar->maximum();
    QTextDocument* doc = view_->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // A new paragraph for each line, its text exactly as received: nothing is
    // taken for markup.
    if (hasLines_) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(line, QTextCharFormat());
    hasLines_ = true;
    if (atBottom) bar->setValue(bar->maximum());
}
