/*
 * Carries commands to a driver and its messages back, over either a child process or a shared hub
 * connection. Incoming bytes go through take(), which frames them into inbox_, and then through
 * handleInbox(), which passes them in order to handleMessage() for signals and for replies to
 * pending requests. Both transports share this path and the way an end is told: remaining messages
 * first, then failed requests, then the failure and processEnded. An attached driver must be
 * released with shutdown() before another start() or attach() is accepted.
 */
#include "gui/driver/Driver.h"

#include <QDebug>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <string>

#include "client/DriverError.h"
#include "client/HubConnection.h"

#include "gui/driver/DriverLookup.h"
#include "gui/driver/DriverMessage.h"
#include "gui/driver/EventIdentifier.h"

namespace gui {

namespace {
// What ends each command on the driver's standard input.
const QByteArray kCommandEnd("\x02\n", 2);
// How long the driver's messages are handled at a stretch before the event
// loop gets its turn (timers, painting, the operator's input).
constexpr int kSliceMs = 5;
}  // namespace

Driver::Driver() : Driver(Bounds{}) {}

Driver::Driver(const Bounds& bounds)
    : bounds_(bounds), output_(client::MessageSplitter::Form::Raw, bounds.messageCap) {}

Driver::~Driver() {
    if (hasProcess()) shutdown();
}

bool Driver::refusedAsAttached() {
    if (!hasProcess()) return false;
    DriverFailure f;
    f.kind = DriverFailure::Kind::AlreadyAttached;
    f.text = tr("Driver already attached");
    emit failure(f);
    return true;
}

// Takes ownership of the connection. Nothing is read here: the notifier calls readHub from the
// event loop once the socket has data.
bool Driver::attach(std::unique_ptr<client::HubConnection> hub) {
    if (refusedAsAttached()) return false;
    hub_ = std::move(hub);
    program_ = QString::fromStdString(hub_->describe());
    qDebug() << "Shared driver" << program_;
    hubReady_ = new QSocketNotifier(hub_->fd(), QSocketNotifier::Read, this);
    connect(hubReady_, &QSocketNotifier::activated, this, &Driver::readHub);
    emit monitor(QStringLiteral("<<EVENT>>") + tr("Driver shared: %1").arg(program_));
    return true;
}

// Differs from hasProcess(): a process that has ended, or a hub whose descriptor is negative, is
// still attached but not running.
bool Driver::running() const {
    if (hub_) return hub_->fd() >= 0;
    return process_ && process_->state() == QProcess::Running;
}

void Driver::readHub() {
    if (!hub_) return;
    std::string bytes;
    client::HubConnection::Read read;
    // Empties the socket before any message is handled, so handlers run only after the loop has
    // finished with hub_.
    while ((read = hub_->readSome(bytes)) == client::HubConnection::Read::Data) {
        take(QByteArray(bytes.data(), static_cast<int>(bytes.size())));
        bytes.clear();
    }
    if (read != client::HubConnection::Read::Ended) {
        handleInbox(kSliceMs);
        return;
    }
    // What varnod sent before it went is still delivered, then the end.
    handleInbox(-1);
    // A handler run just above may have called shutdown(), which releases hub_; the end is then
    // not reported a second time.
    if (!hub_) return;
    // varnod has gone (or cut this client off): as a driver that ended.
    closeHub();
    const QString text = QStringLiteral("<<EVENT>>") + tr("Driver exit: ") + tr("varnod closed the connection");
    emit monitor(text);
    // Requests are failed before the signals go out, so requesters have their final answer by the
    // time listeners of processEnded act.
    pending_.failAll(tr("The driver stopped"));
    DriverFailure f;
    f.kind = DriverFailure::Kind::ProcessExit;
    f.raw = text;
    emit failure(f);
    emit processEnded();
}

void Driver::closeHub() {
    // The notifier watches the hub's descriptor, so it goes before the hub does.
    delete hubReady_;
    hubReady_ = nullptr;
    hub_.reset();
}

// Connects the handlers before the process starts, so that no early signal is lost, then blocks
// for up to startMs. After a failed start process_ stays set, so shutdown() is needed before the
// next attempt.
bool Driver::start(const QString& program) {
    if (refusedAsAttached()) return false;
    startFailureReason_.clear();
    // The client keeps its own copy of the name: it is quoted in error texts
    // for as long as the process lives.
    program_ = program;
    process_ = new QProcess(this);
    qDebug() << "Process start" << program_;

    connect(process_, &QProcess::started, this, [this] {
        emit monitor(QStringLiteral("<<EVENT>>") + tr("Driver started"));
    });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError code) {
        // Keeps the system's reason at the moment it is reported; start() hands it on as the text
        // of its StartFailed failure.
        if (code == QProcess::FailedToStart && process_) startFailureReason_ = process_->errorString();
        const QString text = QStringLiteral("<<ERROR>>") + tr("Driver error: ") + program_ +
                             QStringLiteral(", [Error ") + QString::number(static_cast<int>(code)) +
                             QStringLiteral("]");
        emit monitor(text);
        DriverFailure f;
        f.kind = DriverFailure::Kind::ProcessError;
        f.raw = text;
        f.code = static_cast<int>(code);
        emit failure(f);
    });
    connect(process_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) {
                // Whatever the driver wrote before it ended is still delivered.
                while (process_ && process_->bytesAvailable() > 0) take(process_->readAllStandardOutput());
                // Handles everything without a time limit before the requests are failed below, so
                // that an answer written just before the exit still reaches its requester.
                handleInbox(-1);
                const QString text = QStringLiteral("<<EVENT>>") + tr("Driver exit: ") +
                                     QStringLiteral("[Exit code ") + QString::number(exitCode) +
                                     QStringLiteral("/") + QString::number(static_cast<int>(status)) +
                                     QStringLiteral("]");
                emit monitor(text);
                pending_.failAll(tr("The driver stopped"));
                DriverFailure f;
                f.kind = DriverFailure::Kind::ProcessExit;
                f.raw = text;
                f.code = exitCode;
                f.crashed = status == QProcess::CrashExit;
                emit failure(f);
                emit processEnded();
            });
    connect(process_, &QProcess::readyReadStandardOutput, this, &Driver::readOutput);
    connect(process_, &QProcess::readyReadStandardError, this, &Driver::readErrorOutput);

    const QString executable = findDriverProgram(program_);
    // Error output stays apart, since text mixed into standard output would end up inside the
    // framed messages.
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(executable, QStringList(), QIODevice::ReadWrite);
    if (process_->waitForStarted(bounds_.startMs)) return true;

    // Covers a start that ran out of time without a FailedToStart error, where the handler above
    // has stored no reason.
    if (startFailureReason_.isEmpty()) startFailureReason_ = process_->errorString();
    qDebug() << "Process didn't start";
    DriverFailure f;
    f.kind = DriverFailure::Kind::StartFailed;
    f.text = startFailureReason_;
    emit failure(f);
    return false;
}

