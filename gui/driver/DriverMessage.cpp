/*
 * Reads one driver message in stages: cut it at the first NUL, parse it as JSON, take the members
 * shared between kinds (tm, ch, id), then fill the fields of the one kind that client::kindOf
 * picks. Empty text and broken JSON return early, so the later steps can rely on a parsed
 * document. The layout of the log line depends on the kind: exceptions put their tag before the
 * time stamp, info and response lines put it after.
 */
#include "gui/driver/DriverMessage.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "client/Protocol.h"
#include "gui/driver/JsonValues.h"

namespace gui {

QString timeStampPrefix(int tm) { return QString::fromStdString(client::timeStampPrefix(tm)); }

bool meansNoAnswer(const QString& exceptionText) {
    const QString text = exceptionText.trimmed();
    return text.startsWith(QLatin1String("Timeout"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("No answer"), Qt::CaseInsensitive);
}

DriverMessage interpretMessage(const QByteArray& message, const QUuid& eventId) {
    DriverMessage out;
    const int nul = message.indexOf('\0');
    const QByteArray text = nul < 0 ? message : message.left(nul);
    // Nothing before the NUL: out goes back with its defaults, so the kind stays Ignored.
    if (text.isEmpty()) return out;
    out.rawText = QString::fromUtf8(text);

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (doc.isNull()) {
        out.kind = DriverMessage::Kind::ParseError;
        out.parseFailure = parseError.errorString();
        out.logLine = QStringLiteral("<<ERROR>>: ") + out.parseFailure;
        return out;
    }

    const QJsonObject obj = doc.object();
    const QString prefix = isPresent(obj.value(QStringLiteral("tm")))
                               ? timeStampPrefix(jsonInt(obj.value(QStringLiteral("tm"))))
                               : QString();
    const QString trimmedRaw = out.rawText.trimmed();
    // A "ch" that is present but not a number gives -1 too, the same as an absent one.
    if (isPresent(obj.value(QStringLiteral("ch")))) out.channel = jsonInt(obj.value(QStringLiteral("ch")), -1);
    out.id = obj.value(QStringLiteral("id")).toString();

    // Classified by the one rule every host uses, fed with this object's members.
    const auto present = [&obj](const char* key) { return isPresent(obj.value(QLatin1String(key))); };
    switch (client::kindOf(present)) {
    case client::MessageKind::Progress:
        out.kind = DriverMessage::Kind::Progress;
        out.progress = jsonInt(obj.value(QStringLiteral("progress")));
        break;
    case client::MessageKind::Monitor:
        out.kind = DriverMessage::Kind::Monitor;
        out.logLine = prefix + obj.value(QStringLiteral("monitor")).toString().trimmed();
        break;
    case client::MessageKind::Exception:
        out.kind = DriverMessage::Kind::Exception;
        // The tag must open the line, ahead of the stamp: kindOf in LogEntry.cpp looks for
        // <<EXCEPTION>> at the very start and strips a stamp only before <<RX>>.
        out.logLine = QStringLiteral("<<EXCEPTION>>: ") + prefix +
                      obj.value(QStringLiteral("exception")).toString().trimmed();
        out.exceptionText = obj.value(QStringLiteral("exception")).toString().trimmed();
        out.reason = obj.value(QStringLiteral("reason")).toString().trimmed();
        break;
    case client::MessageKind::Info: {
        out.kind = DriverMessage::Kind::Info;
        out.logLine = prefix + QStringLiteral("<<INFO>>: ") + trimmedRaw;
        const QUuid id(obj.value(QStringLiteral("id")).toString());
        // A missing or malformed id parses to the null QUuid, which would equal a null eventId;
        // the first test keeps such a message from being accepted. It is logged either way.
        if (!id.isNull() && id == eventId) {
            out.infoAccepted = true;
            out.object = obj.value(QStringLiteral("info")).toObject();
        }
        break;
    }
    case client::MessageKind::Response:
        out.kind = DriverMessage::Kind::Response;
        out.logLine = prefix + QStringLiteral("<<RX>>: ") + trimmedRaw;
        out.object = obj;
        break;
    }
    return out;
}

}  // namespace gui
