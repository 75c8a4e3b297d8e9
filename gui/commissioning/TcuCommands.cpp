/*
 * Tracks each command from send() to its reply. send() enters it in running_ under its channel and
 * control, then hands it to the sender or the driver with two callbacks; the reply callback takes
 * it out again, records a failure and passes the outcome on. busy(), waitingText() and
 * lastFailure() read that shared state for the channel now followed, so switching TCUs changes
 * their answers without touching the commands under way. Callbacks from before a change of driver
 * are recognised by generation_ and dropped.
 */
#include "gui/commissioning/TcuCommands.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "gui/driver/Driver.h"

namespace gui {

namespace {
// The waiting text counts whole seconds.
constexpr int kTickMs = 1000;
}  // namespace

QJsonObject driverCommand(const char* name, const QJsonValue& data) {
    QJsonObject c;
    c.insert(QStringLiteral("cmd"), QLatin1String(name));
    // Only an undefined value leaves the key out; a JSON null is sent as "data":null.
    if (!data.isUndefined()) c.insert(QStringLiteral("data"), data);
    return c;
}

TcuCommands::TcuCommands(QObject* parent) : QObject(parent) {
    // The lambda shares ownership of the timer, which so lives as long as nowMs_ does. It measures
    // elapsed time rather than the time of day, so setting the PC's clock does not distort the
    // waits.
    auto monotonic = std::make_shared<QElapsedTimer>();
    monotonic->start();
    nowMs_ = [monotonic] { return monotonic->elapsed(); };
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &TcuCommands::waitingChanged);
}

void TcuCommands::setDriver(Driver* driver) {
    if (driver == driver_) return;
    driver_ = driver;
    // From here on, replies to the earlier driver's commands are ignored, so nothing would ever
    // take their entries out: running_ has to be cleared along with this, or their controls would
    // stay busy.
    ++generation_;
    running_.clear();
    // Channel numbers are the driver's: another one numbers the TCUs anew.
    lastFailure_.clear();
    tick_.stop();
    emit stateChanged();
    emit waitingChanged();
}

void TcuCommands::setSender(Sender sender) { sender_ = std::move(sender); }

void TcuCommands::setTcu(const TcuEntry* entry) {
    const int channel = entry ? entry->channel : -1;
    const bool connected = entry && entry->state == TcuState::Connected;
    const TcuState state = entry ? entry->state : TcuState::Lost;
    const bool changed = channel != tcu_.channel || connected != connected_ || state != state_;
    state_ = state;
    connected_ = connected;
    // The reference is renewed even when nothing counted as changed, and before the signals, so
    // that their receivers already see the new TCU.
    if (entry) {
        tcu_ = TcuRef::of(*entry);
    } else {
        tcu_ = TcuRef();
    }
    if (changed) {
        emit stateChanged();
        emit waitingChanged();
    }
}

bool TcuCommands::ready() const { return listed() && connected_; }

bool TcuCommands::listed() const { return (driver_ || sender_) && tcu_.channel >= 0; }

bool TcuCommands::busy(const QString& control) const {
    return std::any_of(running_.begin(), running_.end(),
                       [&](const Running& r) { return r.channel == tcu_.channel && r.control == control; });
}

QString TcuCommands::waitingText() const {
    const Running* first = nullptr;
    int others = 0;
    for (const Running& r : running_) {
        // New commands are appended, so the first match is the oldest and sets the time shown.
        // Started 4200 ms ago with one other waiting, it reads "… 4 s (1 more waiting)"; in the
        // first second no time is shown.
        if (r.channel != tcu_.channel) continue;
        if (!first) first = &r;
        else ++others;
    }
    if (!first) return QString();
    const qint64 seconds = (nowMs_() - first->startedMs) / 1000;
    QString text = seconds > 0 ? tr("%1… %2 s").arg(first->what).arg(seconds) : tr("%1…").arg(first->what);
    if (others > 0) text += QStringLiteral(" ") + tr("(%n more waiting)", nullptr, others);
    return text;
}

QString TcuCommands::lastFailure() const {
    const auto it = lastFailure_.find(tcu_.channel);
    if (it == lastFailure_.end()) return QString();
    const auto& [what, error] = it->second;
    // The device gone, and the driver has said so since: in those words.
    if (state_ == TcuState::Lost && (meansDeviceGone(error) || error == QLatin1String("Not connected to TCU")))
        return tr("%1 failed: the TCU was unplugged").arg(what);
    return tr("%1 failed: %2").arg(what, plainWords(error));
}