// With no running driver, onReply is called before this returns, and the returned id is empty.
QString Driver::request(QJsonObject command, ReplyHandler onReply, ProgressHandler onProgress) {
    if (!running()) {
        Reply reply;
        reply.error = tr("The driver is not running");
        reply.driverGone = true;
        if (onReply) onReply(reply);
        return QString();
    }
    // Registered before the command is sent, because the answer may arrive while the write is
    // still waiting. onReply can therefore run before the caller has the id.
    const QString id = pending_.add(std::move(onReply), std::move(onProgress));
    command.insert(QStringLiteral("id"), id);
    send(command);
    return id;
}

void Driver::send(const QJsonObject& command) {
    if (!running()) {
        qDebug() << "Send while driver not running";
        return;
    }
    const QByteArray text = QJsonDocument(command).toJson(QJsonDocument::Compact);
    if (text.isEmpty()) return;
    // The log shows the command before it is written, so the line alone does not prove that the
    // driver received it.
    emit monitor(QStringLiteral("<<TX>>") + QString::fromUtf8(text));
    write(text + kCommandEnd);
}

// Blocks for up to writeMs. Failures go to the debug log and raise no signal.
void Driver::write(const QByteArray& framed) {
    if (hub_) {
        try {
            // The hub takes a point in time, not a duration: with the default bound, 30 seconds
            // from now.
            hub_->write(std::string(framed.constData(), static_cast<std::size_t>(framed.size())),
                        client::HubConnection::Clock::now() + std::chrono::milliseconds(bounds_.writeMs));
        } catch (const client::DriverError& e) {
            qDebug() << "Write error:" << e.what();
        }
        return;
    }
    const qint64 written = process_->write(framed);
    if (written != framed.size()) {
        qDebug() << "Write error:" << written;
    } else if (!process_->waitForBytesWritten(bounds_.writeMs)) {
        qDebug() << "waitForBytesWritten() timed out";
    }
}

