// The commands a commissioning tab sends to the TCU the window follows:
// each goes through the driver client without blocking, marks its control
// busy until its answer comes, shows what it waits for and how long, and a
// failure becomes one readable incident that names the TCU.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "gui/Incident.h"
#include "gui/driver/PendingRequests.h"
#include "gui/TcuList.h"

namespace gui {

class Driver;

// A driver command by its name, with "data" when given: {"cmd":name,"data":data}.
QJsonObject driverCommand(const char* name, const QJsonValue& data = QJsonValue(QJsonValue::Undefined));

class TcuCommands : public QObject {
    Q_OBJECT
public:
    using ResultHandler = std::function<void(const QJsonValue& result)>;
    // The progress messages a command got before it ended.
    struct Progress {
        int messages = 0;
        int last = -1;
    };
    // A failed command's own end, for the widgets that showed it running;
    // the incident about to be told may be worded anew.
    using FailureHandler = std::function<void(const Reply& reply, const Progress& progress, Incident& incident)>;
    // How a tab sends: the driver client's request by default; tests may
    // put another in its place.
    using Sender = std::function<QString(const QJsonObject& command, ReplyHandler, ProgressHandler)>;

    explicit TcuCommands(QObject* parent = nullptr);

    void setDriver(Driver* driver);
    void setSender(Sender sender);
    // The TCU the commands go to; null: none.
    void setTcu(const TcuEntry* entry);
    int channel() const { return tcu_.channel; }
    // The TCU followed, as a reference that outlives its channel number.
    const TcuRef& tcu() const { return tcu_; }
    TcuState state() const { return state_; }
    // A driver runs and the TCU is connected.
    bool ready() const;
    // A driver runs and the TCU is listed, connected or not (reboot
    // recovers one whose start-up failed).
    bool listed() const;

    // Sends command to the TCU with its "ch"; control names the control
    // that stays busy meanwhile, what the action as the operator reads it
    // ("Reading the clock"). onResult gets the response's "result",
    // onFailure the failure (a driver that has gone included). False
    // (nothing sent) when not ready (not listed, for a command that needs
    // no connection) or the control is busy.
    enum class Needs { Connection, Listing };
    bool send(const QString& control, QJsonObject command, const QString& what, ResultHandler onResult,
              ProgressHandler onProgress = {}, Needs needs = Needs::Connection, FailureHandler onFailure = {});
    // Of the TCU followed: a TCU left while its command runs stays busy
    // until that answer comes.
    bool busy(const QString& control) const;
    bool anyBusy() const { return !running_.empty(); }

    // What the TCU followed waits for, and how long so far: "Reading the
    // clock… 4 s"; empty when nothing runs for it.
    QString waitingText() const;
    // How the last command for the TCU followed ended, when it failed:
    // "Reading the clock failed: timeout waiting for data"; empty after a
    // success or when another starts.
    QString lastFailure() const;

    // The clock the waits are counted by (milliseconds); tests set it.
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }

    // The incident for a failed command, as the window's box shows it.
    static Incident failure(const QString& what, const TcuRef& tcu, const Reply& reply, const QJsonObject& command);

signals:
    // A control became busy or free, or readiness changed: widgets refresh.
    void stateChanged();
    // The waiting text or the last failure changed (also once a second
    // while a command runs).
    void waitingChanged();
    void incident(const gui::Incident& incident);

private:
    struct Running {
        int channel = -1;
        QString control;
        QString what;
        qint64 startedMs = 0;
    };
    void finished(int channel, const QString& control);

    Sender sender_;
    Driver* driver_ = nullptr;
    TcuRef tcu_;
    bool connected_ = false;
    TcuState state_ = TcuState::Lost;
    // Bumped when the driver changes: its late answers are dropped.
    unsigned long generation_ = 0;
    // The running commands of every TCU, oldest first.
    std::vector<Running> running_;
    // Per channel: its last command's failure, what and why (none after a
    // success).
    std::map<int, std::pair<QString, QString>> lastFailure_;
    // Ticks the waiting text while a command runs.
    QTimer tick_;
    std::function<qint64()> nowMs_;
};

}  // namespace gui
