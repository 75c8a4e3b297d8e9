#include "gui/MainWindow.h"

#include "client/HubConnection.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <stdexcept>

#include "gui/widgets/BcdWidget.h"
#include "gui/driver/JsonValues.h"
#include "gui/monitor/LogView.h"
#include "gui/MainWindowForm.h"
#include "gui/widgets/FocusFrame.h"
#include "gui/PadTab.h"
#include "gui/startup/Settings.h"
#include "gui/TcuTable.h"
#include "gui/commissioning/BrightnessTab.h"
#include "gui/commissioning/ProgramTab.h"
#include "gui/commissioning/SceneryTab.h"
#include "gui/commissioning/TcuTab.h"
#include "gui/units/UnitsTab.h"

namespace gui {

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

// A saved geometry is kept when this much of the title bar is on a screen.
constexpr int kTitleStrip = 24;
constexpr int kVisibleTitle = 120;
// How long a note in the status bar (the log saved) stays.
constexpr int kStatusMessageMs = 15000;
// How long after the window's own warning about an info message its queue
// is worked off (a plain post arms the timer sooner).
constexpr int kQueueDelayMs = 100;
// The instruments count the seconds since their last frame at this pace.
constexpr int kSecondTickMs = 1000;
// A TCU's own frame (TX) carries no signal strength: it is shown at full
// strength, above every raw value, so the gauge shows its top.
constexpr int kOwnFrameRssi = 256;
// A radio frame's address: four numbers.
constexpr int kFrameAddressParts = 4;

Incident plainIncident(Incident::Severity severity, const QString& text) {
    Incident incident;
    incident.severity = severity;
    incident.text = text;
    return incident;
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
    new FocusFrame(this);

    infoTimer_.setSingleShot(true);
    connect(&infoTimer_, &QTimer::timeout, this, &MainWindow::workOffQueue);
    secondTimer_.setSingleShot(false);
    secondTimer_.setInterval(kSecondTickMs);
    connect(&secondTimer_, &QTimer::timeout, this, &MainWindow::tickInstruments);
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(kLossGraceMs);
    connect(&holdTimer_, &QTimer::timeout, this, &MainWindow::presentHeld);

    id1_.attach(ui_->id1_1, ui_->id1_2, ui_->id1_3);
    id1_.setEnabled(false);
    id2_.attach(ui_->id2_1, ui_->id2_2, ui_->id2_3);
    id2_.setEnabled(false);

    rxSensor_.init(ui_->tcuBrightnessGauge, ui_->tcuRSSIGauge, ui_->tcuSecondsField);
    brSensor_.init(ui_->sensor1ReadingGauge, ui_->sensor1RSSIGauge, ui_->sensor1SecondsField);
    rxSensor_.setActive(false, true);
    brSensor_.setActive(false, true);

    monitor_.setView(ui_->logView);

    connect(&id2_, &IPControl::valueChanged, this, [this](int) {
        monitor_.setFilter(id1_.value(), id2_.value());
        rxSensor_.setActive(false, true);
        brSensor_.setActive(false, true);
    });
    connect(ui_->tcuTable, &TcuTable::channelChosen, this, &MainWindow::selectChannel);
    connect(ui_->exitButton, &QPushButton::clicked, this, &MainWindow::close);
    connect(ui_->logView, &LogView::saved, this, [this](const QString& path, int lines) {
        statusBar()->showMessage(tr("Log saved to %1 (%n lines)", nullptr, lines).arg(QDir::toNativeSeparators(path)),
                                 kStatusMessageMs);
    });
    // Window-wide keys: whichever tab is in front.
    auto* readKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(readKey, &QShortcut::activated, this, &MainWindow::readCurrentTab);
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, &MainWindow::searchLog);
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, ui_->logView, &LogView::save);
    refreshTcus();
    // The commissioning tabs, for the TCU selected in the list.
    addTab(new TcuTab);
    addTab(new BrightnessTab);
    addTab(new ProgramTab);
    addTab(new SceneryTab);
    // Every radio unit the selected TCU hears, fed with every frame the
    // monitor decodes; a sensor chosen there is followed as the operator
    // would follow it, by the second identifier.
    unitsTab_ = new UnitsTab;
    addTab(unitsTab_);
    connect(&monitor_, &Monitor::frameHeard, unitsTab_, &UnitsTab::hear);
    connect(unitsTab_, &UnitsTab::sensorChosen, this, [this](int second) { id2_.enter(second); });
    connect(unitsTab_, &UnitsTab::monitorNote, this,
            [this](const QString& text, int channel) { monitor_.addLine(text, channel); });
}

