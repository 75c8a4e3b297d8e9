#include "gui/commissioning/TcuCommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include "gui/driver/Driver.h"

namespace gui {

TcuCommands::TcuCommands(QObject* parent) : QObject(parent) {}

void TcuCommands::setDriver(Driver* driver) {
    if (driver == driver_) return;
    driver_ = driver;
    ++generation_;
    busy_.clear();
    emit stateChanged();
}

void TcuCommands::setSender(Sender sender) { sender_ = std::move(sender); }

void TcuCommands::setTcu(const TcuEntry* entry) {
    const int channel = entry ? entry->channel : -1;
    const bool connected = entry && entry->state == TcuState::Connected;
    const bool changed = channel != channel_ || connected != connected_ || (entry ? entry->state : TcuState::Lost) != state_;
    state_ = entry ? entry->state : TcuState::Lost;
    channel_ = channel;
    connected_ = connected;
    port_ = entry ? entry->port : QString();
    if (changed) emit stateChanged();
}

bool TcuCommands::ready() const { return listed() && connected_; }

bool TcuCommands::listed() const { return (driver_ || sender_) && channel_ >= 0; }

bool TcuCommands::send(const QString& control, QJsonObject command, const QString& what, ResultHandler onResult,
                       ProgressHandler onProgress, Needs needs) {
    if (!(needs == Needs::Listing ? listed() : ready()) || busy(control)) return false;
    command.insert(QStringLiteral("ch"), channel_);
    busy_.insert({channel_, control});
    emit stateChanged();
    const unsigned long generation = generation_;
    const QString port = port_;
    const int channel = channel_;
    QPointer<TcuCommands> self(this);
    ReplyHandler onReply = [self, generation, control, what, port, channel, command,
                            onResult = std::move(onResult)](const Reply& reply) {
        // Gone, or the answer of a driver no longer running.
        if (!self || generation != self->generation_) return;
        self->busy_.erase({channel, control});
        emit self->stateChanged();
        if (reply.ok) {
            // A result belongs to the widgets of its own TCU only.
            if (onResult && channel == self->channel_) onResult(reply.response.value(QStringLiteral("result")));
        } else if (!reply.driverGone) {
            // A failure is told whichever TCU is followed now; its text
            // names the port.
            // A driver that has gone is told by the window, once.
            emit self->incident(failure(what, port, channel, reply, command));
        }
    };
    ProgressHandler progress = [self, generation, channel, onProgress = std::move(onProgress)](int percent) {
        if (self && generation == self->generation_ && channel == self->channel_ && onProgress) onProgress(percent);
    };
    if (sender_) sender_(command, std::move(onReply), std::move(progress));
    else driver_->request(command, std::move(onReply), std::move(progress));
    return true;
}

Incident TcuCommands::failure(const QString& what, const QString& port, int channel, const Reply& reply,
                              const QJsonObject& command) {
    Incident incident;
    incident.severity = Incident::Severity::Error;
    incident.channel = channel;
    QString words = plainWords(reply.error);
    if (!reply.reason.isEmpty()) words += QStringLiteral(": ") + reply.reason;
    const QString where = port.isEmpty() ? tr("channel %1").arg(channel) : port;
    incident.text = tr("%1 failed on the TCU on %2: %3").arg(what, where, words);
    incident.details = tr("Driver: %1").arg(reply.error);
    if (!reply.reason.isEmpty()) incident.details += QStringLiteral("\n") + tr("Reason: %1").arg(reply.reason);
    // The command without its bulk: a scenery's entries would fill the box.
    QJsonObject shown = command;
    if (shown.value(QStringLiteral("data")).isArray())
        shown.insert(QStringLiteral("data"),
                     tr("[%1 entries]").arg(shown.value(QStringLiteral("data")).toArray().size()));
    incident.details += QStringLiteral("\n") + tr("Command: %1")
                                                   .arg(QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)));
    return incident;
}

}  // namespace gui
