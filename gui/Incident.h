// Turning the driver client's failures into what the operator reads: one
// plain sentence per incident, with the raw line kept as its details.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "gui/driver/DriverFailure.h"

namespace gui {

struct Incident {
    enum class Severity { Warning, Error, ConnectionLost };
    Severity severity = Severity::Error;
    QString text;        // the box's sentence
    QString details;     // the raw lines, under "Show details"
    int channel = -1;    // the TCU it concerns; -1 when none
    // The sentence when its TCU turns out to be lost by the time the box
    // opens; empty: the loss's own notice tells it, no box.
    QString textIfLost;

    // The incident as the main window's message queue carries it.
    QByteArray toJson() const;
    static Incident fromJson(const QByteArray& json);
};

// The port of a channel, or an empty text when the channel is not known.
using PortOfChannel = std::function<QString(int channel)>;

// The incident for a failure; nothing for failures that are part of another
// incident (a crash is told by the exit that follows it) or that the window
// reports itself (a failed start).
std::optional<Incident> describe(const DriverFailure& failure, const PortOfChannel& portOf);

// An exception's own text as part of a sentence: a known text in plain
// words, otherwise the text with its first letter in lower case.
QString plainWords(const QString& exceptionText);
// Whether an exception's text says that the device has gone (unplugged,
// hung up), as the system words it.
bool meansDeviceGone(const QString& exceptionText);

}  // namespace gui