MainWindow::~MainWindow() {
    detached_ = true;
    releaseDriver();
}

void MainWindow::setSettings(Settings* settings) {
    settings_ = settings;
    if (!settings_) return;
    ui_->logView->setLimit(settings_->logLines);
    unitsTab_->setQuietAfter(std::chrono::seconds(settings_->unitsQuietSeconds));
    if (!settings_->winGeometry.isEmpty())
        restoreGeometry(QByteArray::fromBase64(settings_->winGeometry.toLatin1()));
    if (!settings_->winState.isEmpty()) restoreState(QByteArray::fromBase64(settings_->winState.toLatin1()), 0);
    keepOnScreen();
}

void MainWindow::keepOnScreen() {
    const QRect frame = frameGeometry();
    // The title bar must be reachable, its start (the window's menu) too:
    // the top left corner and a strip of the title on some screen.
    const QRect titleBar(frame.left(), frame.top(), frame.width(), kTitleStrip);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect available = screen->availableGeometry();
        const QRect seen = available.intersected(titleBar);
        if (available.contains(frame.topLeft()) && seen.width() >= std::min(kVisibleTitle, frame.width()) &&
            seen.height() >= kTitleStrip / 2)
            return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Saved on a screen that is gone, or pushed off: back on the primary
    // screen, as large as fits there.
    const QRect available = screen->availableGeometry();
    const QSize margins = frame.size() - size();
    const QSize fits = (available.size() - margins).expandedTo(minimumSizeHint());
    if (isMaximized() || isFullScreen()) showNormal();
    resize(size().boundedTo(fits));
    const QSize outer = size() + margins;
    move(available.left() + std::max(0, (available.width() - outer.width()) / 2),
         available.top() + std::max(0, (available.height() - outer.height()) / 2));
}

void MainWindow::addTab(PadTab* tab) {
    tabs_.push_back(tab);
    ui_->tabWidget->addTab(tab, tab->title());
    connect(tab, &PadTab::incident, this, [this](const Incident& incident) { post(incident); });
    connect(tab, &PadTab::titleChanged, this, [this, tab] {
        ui_->tabWidget->setTabText(ui_->tabWidget->indexOf(tab), tab->title());
    });
    tab->driverChanged(driver_);
    tab->tcusChanged(tcus_);
    tab->tcuSelected(tcus_.find(selected_));
}