void TcuCommands::finished(int channel, const QString& control) {
    const auto it = std::find_if(running_.begin(), running_.end(),
                                 [&](const Running& r) { return r.channel == channel && r.control == control; });
    // At most one entry matches, because send() refuses a control that is busy on the same
    // channel. The tick goes on while a command for any TCU runs.
    if (it != running_.end()) running_.erase(it);
    if (running_.empty()) tick_.stop();
}

bool TcuCommands::send(const QString& control, QJsonObject command, const QString& what, ResultHandler onResult,
                       ProgressHandler onProgress, Needs needs, FailureHandler onFailure) {
    if (!(needs == Needs::Listing ? listed() : ready()) || busy(control)) return false;
    const int channel = tcu_.channel;
    command.insert(QStringLiteral("ch"), channel);
    Running running;
    running.channel = channel;
    running.control = control;
    running.what = what;
    running.startedMs = nowMs_();
    // Entered before the command is handed over, so that even a reply arriving during that call
    // finds its entry to remove.
    running_.push_back(running);
    lastFailure_.erase(channel);
    if (!tick_.isActive()) tick_.start();
    emit stateChanged();
    emit waitingChanged();
    const unsigned long generation = generation_;
    // Copies, because the window may follow another TCU by the time the answer comes. The counter
    // is shared: the progress callback writes it and the reply callback reads it on failure.
    const TcuRef tcu = tcu_;
    auto counted = std::make_shared<Progress>();
    QPointer<TcuCommands> self(this);
    ReplyHandler onReply = [self, generation, control, what, tcu, channel, command, counted,
                            onResult = std::move(onResult), onFailure = std::move(onFailure)](const Reply& reply) {
        // Gone, or the answer of a driver no longer running.
        if (!self || generation != self->generation_) return;
        // The control is freed and the failure stored before the signals, so widgets that refresh
        // on them read the finished state.
        self->finished(channel, control);
        if (!reply.ok) self->lastFailure_[channel] = {what, reply.error};
        emit self->stateChanged();
        emit self->waitingChanged();
        if (reply.ok) {
            // A result belongs to the widgets of its own TCU only.
            if (onResult && channel == self->tcu_.channel) onResult(reply.response.value(QStringLiteral("result")));
            return;
        }
        Incident incident = failure(what, tcu, reply, command);
        // Called even when another TCU is followed by now, unlike onResult, and before the
        // incident is emitted, so that its changes to the text are the ones shown.
        if (onFailure) onFailure(reply, *counted, incident);
        // A failure is told whichever TCU is followed now; its text names
        // the TCU. A driver that has gone is told by the window, once.
        if (!reply.driverGone) emit self->incident(incident);
    };
    ProgressHandler progress = [self, generation, channel, counted, onProgress = std::move(onProgress)](int percent) {
        // Counted before the checks, so a failure can tell how far the command got even if its TCU
        // was not being followed. Messages of 10, 25 and 40 leave messages at 3 and last at 40.
        ++counted->messages;
        counted->last = percent;
        if (self && generation == self->generation_ && channel == self->tcu_.channel && onProgress) onProgress(percent);
    };
    // A sender that is set takes precedence. Without one driver_ is not null here, since both
    // ready() and listed() require one of the two.
    if (sender_) sender_(command, std::move(onReply), std::move(progress));
    else driver_->request(command, std::move(onReply), std::move(progress));
    return true;
}

Incident TcuCommands::failure(const QString& what, const TcuRef& tcu, const Reply& reply, const QJsonObject& command) {
    Incident incident;
    incident.severity = Incident::Severity::Error;
    incident.channel = tcu.channel;
    QString words = plainWords(reply.error);
    if (!reply.reason.isEmpty()) words += QStringLiteral(": ") + reply.reason;
    incident.text = tr("%1 failed on %2: %3").arg(what, tcu.where(), words);
    incident.details = tr("Driver: %1").arg(reply.error);
    if (!reply.reason.isEmpty()) incident.details += QStringLiteral("\n") + tr("Reason: %1").arg(reply.reason);
    // The command without its bulk: a scenery's entries would fill the box.
    QJsonObject shown = command;
    // Only the copy is shortened: an array of 40 entries is shown as "[40 entries]", other data in
    // full.
    if (shown.value(QStringLiteral("data")).isArray())
        shown.insert(QStringLiteral("data"),
                     tr("[%1 entries]").arg(shown.value(QStringLiteral("data")).toArray().size()));
    incident.details += QStringLiteral("\n") + tr("Command: %1")
                                                   .arg(QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)));
    return incident;
}

}  // namespace gui