void Driver::shutdown() {
    if (hub_) {
        // The connection's quit: varnod closes it and runs on.
        qDebug() << "Shared driver shutdown";
        // The quit is sent only while the connection is open; the clean-up below is done either
        // way.
        if (running()) {
            QJsonObject quit;
            quit.insert(QStringLiteral("cmd"), QStringLiteral("quit"));
            send(quit);
        }
        delete hubReady_;
        hubReady_ = nullptr;
        hub_->finish(std::chrono::milliseconds(bounds_.quitMs));
        hub_.reset();
        return;
    }
    if (!process_) return;
    qDebug() << "Process shutdown";
    if (process_->state() == QProcess::Running) {
        QJsonObject quit;
        quit.insert(QStringLiteral("cmd"), QStringLiteral("quit"));
        send(quit);
        // The state is asked again because the process may already have ended while send() waited.
        // During waitForFinished the finished handler runs with process_ still set, so last
        // messages and processEnded still come out of a shutdown.
        if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(bounds_.quitMs)) {
            qDebug() << "Process didn't finish, kill";
            killProcess();
        }
    } else {
        qDebug() << "Process immediate terminate";
        killProcess();
    }
    QProcess* process = process_;
    // Cleared before the object is deleted, so that hasProcess() is already false and the read
    // handlers, which test process_, have nothing to touch.
    process_ = nullptr;
    process->disconnect(this);
    delete process;
}

void Driver::killProcess() {
    process_->kill();
    process_->terminate();
    if (process_->state() != QProcess::NotRunning) process_->waitForFinished(bounds_.killMs);
}

// Takes in all waiting output first and then handles it for one slice only; the rest follows from
// the event loop.
void Driver::readOutput() {
    if (!process_) return;
    while (process_ && process_->bytesAvailable() > 0) take(process_->readAllStandardOutput());
    handleInbox(kSliceMs);
}

// Only queues, and calls no handler. A skipped message leaves an empty marker in the queue, so its
// report comes out in the right place among its neighbours.
void Driver::take(const QByteArray& bytes) {
    output_.feed(
        bytes.constData(), static_cast<std::size_t>(bytes.size()),
        [this](const std::string& message) {
            inbox_.push_back(Framed{QByteArray(message.data(), static_cast<int>(message.size())), false});
        },
        [this] { inbox_.push_back(Framed{QByteArray(), true}); });
}

void Driver::reportOversized() {
    // A driver fault: told like a message that cannot be read, and the
    // messages after it are handled as usual.
    const QString text = tr("a driver message longer than %1 bytes was skipped").arg(output_.cap());
    const QString line = QStringLiteral("<<ERROR>>: ") + text;
    emit monitor(line);
    DriverFailure f;
    f.kind = DriverFailure::Kind::ParseError;
    f.raw = line;
    f.text = text;
    emit failure(f);
}