void MainWindow::attachDriver() {
    detachDriver();
    // varnod's driver when one runs (or the one named): no start of its own,
    // and the TCUs stay shared with the other programs.
    using Use = client::DriverOptions::Use;
    std::unique_ptr<client::HubConnection> hub;
    try {
        if (driverUse_ != Use::Own)
            hub = client::connectToHub(driverUse_ == Use::Hub ? std::optional<std::string>(hubPath_.toStdString())
                                                             : std::nullopt);
    } catch (const std::exception& e) {
        failAndClose(hubPath_ + QStringLiteral(": ") + QString::fromStdString(e.what()));
        return;
    }
    if (!hub && (!settings_ || settings_->driver.isEmpty())) {
        QMessageBox::critical(this, tr("Error"), tr("No driver configured"));
        setCursor(Qt::ArrowCursor);
        exitCode_ = 1;
        close();
        return;
    }
    detached_ = false;
    tcus_.reset();
    selected_ = 0;
    crashLine_.clear();
    refreshTcus();
    const QString name = settings_ ? settings_->driver : QString();
    try {
        driver_ = new Driver(driverBounds_);
        monitor_.attach(driver_);
        monitor_.setFilter(0, 0);
        connect(driver_, &Driver::info, this, &MainWindow::handleInfo);
        connect(driver_, &Driver::failure, this, &MainWindow::handleFailure);
        connect(driver_, &Driver::processEnded, this, &MainWindow::onDriverEnded);
        connect(driver_, &Driver::tcuAnswered, this, [this](int channel, bool answered) {
            if (tcus_.setAnswering(channel, answered)) refreshTcus();
        });
        if (hub ? !driver_->attach(std::move(hub)) : !driver_->start(name))
            throw Failure(tr("Unable to attach driver").toStdString());
        ui_->driverKindLabel->setText(driver_->shared() ? tr("shared driver (varnod)") : tr("own driver"));
        setCursor(Qt::WaitCursor);
        secondTimer_.start();
        for (PadTab* tab : tabs_) tab->driverChanged(driver_);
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
    releaseDriver();
    setCursor(Qt::ArrowCursor);
    exitCode_ = 1;
    close();
}

void MainWindow::detachDriver() {
    setCursor(Qt::ArrowCursor);
    detached_ = true;
    infoTimer_.stop();
    holdTimer_.stop();
    held_.clear();
    if (driver_) {
        releaseDriver();
        monitor_.setFilter(0, 0);
    }
    secondTimer_.stop();
    id1_.setEnabled(false);
    id1_.setValue(0);
    id2_.setEnabled(false);
    id2_.setValue(0);
    rxSensor_.setActive(false, true);
    brSensor_.setActive(false, true);
    tcus_.stopped();
    refreshTcus();
}

void MainWindow::releaseDriver() {
    if (!driver_) return;
    Driver* driver = driver_;
    // Quit while the window still listens: the log shows the quit command
    // and the driver's exit, and the driver's last answers reach their tabs.
    driver->shutdown();
    disconnect(driver, nullptr, this, nullptr);
    monitor_.detach(driver);
    driver_ = nullptr;
    delete driver;
    for (PadTab* tab : tabs_) tab->driverChanged(nullptr);
}

void MainWindow::onDriverEnded() {
    tcus_.stopped();
    refreshTcus();
}

void MainWindow::post(const Incident& incident) {
    Message::Kind kind = Message::Error;
    if (incident.severity == Incident::Severity::Warning) kind = Message::Warning;
    if (incident.severity == Incident::Severity::ConnectionLost) kind = Message::ConnectionLost;
    queue_.post(kind, incident.toJson());
}

void MainWindow::handleFailure(const DriverFailure& failure) {
    if (failure.kind == DriverFailure::Kind::ProcessError && failure.code == QProcess::Crashed) crashLine_ = failure.raw;
    auto incident = describe(failure, [this](int channel) {
        const TcuEntry* entry = tcus_.find(channel);
        return entry ? entry->port : QString();
    });
    if (!incident) return;
    if (failure.kind == DriverFailure::Kind::ProcessExit && !crashLine_.isEmpty())
        incident->details = crashLine_ + QStringLiteral("\n") + incident->details;
    post(*incident);
}

void MainWindow::handleInfo(const QJsonObject& obj) {
    if (!obj.contains(QStringLiteral("event"))) {
        post(plainIncident(Incident::Severity::Warning, tr("Received info event without event type")));
        infoTimer_.start(kQueueDelayMs);
        return;
    }
    const QString type = obj.value(QStringLiteral("event")).toString();
    const QJsonValue data = obj.value(QStringLiteral("data"));
    try {
        // The units tables learn which TCU each channel is first.
        unitsTab_->driverEvent(obj);
        if (type == QLatin1String("greeter")) {
            tcus_.greeter();
            refreshTcus();
        } else if (type == QLatin1String("connect_indication")) {
            handleConnect(data.toObject());
        } else if (type == QLatin1String("disconnect_indication")) {
            handleDisconnect(data.toObject());
        } else if (type == QLatin1String("channels")) {
            tcus_.channels(data.toArray());
            const int before = selected_;
            followTcu();
            showSelection(selected_ != before);
        } else if (type == QLatin1String("init_done")) {
            setCursor(Qt::ArrowCursor);
            tcus_.initDone();
            showSelection(false);
        } else {
            post(plainIncident(Incident::Severity::Warning,
                               tr("Received event with unknown type \"%1\"").arg(type)));
            infoTimer_.start(kQueueDelayMs);
        }
    } catch (const std::exception& e) {
        setCursor(Qt::ArrowCursor);
        post(plainIncident(Incident::Severity::Error, *e.what() ? QString::fromUtf8(e.what()) : "..."));
        infoTimer_.start(kQueueDelayMs);
    }
}

void MainWindow::handleConnect(const QJsonObject& indication) {
    if (!indication.contains(QStringLiteral("ch")))
        throw Failure(tr("Missing channel in info indication").toStdString());
    const int ch = jsonInt(indication.value(QStringLiteral("ch")));
    if (ch < 0 || !tcus_.find(ch)) throw Failure(tr("Invalid channel number %1").arg(ch).toStdString());
    const QJsonArray ip = indication.value(QStringLiteral("ip")).toArray();
    if (ip.size() != 2) throw Failure(tr("Malformed IP address in info indication").toStdString());
    tcus_.connected(ch, jsonInt(ip.at(0)), jsonInt(ip.at(1)), indication.value(QStringLiteral("rm")).toBool(),
                    indication.value(QStringLiteral("port")).toString(),
                    radioAddressText(indication.value(QStringLiteral("mac"))));
    // The TCU followed may be this one, known now by its radio address.
    const int before = selected_;
    followTcu();
    showSelection(ch == selected_ || selected_ != before);
}

void MainWindow::handleDisconnect(const QJsonObject& data) {
    if (!data.contains(QStringLiteral("ch"))) throw Failure(tr("Missing channel in info indication").toStdString());
    const int ch = jsonInt(data.value(QStringLiteral("ch")));
    if (!tcus_.lost(ch, data.value(QStringLiteral("port")).toString(), data.value(QStringLiteral("reason")).toString()))
        throw Failure(tr("Invalid channel number %1").arg(ch).toStdString());
    showSelection(false);
}

void MainWindow::selectChannel(int channel) {
    const TcuEntry* entry = tcus_.find(channel);
    if (!entry) return;
    // The operator's choice is the TCU followed from now on.
    followed_ = TcuRef::of(*entry);
    if (channel == selected_) return;
    selected_ = channel;
    showSelection(true);
}

void MainWindow::followTcu() {
    if (const TcuEntry* same = tcus_.find(followed_)) {
        // Numbers change with a new driver or a replug; the TCU does not.
        selected_ = same->channel;
        followed_ = TcuRef::of(*same);
        return;
    }
    const TcuEntry* current = tcus_.find(selected_);
    if (!current) {
        if (tcus_.empty()) return;
        // Channel 0 first, as long as it is there; otherwise the lowest. A
        // TCU followed before stays the one looked for, should it come.
        current = &tcus_.entries().front();
        selected_ = current->channel;
    }
    if (!followed_.identifies()) followed_ = TcuRef::of(*current);
}

void MainWindow::showSelection(bool selectionChanged) {
    const TcuEntry* entry = tcus_.find(selected_);
    monitor_.setChannel(entry ? selected_ : -1);
    if (selectionChanged) {
        rxSensor_.setActive(false, true);
        brSensor_.setActive(false, true);
    }
    if (entry && entry->hasAddress) {
        id1_.setEnabled(false);
        id1_.setValue(entry->address1);
        // The operator may have chosen another sensor; only a new TCU resets it.
        if (selectionChanged) id2_.setValue(entry->address2);
        id2_.setEnabled(entry->state == TcuState::Connected);
        monitor_.setFilter(id1_.value(), id2_.value());
    } else {
        id1_.setEnabled(false);
        id1_.setValue(0);
        id2_.setEnabled(false);
        id2_.setValue(0);
        monitor_.setFilter(0, 0);
    }
    if (entry && entry->state != TcuState::Connected) {
        // A TCU that does not talk greys its instruments until it is back.
        rxSensor_.setActive(false, true);
        brSensor_.setActive(false, true);
    }
    refreshTcus();
    for (PadTab* tab : tabs_) tab->tcuSelected(entry);
}

void MainWindow::refreshTcus() {
    ui_->tcuTable->showList(tcus_, selected_);
    // After the driver has stopped the list is history, not news.
    ui_->tcuTable->setEnabled(tcus_.driverState() != DriverState::Stopped);
    const TcuEntry* entry = tcus_.find(selected_);

    ui_->driverStateLabel->setText(tr("Driver: %1").arg(driverStateText(tcus_.driverState())));
    if (entry && tcus_.driverState() == DriverState::Stopped)
        // Without a driver nobody tells how the TCU is: no stale "connected".
        ui_->tcuStateLabel->setText(tr("TCU %1 on %2: unknown while the driver is stopped")
                                        .arg(entry->channel)
                                        .arg(entry->port.isEmpty() ? tr("unknown port") : entry->port));
    else if (entry)
        ui_->tcuStateLabel->setText(tr("TCU %1 on %2: %3")
                                        .arg(entry->channel)
                                        .arg(entry->port.isEmpty() ? tr("unknown port") : entry->port,
                                             tcuStateText(*entry)));
    else
        ui_->tcuStateLabel->setText(tr("No TCU"));

    QString notice;
    const DriverState state = tcus_.driverState();
    const bool listed = state == DriverState::Initialising || state == DriverState::Ready;
    if (listed && tcus_.empty()) {
        notice = tr("No TCU found. Plug one in; the list updates by itself");
    } else if (entry && entry->state == TcuState::Lost) {
        notice = tr("The TCU on %1 is disconnected. VarnoPad waits for it to come back.").arg(entry->port);
        if (!entry->lostReason.isEmpty()) notice += QStringLiteral("\n(") + entry->lostReason + QStringLiteral(")");
    } else if (entry && entry->state == TcuState::GivenUp) {
        notice = tr("The TCU on %1 did not finish its initialisation and was given up.").arg(entry->port);
    } else if (entry && entry->state == TcuState::Initialising) {
        notice = tr("The TCU on %1 is being initialised…").arg(entry->port);
    }
    ui_->noticeLabel->setText(notice);
    ui_->noticeLabel->setVisible(!notice.isEmpty());

    // Without a TCU there is no address to show: no idle 000 000.
    const bool haveTcu = entry != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->id1Label, ui_->id2Label, ui_->id1_1, ui_->id1_2, ui_->id1_3,
                                                      ui_->id2_1, ui_->id2_2, ui_->id2_3})
        w->setVisible(haveTcu || tcus_.driverState() == DriverState::Starting ||
                      tcus_.driverState() == DriverState::SearchingPorts);
    const bool live = entry && entry->state == TcuState::Connected;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->tcuLabel, ui_->sensor1Label, ui_->readingHeader,
                                                      ui_->signalHeader, ui_->secondsHeader})
        w->setEnabled(live);
    for (PadTab* tab : tabs_) tab->tcusChanged(tcus_);
}

