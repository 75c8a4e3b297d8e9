// The operator's window: attaches the driver, shows the installation's
// identifiers and gauges, and works off its message queue on a timer.
#pragma once

#include <QJsonObject>
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

#include "client/DriverClient.h"
#include "gui/widgets/BrSensor.h"
#include "gui/driver/Driver.h"
#include "gui/driver/DriverFailure.h"
#include "gui/widgets/IPControl.h"
#include "gui/Incident.h"
#include "gui/MessageQueue.h"
#include "gui/monitor/Monitor.h"
#include "gui/widgets/RxSensor.h"
#include "gui/TcuList.h"

namespace gui {

struct MainWindowForm;
class PadTab;
class Settings;
class UnitsTab;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Keeps the record (not owned) and restores geometry and state from it;
    // a geometry off the screens there are now is brought back on.
    void setSettings(Settings* settings);
    void attachDriver();
    void detachDriver();

    // Non-zero once the window closed because of a failure (no driver, an
    // attach that failed, a fatal error): the program's exit code.
    int exitCode() const { return exitCode_; }
    bool isDetached() const { return detached_; }
    // Bounds for the driver clients this window creates.
    void setDriverBounds(const Driver::Bounds& bounds) { driverBounds_ = bounds; }
    // Whose driver attachDriver uses: its own (the default), varnod's when
    // one runs, or varnod's at hubPath.
    void setDriverUse(client::DriverOptions::Use use, const QString& hubPath = QString()) {
        driverUse_ = use;
        hubPath_ = hubPath;
    }

    MainWindowForm* form() const { return ui_.get(); }
    MessageQueue& queue() { return queue_; }
    Monitor& monitor() { return monitor_; }
    IPControl& id1() { return id1_; }
    IPControl& id2() { return id2_; }
    RxSensor& rxSensor() { return rxSensor_; }
    BrSensor& brSensor() { return brSensor_; }
    Driver* driver() const { return driver_; }
    gui::UnitsTab* unitsTab() const { return unitsTab_; }
    const gui::TcuList& tcus() const { return tcus_; }
    // The channel the identifiers and instruments follow; -1: none.
    int selectedChannel() const { return selected_; }
    void selectChannel(int channel);
    // Adds a tab of its own class after the built-in ones; the window keeps
    // it informed about the driver and the TCUs.
    void addTab(gui::PadTab* tab);
    QTimer& infoTimer() { return infoTimer_; }
    QTimer& secondTimer() { return secondTimer_; }
    // TCU failures waiting a moment for news of their TCU's loss.
    bool holdsIncidents() const { return !held_.empty(); }

    // Works off the message queue: the infoTimer's timeout.
    void workOffQueue();
    // Counts the instruments' seconds since their last frame: the
    // secondTimer's timeout.
    void tickInstruments();
    // F5: the tab in front reads its values from the TCU again.
    void readCurrentTab();
    // Ctrl+F: the monitor tab in front, its search field to type in.
    void searchLog();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The driver's information events and failures.
    void handleInfo(const QJsonObject& obj);
    // Moves the window onto the primary screen when its title bar is on none.
    void keepOnScreen();
    void handleFailure(const gui::DriverFailure& failure);
    void handleFrame(const QByteArray& text, bool* stop);
    void onDriverEnded();
    // The one way the window lets go of its driver client: quits the
    // process (bounded, then killed), detaches it from the window and the
    // log, deletes it and tells the tabs. Nothing when there is none.
    void releaseDriver();
    void failAndClose(const QString& text);
    void post(const gui::Incident& incident);
    // Opens the incident's box, or keeps it for when the open box closes:
    // boxes follow one another, never stack, and a repeat is shown once.
    void present(const gui::Incident& incident);
    void openBox(const gui::Incident& incident);
    // The held failures of TCUs, unless their TCU has been lost meanwhile.
    void presentHeld();
    // The list, the status bar, the notice and the identifiers after a
    // change of the TCUs or the selection.
    void refreshTcus();
    void showSelection(bool selectionChanged);
    void handleConnect(const QJsonObject& data);
    // Selects the TCU followed on whatever channel it has now; without it,
    // keeps a listed selection or takes the lowest channel.
    void followTcu();
    void handleDisconnect(const QJsonObject& data);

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
    client::DriverOptions::Use driverUse_ = client::DriverOptions::Use::Own;
    QString hubPath_;
    gui::TcuList tcus_;
    int selected_ = 0;
    // The TCU the selection follows across drivers and renumberings.
    TcuRef followed_;
    // The process error that a crash reports before its exit: told with it.
    QString crashLine_;
    std::vector<gui::PadTab*> tabs_;
    gui::UnitsTab* unitsTab_ = nullptr;
    bool boxOpen_ = false;
    QString boxText_;  // the text of the box open now
    std::deque<gui::Incident> waiting_;
    // How long a TCU's failure waits for news of its loss.
    static constexpr int kLossGraceMs = 300;
    QTimer holdTimer_;
    std::deque<gui::Incident> held_;
};

}  // namespace gui
