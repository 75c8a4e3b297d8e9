// The commands a commissioning tab sends to the TCU the window follows:
// each goes through the driver client without blocking, marks its control
// busy until its answer comes, and a failure becomes one readable incident.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>
#include <set>
#include <utility>

#include "gui/Incident.h"
#include "gui/driver/PendingRequests.h"
#include "gui/TcuList.h"

namespace gui {

class Driver;

class TcuCommands : public QObject {
    Q_OBJECT
public:
    using ResultHandler = std::function<void(const QJsonValue& result)>;
    // How a tab sends: the driver client's request by default; tests may
    // put another in its place.
    using Sender = std::function<QString(const QJsonObject& command, ReplyHandler, ProgressHandler)>;

    explicit TcuCommands(QObject* parent = nullptr);

    void setDriver(Driver* driver);
    void setSender(Sender sender);
    // The TCU the commands go to; null: none.
    void setTcu(const TcuEntry* entry);
    int channel() const { return channel_; }
    // A driver runs and the TCU is connected.
    bool ready() const;
    // A driver runs and the TCU is listed, connected or not (reboot
    // recovers one whose start-up failed).
    bool listed() const;

    // Sends command to the TCU with its "ch"; control names the control
    // that stays busy meanwhile, what the action in the failure's sentence
    // ("Reading the clock"). onResult gets the response's "result". False
    // (nothing sent) when not ready (not listed, for a command that needs
    // no connection) or the control is busy.
    enum class Needs { Connection, Listing };
    bool send(const QString& control, QJsonObject command, const QString& what, ResultHandler onResult,
              ProgressHandler onProgress = {}, Needs needs = Needs::Connection);
    // Of the TCU followed: a TCU left while its command runs stays busy
    // until that answer comes.
    bool busy(const QString& control) const { return busy_.count({channel_, control}) != 0; }
    bool anyBusy() const { return !busy_.empty(); }

    // The incident for a failed command, as the window's box shows it.
    static Incident failure(const QString& what, const QString& port, int channel, const Reply& reply,
                            const QJsonObject& command);

signals:
    // A control became busy or free, or readiness changed: widgets refresh.
    void stateChanged();
    void incident(const gui::Incident& incident);

private:
    Sender sender_;
    Driver* driver_ = nullptr;
    int channel_ = -1;
    QString port_;
    bool connected_ = false;
    TcuState state_ = TcuState::Lost;
    // Bumped when the driver changes: its late answers are dropped.
    unsigned long generation_ = 0;
    // The running commands: channel and control.
    std::set<std::pair<int, QString>> busy_;
};

}  // namespace gui
