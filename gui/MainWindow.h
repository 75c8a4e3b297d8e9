// The operator's window: attaches the driver, shows the installation's
// identifiers and gauges, and works off its message queue on a timer.
#pragma once

#include <QJsonObject>
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <memory>

#include "gui/BrSensor.h"
#include "gui/Driver.h"
#include "gui/IPControl.h"
#include "gui/MessageQueue.h"
#include "gui/Monitor.h"
#include "gui/RxSensor.h"

struct MainWindowForm;
class Settings;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Keeps the record (not owned) and restores geometry and state from it.
    void setSettings(Settings* settings);
    void attachDriver();
    void detachDriver();

    // Non-zero once the window closed because of a failure (no driver, an
    // attach that failed, a fatal error): the program's exit code.
    int exitCode() const { return exitCode_; }
    bool isDetached() const { return detached_; }
    // Bounds for the driver clients this window creates.
    void setDriverBounds(const Driver::Bounds& bounds) { driverBounds_ = bounds; }

    MainWindowForm* form() const { return ui_.get(); }
    MessageQueue& queue() { return queue_; }
    Monitor& monitor() { return monitor_; }
    IPControl& id1() { return id1_; }
    IPControl& id2() { return id2_; }
    RxSensor& rxSensor() { return rxSensor_; }
    BrSensor& brSensor() { return brSensor_; }
    Driver* driver() const { return driver_; }
    QTimer& infoTimer() { return infoTimer_; }
    QTimer& secondTimer() { return secondTimer_; }

public slots:
    void on_exitButton_clicked();
    void on_infoTimer();
    void on_secondTimer();
    void on_info(const QJsonObject& obj);
    void on_error(const QString& msg, const QString& id);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void handleFrame(const QByteArray& text, bool* stop);
    void onDriverEnded();
    void failAndClose(const QString& text);

    std::unique_ptr<MainWindowForm> ui_;
    QTimer infoTimer_;
    QTimer secondTimer_;
    MessageQueue queue_;
    IPControl id1_;
    IPControl id2_;
    Monitor monitor_;
    RxSensor rxSensor_;
    BrSensor brSensor_;
    Settings* settings_ = nullptr;
    Driver* driver_ = nullptr;
    bool detached_ = true;
    int exitCode_ = 0;
    Driver::Bounds driverBounds_;
};