void MainWindow::present(const Incident& incident) {
    if (boxOpen_) {
        if (incident.text == boxText_) return;
        for (const Incident& w : waiting_)
            if (w.text == incident.text && w.severity == incident.severity) return;
        waiting_.push_back(incident);
        return;
    }
    openBox(incident);
    while (!boxOpen_ && !waiting_.empty()) {
        const Incident next = waiting_.front();
        waiting_.pop_front();
        // What concerned the driver that has gone is no longer news.
        if (detached_ && next.severity != Incident::Severity::ConnectionLost) continue;
        openBox(next);
    }
}

void MainWindow::openBox(const Incident& incident) {
    const bool loss = incident.severity == Incident::Severity::ConnectionLost;
    const bool warning = incident.severity == Incident::Severity::Warning;
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Critical,
                    loss ? tr("Connection lost") : warning ? tr("Warning") : tr("Error"), incident.text,
                    loss ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, this);
    // One box for the whole incident: what happened, the raw lines under
    // "Show details", and for a lost driver the question.
    if (loss) box.setInformativeText(tr("Try again?"));
    if (!incident.details.isEmpty()) box.setDetailedText(incident.details);
    boxOpen_ = true;
    boxText_ = incident.text;
    const int answer = box.exec();
    boxOpen_ = false;
    boxText_.clear();
    if (loss && answer == QMessageBox::Yes) attachDriver();
}