// Works the queue off until it is empty or the budget is spent. Time is checked between messages,
// so with 5 ms a single slow handler can run over, but no further message is begun after it.
// Nested calls do happen: a handler that sends a command waits in write(), and new output can
// arrive there.
void Driver::handleInbox(int budgetMs) {
    // A nested call (from a handler's own event loop) leaves the messages
    // to the running one, so that they are handled in the driver's order.
    if (handling_) return;
    handling_ = true;
    QElapsedTimer slice;
    slice.start();
    while (!inbox_.empty()) {
        if (budgetMs >= 0 && slice.elapsed() >= budgetMs) {
            // The rest after the event loop has had its turn: an upload's
            // flood of messages never holds the window up for long.
            if (!sliceQueued_) {
                // One timer is enough however often new output arrives meanwhile; without the
                // flag, each read during a flood would queue another.
                sliceQueued_ = true;
                QTimer::singleShot(0, this, [this] {
                    // Cleared before the call, so that this slice can queue the next one if
                    // messages remain.
                    sliceQueued_ = false;
                    handleInbox(kSliceMs);
                });
            }
            break;
        }
        // Taken out of the queue before it is handled, because a handler may cause new messages to
        // be appended to inbox_ while it runs.
        const Framed framed = std::move(inbox_.front());
        inbox_.pop_front();
        if (framed.oversized) reportOversized();
        else handleMessage(framed.bytes);
    }
    handling_ = false;
}

void Driver::readErrorOutput() {
    if (!process_) return;
    receiveErrorOutput(process_->readAllStandardError());
}

// Handles all complete messages before returning, unlike readOutput, which stops after a slice.
void Driver::receiveOutput(const QByteArray& bytes) {
    take(bytes);
    handleInbox(-1);
}

// Error output is only logged, line by line; it never becomes a signal or an answer.
void Driver::receiveErrorOutput(const QByteArray& bytes) {
    errorOutput_.feed(bytes, [](const QByteArray& line) {
        qDebug() << "Driver STDERR" << QString::fromLocal8Bit(line);
    });
}

// Sorts one message by its kind. Where there is a log line, it is emitted before the signal or
// reply that follows from it, so the log shows the cause first.
void Driver::handleMessage(const QByteArray& message) {
    const DriverMessage m = interpretMessage(message, eventIdentifier());
    using Kind = DriverMessage::Kind;
    switch (m.kind) {
    case Kind::Ignored:
        return;
    case Kind::ParseError: {
        qDebug() << "Can not parse: <" + m.rawText + ">";
        emit monitor(m.logLine);
        DriverFailure f;
        f.kind = DriverFailure::Kind::ParseError;
        f.raw = m.logLine + QStringLiteral("\n") + m.rawText.trimmed();
        f.text = m.parseFailure;
        emit failure(f);
        return;
    }
    case Kind::Progress:
        // Progress goes straight to its request and leaves no line in the log.
        pending_.progress(m.id, m.progress);
        return;
    case Kind::Monitor:
        emit monitor(m.logLine, m.channel);
        return;
    case Kind::Exception: {
        emit monitor(m.logLine, m.channel);
        DriverFailure f;
        f.kind = DriverFailure::Kind::Exception;
        f.raw = m.logLine;
        f.text = m.exceptionText;
        f.reason = m.reason;
        f.id = m.id;
        f.channel = m.channel;
        // Comes before the requester gets its chance, so a TCU that gives no answer is reported
        // even when a request takes the exception for itself.
        if (m.channel >= 0 && meansNoAnswer(f.text)) emit tcuAnswered(m.channel, false);
        // The command's requester reports its own exception.
        if (!m.id.isEmpty() && pending_.exception(m.id, f.text, f.reason)) return;
        // Reached only when the exception has no id or no pending request claims it, so one
        // exception is not reported twice.
        emit failure(f);
        return;
    }
    case Kind::Info:
        emit monitor(m.logLine, m.channel);
        // The log shows every information message; only an accepted one is passed on as a signal.
        if (m.infoAccepted) emit info(m.object);
        return;
    case Kind::Response:
        emit monitor(m.logLine, m.channel);
        // Messages without a channel carry -1 and say nothing about a TCU. Listeners hear that the
        // TCU answered before the reply handler runs.
        if (m.channel >= 0) emit tcuAnswered(m.channel, true);
        pending_.response(m.object);
        return;
    }
}

}  // namespace gui
