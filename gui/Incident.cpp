/*
 * Turns a DriverFailure into an Incident, a sentence for the user with the raw text kept as
 * details, and carries incidents through JSON and back. describe chooses the sentence by the kind
 * of failure and returns nothing for those that are told elsewhere. For an exception it rewords
 * the text through plainWords and names the TCU by port, by channel or not at all, depending on
 * what is known.
 */
#include "gui/Incident.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace gui {

namespace {



// describe filters out FailedToStart and Crashed before calling this, so the default covers only
// the remaining codes.
QString processErrorWords(int code) {
    switch (code) {
    case QProcess::Timedout:
        return QCoreApplication::translate("Incident", "it did not answer in time");
    case QProcess::ReadError:
        return QCoreApplication::translate("Incident", "its output could not be read");
    case QProcess::WriteError:
        return QCoreApplication::translate("Incident", "a command could not be written to it");
    default:
        return QCoreApplication::translate("Incident", "an unknown process error");
    }
}

}  // namespace

// Compares the whole trimmed text, ignoring case; a longer message that merely contains one of
// these phrases does not count.
bool meansDeviceGone(const QString& exceptionText) {
    const QString text = exceptionText.trimmed();
    // The system's words for a device that has gone away.
    return text.compare(QLatin1String("Input/output error"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("No such device"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("No such device or address"), Qt::CaseInsensitive) == 0;
}

// Rewords the text so that it can follow a colon in describe's sentences: "Input/output error"
// becomes "input/output error — unplugged?", while "TCU ..." is left as it is.
QString plainWords(const QString& exceptionText) {
    const QString text = exceptionText.trimmed();
    if (meansDeviceGone(text))
        return text.left(1).toLower() + text.mid(1) + QCoreApplication::translate("Incident", " — unplugged?");
    if (text.isEmpty()) return QCoreApplication::translate("Incident", "unknown failure");
    // "TCU ..." or "COM ...": a leading abbreviation keeps its capitals.
    if (text.size() > 1 && text.at(1).isUpper()) return text;
    return text.left(1).toLower() + text.mid(1);
}

std::optional<Incident> describe(const DriverFailure& failure, const PortOfChannel& portOf) {
    Incident incident;
    // Set before the switch, so every incident returned below carries the raw text.
    incident.details = failure.raw;
    switch (failure.kind) {
    case DriverFailure::Kind::AlreadyAttached:
        incident.text = QCoreApplication::translate("Incident", "The driver is running already.");
        return incident;
    case DriverFailure::Kind::StartFailed:
        return std::nullopt;
    case DriverFailure::Kind::ProcessError:
        // A crash and a failed start are told by the exit and by the attach.
        if (failure.code == QProcess::FailedToStart || failure.code == QProcess::Crashed) return std::nullopt;
        incident.text = QCoreApplication::translate("Incident", "Lost contact with the driver: %1.").arg(processErrorWords(failure.code));
        return incident;
    case DriverFailure::Kind::ProcessExit:
        // Only the end of the process raises the severity; the other cases keep the Incident's
        // default.
        incident.severity = Incident::Severity::ConnectionLost;
        incident.text = failure.crashed ? QCoreApplication::translate("Incident", "The driver crashed (signal %1).").arg(failure.code)
                                        : QCoreApplication::translate("Incident", "The driver stopped (exit code %1).").arg(failure.code);
        return incident;
    case DriverFailure::Kind::ParseError:
        incident.text = QCoreApplication::translate("Incident", "The driver sent a message VarnoPad cannot read (%1).").arg(failure.text);
        return incident;
    case DriverFailure::Kind::Exception: {
        incident.channel = failure.channel;
        QString words = plainWords(failure.text);
        if (!failure.reason.isEmpty()) words += QStringLiteral(": ") + failure.reason;
        // portOf may be an empty function, and calling one throws, so it is tested first. An empty
        // port name falls back to the channel number.
        const QString port = failure.channel >= 0 && portOf ? portOf(failure.channel) : QString();
        // The two-argument arg() fills both places in one pass, so a "%2" inside the port name is
        // not replaced. In the channel form the words go in last for the same reason. Port COM4
        // with "Timeout" gives "TCU on COM4: timeout".
        if (!port.isEmpty())
            incident.text = QCoreApplication::translate("Incident", "TCU on %1: %2").arg(port, words);
        else if (failure.channel >= 0)
            incident.text = QCoreApplication::translate("Incident", "TCU on channel %1: %2").arg(failure.channel).arg(words);
        else
            incident.text = QCoreApplication::translate("Incident", "The driver reports: %1").arg(words);
        return incident;
    }
    }
    return std::nullopt;
}

QByteArray Incident::toJson() const {
    QJsonObject obj;
    obj.insert(QStringLiteral("severity"), static_cast<int>(severity));
    // Stored as the enumerator's number, so reordering Severity changes the meaning of JSON
    // already written.
    obj.insert(QStringLiteral("text"), text);
    obj.insert(QStringLiteral("details"), details);
    obj.insert(QStringLiteral("ch"), channel);
    // Left out when empty; fromJson reads a missing key as an empty string, so nothing is lost.
    if (!textIfLost.isEmpty()) obj.insert(QStringLiteral("textIfLost"), textIfLost);
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}

Incident Incident::fromJson(const QByteArray& json) {
    // Unreadable JSON gives an empty object, so the fallbacks below apply instead of an error.
    const QJsonObject obj = QJsonDocument::fromJson(json).object();
    Incident incident;
    // A missing severity reads as 0 and passes the range check; a number outside the range leaves
    // the default. ConnectionLost is the upper limit, so an enumerator added after it would be
    // ignored here.
    const int severity = obj.value(QStringLiteral("severity")).toInt();
    if (severity >= 0 && severity <= static_cast<int>(Severity::ConnectionLost))
        incident.severity = static_cast<Severity>(severity);
    incident.text = obj.value(QStringLiteral("text")).toString();
    incident.details = obj.value(QStringLiteral("details")).toString();
    // -1 stands for no channel, matching the channel >= 0 tests in describe; a plain toInt() would
    // turn a missing key into channel 0.
    incident.channel = obj.value(QStringLiteral("ch")).toInt(-1);
    incident.textIfLost = obj.value(QStringLiteral("textIfLost")).toString();
    return incident;
}

}  // namespace gui