void MainWindow::workOffQueue() {
    // An empty queue means another run took the messages; nothing is lost.
    while (!queue_.empty()) {
        const Message message = queue_.take();
        if (detached_) continue;
        switch (message.kind) {
        case Message::Warning:
        case Message::Error: {
            const Incident incident = Incident::fromJson(message.text);
            if (tcus_.find(incident.channel)) {
                // A TCU's failure often is the first sign of its loss, which
                // the driver reports right after; it waits a moment for that.
                held_.push_back(incident);
                if (!holdTimer_.isActive()) holdTimer_.start();
                break;
            }
            present(incident);
            break;
        }
        case Message::ConnectionLost: {
            const Incident incident = Incident::fromJson(message.text);
            detachDriver();
            present(incident);
            break;
        }
        case Message::MonitorFrame: {
            bool stop = false;
            handleFrame(message.text, &stop);
            if (stop) return;
            break;
        }
        }
    }
}

void MainWindow::presentHeld() {
    std::deque<Incident> held;
    held.swap(held_);
    for (const Incident& incident : held) {
        if (detached_) return;
        // A lost TCU's failures are told once, by its notice, except those
        // with words of their own for the loss (a job cut short by it).
        const TcuEntry* entry = tcus_.find(incident.channel);
        if (entry && entry->state == TcuState::Lost) {
            if (incident.textIfLost.isEmpty()) continue;
            Incident told = incident;
            told.text = incident.textIfLost;
            present(told);
            continue;
        }
        present(incident);
    }
}

