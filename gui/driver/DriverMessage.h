// What one message of the driver means for the GUI: the log line it shows,
// the error it raises, the event or response it carries. A pure function of
// the message bytes, so every rule is tested without a process.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace gui {

struct DriverMessage {
    enum class Kind {
        Ignored,     // empty message: no signal at all
        ParseError,  // not JSON: log line and error
        Progress,    // progress value only, nothing logged
        Monitor,     // a monitor line of the driver, logged untagged
        Exception,   // log line and error with the command's id
        Info,        // logged; object holds "info" when accepted
        Response,    // logged; object holds the whole message
    };

    Kind kind = Kind::Ignored;
    QString logLine;      // the text for the monitor signal (empty: none)
    int progress = 0;     // Progress
    bool infoAccepted = false;  // Info: the id is the event identifier
    QJsonObject object;   // Info (accepted): the info object; Response: the message
    QString rawText;      // the text before the NUL, as received
    int channel = -1;     // the message's "ch"; -1 when absent
    QString exceptionText;  // Exception: its text, trimmed
    QString parseFailure;   // ParseError: the parser's own reason
    QString reason;       // Exception: its "reason" member, when present
    QString id;           // the message's "id" as text (empty when absent)
};

// message: the bytes of one message as the client's splitter delivers them
// (without the NUL); a NUL and what follows it are not part of the message. eventId: the identifier that marks the
// driver's own information events.
DriverMessage interpretMessage(const QByteArray& message, const QUuid& eventId);

// The "ss.mmm: " prefix for a time stamp in milliseconds: the client's.
QString timeStampPrefix(int tm);

// Whether an exception's text says the TCU did not answer in time ("Timeout
// waiting for ACK", "No answer from TCU").
bool meansNoAnswer(const QString& exceptionText);

}  // namespace gui
