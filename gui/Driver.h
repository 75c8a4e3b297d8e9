// The GUI's side of the host protocol: runs the driver as a child process,
// writes commands to it and turns its messages into signals.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>

#include "gui/MessageFramer.h"

class Driver : public QObject {
    Q_OBJECT

public:
    // How long the client waits for the process; tests shorten them.
    struct Bounds {
        int startMs = 10000;    // for the process to start
        int quitMs = 10000;     // for the process to end after quit
        int killMs = 5000;      // for the process to end after kill
        int writeMs = 30000;    // for a command to be written
    };

    Driver();
    explicit Driver(const Bounds& bounds);
    ~Driver() override;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Starts the driver program (a bare name is looked up beside VarnoPad,
    // then on PATH). True when the process runs.
    bool start(const QString& program);
    void send(const QJsonObject& command);
    // Quit command, bounded wait, then kill; removes the process.
    void shutdown();

    // Bytes as the driver's standard output or standard error delivers
    // them; the process handlers call these, and tests feed them directly.
    void receiveOutput(const QByteArray& bytes);
    void receiveErrorOutput(const QByteArray& bytes);

    bool hasProcess() const { return process_ != nullptr; }
    QProcess* process() const { return process_; }
    // The system's reason for the last failed start (empty when none).
    QString startFailureReason() const { return startFailureReason_; }

signals:
    void error(const QString& message, const QString& id);
    void receive(const QJsonObject& response);
    void info(const QJsonObject& info);
    void monitor(const QString& data);
    void progress(int percent);
    // The process has ended (exit or crash), after its error was emitted.
    void processEnded();

private:
    void readOutput();
    void readErrorOutput();
    void handleMessage(const QByteArray& message);

    Bounds bounds_;
    QProcess* process_ = nullptr;
    gui::MessageFramer output_;
    gui::ErrorLineSplitter errorOutput_;
    QString program_;
    QString startFailureReason_;

    static bool outputHandlerRunning_;
};
