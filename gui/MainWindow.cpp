#include "gui/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <stdexcept>

#include "gui/JsonValues.h"
#include "gui/MainWindowForm.h"
#include "gui/Settings.h"

namespace {

// A failure while handling an event or attaching: its text reaches the
// operator. An empty text stands for a failure that carries none.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Qt's reason for a failed start reads "execvp: No such file or directory";
// the operator is shown the system's part.
QString systemReason(const QString& reason) {
    const int colon = reason.indexOf(QStringLiteral(": "));
    if (colon > 0 && !reason.left(colon).contains(QLatin1Char(' '))) return reason.mid(colon + 2);
    return reason;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<MainWindowForm>()),
      infoTimer_(this),
      secondTimer_(this),
      queue_(&infoTimer_),
      monitor_(this, &queue_) {
    ui_->setupUi(this);
    setWindowTitle(windowTitle() + QStringLiteral(" ") + QStringLiteral("1.0.2"));

    infoTimer_.setSingleShot(true);
    connect(&infoTimer_, &QTimer::timeout, this, &MainWindow::on_infoTimer);
    secondTimer_.setSingleShot(false);
    secondTimer_.setInterval(1000);
    connect(&secondTimer_, &QTimer::timeout, this, &MainWindow::on_secondTimer);

    id1_.attach(ui_->id1_1, ui_->id1_2, ui_->id1_3);
    id1_.setEnabled(false);
    id2_.attach(ui_->id2_1, ui_->id2_2, ui_->id2_3);
    id2_.setEnabled(false);

    rxSensor_.init(ui_->tcuBrightnessGauge, ui_->tcuRSSIGauge, ui_->tcuSecondsField);
    brSensor_.init(ui_->sensor1ReadingGauge, ui_->sensor1RSSIGauge, ui_->sensor1SecondsField);
    rxSensor_.setActive(false, true);
    brSensor_.setActive(false, true);

    monitor_.setView(ui_->textBrowser);

    connect(&id2_, &IPControl::valueChanged, this, [this](int) {
        monitor_.setFilter(id1_.value(), id2_.value());
        rxSensor_.setActive(false, true);
        brSensor_.setActive(false, true);
    });
}

MainWindow::~MainWindow() {
    if (driver_) {
        Driver* driver = driver_;
        driver_ = nullptr;
        detached_ = true;
        driver->disconnect();
        delete driver;
    }
}

void MainWindow::setSettings(Settings* settings) {
    settings_ = settings;
    if (!settings_) return;
    if (!settings_->winGeometry.isEmpty())
        restoreGeometry(QByteArray::fromBase64(settings_->winGeometry.toLatin1()));
    if (!settings_->winState.isEmpty()) restoreState(QByteArray::fromBase64(settings_->winState.toLatin1()), 0);
}

void MainWindow::attachDriver() {
    detachDriver();
    if (!settings_ || settings_->driver.isEmpty()) {
        QMessageBox::critical(this, tr("Error"), tr("No driver configured"));
        setCursor(Qt::ArrowCursor);
        exitCode_ = 1;
        close();
        return;
    }
    detached_ = false;
    const QString name = settings_->driver;
    try {
        driver_ = new Driver(driverBounds_);
        monitor_.attach(driver_);
        monitor_.setFilter(0, 0);
        connect(driver_, &Driver::info, this, &MainWindow::on_info);
        connect(driver_, &Driver::error, this, &MainWindow::on_error);
        connect(driver_, &Driver::processEnded, this, &MainWindow::onDriverEnded);
        if (!driver_->start(name)) throw Failure(tr("Unable to attach driver").toStdString());
        setCursor(Qt::WaitCursor);
        secondTimer_.start();
    } catch (const std::exception& e) {
        const QString what = QString::fromStdString(e.what());
        failAndClose(name + QStringLiteral(": ") +
                     (what.isEmpty() ? tr("Unable to etablish connection with TCU") : what));
    } catch (...) {
        failAndClose(name + QStringLiteral(": ") + tr("Unable to etablish connection with TCU"));
    }
}

void MainWindow::failAndClose(const QString& text) {
    QString shown = text;
    if (driver_) {
        const QString reason = driver_->startFailureReason();
        if (!reason.isEmpty()) shown += QStringLiteral("\n") + systemReason(reason);
    }
    // Detached before the box: the client's own errors about the failed
    // start are dropped rather than stacked over it; its second line
    // carries the system's reason instead.
    detached_ = true;
    infoTimer_.stop();
    QMessageBox::critical(this, tr("Error"), shown);
    if (driver_) {
        Driver* driver = driver_;
        driver_ = nullptr;
        driver->disconnect(this);
        delete driver;
    }
    setCursor(Qt::ArrowCursor);
    exitCode_ = 1;
    close();
}

void MainWindow::detachDriver() {
    setCursor(Qt::ArrowCursor);
    detached_ = true;
    infoTimer_.stop();
    if (driver_) {
        Driver* driver = driver_;
        driver->shutdown();
        disconnect(driver, nullptr, this, nullptr);
        monitor_.detach(driver);
        monitor_.setFilter(0, 0);
        driver_ = nullptr;
        delete driver;
    }
    secondTimer_.stop();
    id1_.setEnabled(false);
    id1_.setValue(0);
    id2_.setEnabled(false);
    id2_.setValue(0);
    rxSensor_.setActive(false, true);
    brSensor_.setActive(false, true);
}

void MainWindow::onDriverEnded() {
    // Reported after the client's own errors about the end.
    if (!detached_) queue_.post(Message::ConnectionLost, tr("No answer from driver").toUtf8());
}

void MainWindow::on_info(const QJsonObject& obj) {
    if (!obj.contains(QStringLiteral("event"))) {
        queue_.post(Message::Warning, tr("Received info event without event type").toUtf8());
        infoTimer_.start(100);
        return;
    }
    const QString type = obj.value(QStringLiteral("event")).toString();
    const QJsonValue data = obj.value(QStringLiteral("data"));
    try {
        if (type == QLatin1String("greeter")) {
        } else if (type == QLatin1String("connect_indication")) {
            const QJsonObject indication = data.toObject();
            if (!indication.contains(QStringLiteral("ch")))
                throw Failure(tr("Missing channel in info indication").toStdString());
            const int ch = gui::jsonInt(indication.value(QStringLiteral("ch")));
            if (ch != 0) throw Failure(tr("Invalid channel number %1").arg(ch).toStdString());
            const QJsonArray ip = indication.value(QStringLiteral("ip")).toArray();
            if (ip.size() != 2) throw Failure(tr("Malformed IP address in info indication").toStdString());
            id1_.setEnabled(false);
            id1_.setValue(gui::jsonInt(ip.at(0)));
            id2_.setEnabled(true);
            id2_.setValue(gui::jsonInt(ip.at(1)));
            monitor_.setFilter(id1_.value(), id2_.value());
        } else if (type == QLatin1String("channels")) {
            const QJsonArray channels = data.toArray();
            if (channels.isEmpty())
                queue_.post(Message::FatalError, tr("No receiver connected").toUtf8());
            else if (channels.size() > 1)
                queue_.post(Message::FatalError, tr("More than one receiver connected").toUtf8());
        } else if (type == QLatin1String("init_done")) {
            setCursor(Qt::ArrowCursor);
        } else {
            queue_.post(Message::Warning, tr("Received event with unknown type \"%1\"").arg(type).toUtf8());
            infoTimer_.start(100);
        }
    } catch (const std::exception& e) {
        setCursor(Qt::ArrowCursor);
        const QByteArray text = *e.what() ? QByteArray(e.what()) : QByteArray("...");
        queue_.post(Message::Error, text);
        infoTimer_.start(100);
    }
}

void MainWindow::on_error(const QString& msg, const QString& /*id*/) { queue_.post(Message::Error, msg.toUtf8()); }

void MainWindow::on_infoTimer() {
    // An empty queue means another run took the messages; nothing is lost.
    while (!queue_.empty()) {
        const Message message = queue_.take();
        if (detached_) continue;
        const QString text = QString::fromUtf8(message.text);
        switch (message.kind) {
        case Message::Warning:
            QMessageBox::warning(this, tr("Warning"), text, QMessageBox::Ok);
            break;
        case Message::Error:
            QMessageBox::critical(this, tr("Error"), text, QMessageBox::Ok);
            break;
        case Message::FatalError:
            QMessageBox::critical(this, tr("Fatal error"), text, QMessageBox::Ok);
            exitCode_ = 1;
            close();
            break;
        case Message::ConnectionLost:
            detachDriver();
            QMessageBox::critical(this, tr("Connection lost"), text);
            if (QMessageBox::question(this, tr("Enquiry"), tr("Try again?"), QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::NoButton) == QMessageBox::Yes)
                attachDriver();
            break;
        case Message::MonitorFrame: {
            bool stop = false;
            handleFrame(message.text, &stop);
            if (stop) return;
            break;
        }
        }
    }
}

void MainWindow::handleFrame(const QByteArray& text, bool* stop) {
    const QJsonObject frame = QJsonDocument::fromJson(text).object();
    const QString direction = frame.value(QStringLiteral("direction")).toString();
    const int value = gui::jsonInt(frame.value(QStringLiteral("value")), -1);
    if (direction == QLatin1String("TX")) {
        // -1: the frame's value was unreadable; the reading stays as it was.
        if (value != -1) rxSensor_.setReading(value);
        rxSensor_.setRssi(256);
    } else if (direction == QLatin1String("RX")) {
        const QJsonArray ip = frame.value(QStringLiteral("ip")).toArray();
        if (ip.size() != 4) {
            qDebug() << "Invalid IP address";
            *stop = true;
            return;
        }
        Sensor& row = gui::jsonInt(ip.at(1)) < 100 ? static_cast<Sensor&>(rxSensor_) : brSensor_;
        if (value != -1) row.setReading(value);
        row.setRssi(gui::jsonInt(frame.value(QStringLiteral("rssi")), -1));
    }
}

void MainWindow::on_secondTimer() {
    if (detached_) return;
    rxSensor_.tick();
    brSensor_.tick();
}

void MainWindow::on_exitButton_clicked() { close(); }

void MainWindow::closeEvent(QCloseEvent* event) {
    detachDriver();
    if (settings_) {
        settings_->winGeometry = QString::fromLatin1(saveGeometry().toBase64());
        settings_->winState = QString::fromLatin1(saveState(0).toBase64());
        settings_->save();
    }
    QMainWindow::closeEvent(event);
}