void MainWindow::handleFrame(const QByteArray& text, bool* stop) {
    const QJsonObject frame = QJsonDocument::fromJson(text).object();
    // A frame posted before the selection moved belongs to another TCU.
    if (jsonInt(frame.value(QStringLiteral("ch")), selected_) != selected_) return;
    const TcuEntry* entry = tcus_.find(selected_);
    if (entry && entry->state == TcuState::Lost) return;
    const QString direction = frame.value(QStringLiteral("direction")).toString();
    const int value = jsonInt(frame.value(QStringLiteral("value")), -1);
    if (direction == QLatin1String("TX")) {
        // -1: the frame's value was unreadable; the reading stays as it was.
        if (value != -1) rxSensor_.setReading(value);
        rxSensor_.setRssi(kOwnFrameRssi);
    } else if (direction == QLatin1String("RX")) {
        const QJsonArray ip = frame.value(QStringLiteral("ip")).toArray();
        if (ip.size() != kFrameAddressParts) {
            qDebug() << "Invalid IP address";
            *stop = true;
            return;
        }
        Sensor& row = jsonInt(ip.at(1)) < kFirstSensorAddress ? static_cast<Sensor&>(rxSensor_) : brSensor_;
        if (value != -1) row.setReading(value);
        row.setRssi(jsonInt(frame.value(QStringLiteral("rssi")), -1));
    }
}

void MainWindow::readCurrentTab() {
    if (auto* tab = qobject_cast<PadTab*>(ui_->tabWidget->currentWidget())) tab->readFromTcu();
}

void MainWindow::searchLog() {
    ui_->tabWidget->setCurrentWidget(ui_->monitorTab);
    ui_->logView->searchField()->setFocus(Qt::ShortcutFocusReason);
    ui_->logView->searchField()->selectAll();
}

void MainWindow::tickInstruments() {
    if (detached_) return;
    rxSensor_.tick();
    brSensor_.tick();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Edits that live nowhere else are not dropped without a word.
    for (PadTab* tab : tabs_) {
        if (!tab->hasUnsavedWork()) continue;
        const auto answer = QMessageBox::question(
            this, tr("Unsaved changes"), tr("The %1 tab has unsaved changes. Close VarnoPad and lose them?").arg(tab->plainTitle()),
            QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Discard) {
            ui_->tabWidget->setCurrentWidget(tab);
            event->ignore();
            return;
        }
    }
    detachDriver();
    if (settings_) {
        settings_->winGeometry = QString::fromLatin1(saveGeometry().toBase64());
        settings_->winState = QString::fromLatin1(saveState(0).toBase64());
        settings_->save();
    }
    QMainWindow::closeEvent(event);
}

}  // namespace gui
