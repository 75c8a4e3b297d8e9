// The GUI's side of the host protocol: runs the driver as a child process
// (or uses varnod's, the driver this PC's programs share, on its socket),
// writes commands to it and turns its messages into signals.
#pragma once

#include <deque>
#include <memory>

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>

#include "client/Protocol.h"
#include "gui/driver/DriverFailure.h"
#include "gui/driver/ErrorLineSplitter.h"
#include "gui/driver/PendingRequests.h"

class QSocketNotifier;

namespace client {
class HubConnection;
}

namespace gui {

class Driver : public QObject {
    Q_OBJECT

public:
    // How long the client waits for the process; tests shorten them.
    struct Bounds {
        int startMs = 10000;    // for the process to start
        int quitMs = 10000;     // for the process to end after quit
        int killMs = 5000;      // for the process to end after kill
        int writeMs = 30000;    // for a command to be written
        // The longest message kept: the client's cap; a longer one is
        // skipped and reported once.
        std::size_t messageCap = client::kMaxDriverMessage;
    };

    Driver();
    explicit Driver(const Bounds& bounds);
    ~Driver() override;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Starts the driver program (a bare name is looked up beside VarnoPad,
    // then on PATH). True when the process runs.
    bool start(const QString& program);
    // Uses varnod's driver on this connection instead of starting one: the
    // same signals, the picture varnod replays first; shutdown closes the
    // connection and leaves varnod and its driver running for the others.
    bool attach(std::unique_ptr<client::HubConnection> hub);
    void send(const QJsonObject& command);
    // Sends command with a fresh "id" and hands its one final answer to
    // onReply: the response, the exception with that id (which then raises
    // no failure of its own), or an error when the driver is not running or
    // ends first. Returns the id.
    QString request(QJsonObject command, gui::ReplyHandler onReply, gui::ProgressHandler onProgress = {});
    // Quit command, bounded wait, then kill; removes the process.
    void shutdown();

    // Bytes as the driver's standard output or standard error delivers
    // them; the process handlers call these, and tests feed them directly.
    void receiveOutput(const QByteArray& bytes);
    void receiveErrorOutput(const QByteArray& bytes);

    // A driver is attached: a process of its own or varnod's.
    bool hasProcess() const { return process_ != nullptr || hub_ != nullptr; }
    // True on varnod's driver.
    bool shared() const { return hub_ != nullptr; }
    QProcess* process() const { return process_; }
    // The system's reason for the last failed start (empty when none).
    QString startFailureReason() const { return startFailureReason_; }

signals:
    // An information event of the driver (its "info" object).
    void info(const QJsonObject& info);
    // Every log line, in either direction. channel: the message's "ch", -1
    // when it has none.
    void monitor(const QString& data, int channel = -1);
    // Every failure of the process or of a message that no pending command
    // answers, with its facts.
    void failure(const gui::DriverFailure& failure);
    // A TCU answered a command (a response on its channel), or one of its
    // commands timed out (answered false).
    void tcuAnswered(int channel, bool answered);
    // The process has ended (exit or crash), after its error was emitted.
    void processEnded();

private:
    // True, with the failure told, when a driver is attached already.
    bool refusedAsAttached();
    void readOutput();
    void readErrorOutput();
    // Frames bytes into the inbox.
    void take(const QByteArray& bytes);
    // A message past the cap was skipped: told in its place among the others.
    void reportOversized();
    // Handles the inbox's messages in order, for budgetMs at most (-1: all),
    // the rest in the next turn of the event loop.
    void handleInbox(int budgetMs);
    void handleMessage(const QByteArray& message);
    // Kills the process and waits (bounded) for its end, so the serial port
    // is free for the next start.
    void killProcess();
    bool running() const;
    void readHub();
    void write(const QByteArray& framed);
    void closeHub();

    Bounds bounds_;
    QProcess* process_ = nullptr;
    client::MessageSplitter output_;
    gui::ErrorLineSplitter errorOutput_;
    QString program_;
    QString startFailureReason_;
    gui::PendingRequests pending_;
    std::unique_ptr<client::HubConnection> hub_;
    QSocketNotifier* hubReady_ = nullptr;
    // Messages framed and not handled yet, oldest first; an oversized one
    // stands as its report.
    struct Framed {
        QByteArray bytes;
        bool oversized = false;
    };
    std::deque<Framed> inbox_;
    // Set while the inbox is worked off: a nested call leaves it to the
    // running one. Each client has its own, so one client reading never
    // keeps another from it.
    bool handling_ = false;
    bool sliceQueued_ = false;
};

}  // namespace gui
