// The main window with a real driver client and a stand-in driver process:
// events, the TCU list and the selection, the status bar and notices, the
// message queue and its readable boxes, frames on the gauges, the lost
// connection, closing, and a screenshot of every tab.
#include <signal.h>

#include <QFile>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTranslator>
#include <QtTest>
#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <QApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <memory>

#include "BoxAnswerer.h"
#include "FakeDriverScript.h"
#include "German.h"
#include "LogCapture.h"
#include "common/EventId.h"
#include "common/VersionOption.h"
#include "gui/widgets/BcdWidget.h"
#include "gui/monitor/LogView.h"
#include "gui/PadTab.h"
#include "gui/TcuTable.h"
#include "gui/startup/Translations.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Startup.h"
#include "gui/commissioning/BrightnessTab.h"
#include "gui/commissioning/TcuTab.h"
#include "gui/units/UnitsTab.h"
#include "gui/widgets/FocusFrame.h"
#include "harness/WatchedProgram.h"

using namespace std::chrono_literals;

namespace {

// One message as the driver writes it: a newline, the JSON, then a zero byte as the end mark. The
// zero byte is built with QByteArray(1, '\0') because appending the literal "\0" would add an
// empty string and the message would have no end.
QByteArray framed(const QByteArray& json) { return "\n" + json + QByteArray(1, '\0'); }

// Wraps an event body in the outer object with the event id. The inner text goes in as it is, so
// it must already be valid JSON.
QByteArray info(const QByteArray& inner) {
    return "{\"id\":\"" + QByteArray(common::kEventIdText) + "\",\"info\":" + inner + "}";
}

// The channel goes into "data" while the outer "ch" stays 0, so connectIndication(5, 6, 1) is
// about channel 1 although its envelope says 0. The radio address is the same for each call; tests
// that must tell TCUs apart by it use connectOn() instead.
QByteArray connectIndication(int ip0, int ip1, int ch = 0) {
    return info("{\"event\":\"connect_indication\",\"data\":{\"ch\":" + QByteArray::number(ch) +
                ",\"rm\":false,\"ip\":[" + QByteArray::number(ip0) + "," + QByteArray::number(ip1) +
                "],\"mac\":[1,2,3,4]},\"ch\":0}");
}

// The "channels" event for ports /dev/ttyUSB<n>; lost lists the ones marked lost.
QByteArray channelsEvent(const QList<int>& channels, const QList<int>& lost = {}) {
    // channelsEvent({0, 1}, {0}) lists ttyUSB0 with "lost":true and ttyUSB1 without the key. A
    // number that is in lost but not in channels has no effect, and an empty list gives "data":[],
    // the event for no TCU at all.
    QByteArray list;
    for (const int ch : channels) {
        if (!list.isEmpty()) list += ",";
        list += "{\"channel\":" + QByteArray::number(ch) + ",\"port\":{\"name\":\"/dev/ttyUSB" + QByteArray::number(ch) +
                "\",\"desc\":\"CP2102\"}" + (lost.contains(ch) ? ",\"lost\":true" : "") + "}";
    }
    return info("{\"event\":\"channels\",\"data\":[" + list + "]}");
}

// Channel, port name and outer "ch" are built from the same number, so the event fits an entry
// made by channelsEvent(). The reason is shown to the operator in brackets under the notice.
QByteArray disconnectIndication(int ch, const QByteArray& reason = "Input/output error") {
    return info("{\"event\":\"disconnect_indication\",\"data\":{\"ch\":" + QByteArray::number(ch) +
                ",\"port\":\"/dev/ttyUSB" + QByteArray::number(ch) + "\",\"reason\":\"" + reason + "\"},\"ch\":" +
                QByteArray::number(ch) + "}");
}

// The text is inserted unescaped, so quotes in it must already carry their JSON backslash. Extra
// keys go in through extra, which has to begin with its own comma. The time 51693 is what the log
// lines show as 51.693.
QByteArray exceptionMessage(int ch, const QByteArray& text, const QByteArray& extra = QByteArray()) {
    return "{\"ch\":" + QByteArray::number(ch) + ",\"exception\":\"" + text + "\",\"id\":\"" +
           QByteArray(common::kEventIdText) + "\",\"tm\":51693" + extra + "}";
}

// The monitor message of the driver for one radio frame.
QByteArray frameMessage(const char* direction, int ip0, int ip1, int g18, int g19, const QByteArray& bracket,
                        const QByteArray& tail = QByteArray(), int ch = 0) {
    const QString line = QString("RX[%8]: [#%1/12:34/0A 1B 2C/%2.%3.056.078 001 002.003.004.005.006.007.%4.%5[%6]%7]")
                             .arg(direction)
                             .arg(ip0, 3, 10, QLatin1Char('0'))
                             .arg(ip1, 3, 10, QLatin1Char('0'))
                             .arg(g18, 3, 10, QLatin1Char('0'))
                             .arg(g19, 3, 10, QLatin1Char('0'))
                             .arg(QString(bracket), QString(tail))
                             .arg(ch);
    // The time 5007 is what the log shows as 05.007 in front of the line.
    return "{\"ch\":" + QByteArray::number(ch) + ",\"id\":\"" + QByteArray(common::kEventIdText) + "\",\"monitor\":\"" + line.toUtf8() +
           "\",\"tm\":5007}";
}

// A "channels" event whose ports carry USB serials: channel and serial.
QByteArray channelsWithSerials(const QList<QPair<int, QByteArray>>& ports) {
    // Same event as channelsEvent() with a serial for each port. The serial is what lets the
    // window recognise a TCU whose channel number has changed.
    QByteArray list;
    for (const auto& [ch, serial] : ports) {
        if (!list.isEmpty()) list += ",";
        list += "{\"channel\":" + QByteArray::number(ch) + ",\"port\":{\"name\":\"/dev/ttyUSB" +
                QByteArray::number(ch) + "\",\"desc\":\"CP2102\",\"serial\":\"" + serial + "\"}}";
    }
    return info("{\"event\":\"channels\",\"data\":[" + list + "]}");
}

// A connect_indication with the radio address's last byte and the port.
QByteArray connectOn(int ch, int ip1, int macLast, const QByteArray& port) {
    // Here the outer "ch" follows the channel, and the last byte of the radio address and the port
    // are free. The first address number stays 12, so two TCUs differ in the second number and in
    // the radio address.
    return info("{\"event\":\"connect_indication\",\"data\":{\"ch\":" + QByteArray::number(ch) +
                ",\"rm\":false,\"ip\":[12," + QByteArray::number(ip1) + "],\"mac\":[1,2,3," +
                QByteArray::number(macLast) + "],\"port\":\"" + port + "\"},\"ch\":" + QByteArray::number(ch) + "}");
}

// The letter a label's mnemonic gives, lower case; empty when it has none.
QString mnemonicOf(const QString& text) {
    // "E&xit" gives "x". A doubled "&&" is a literal ampersand, so both characters are skipped,
    // and the loop bound keeps an ampersand at the very end from reading past the text.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return QString();
}

// Joins the three digit fields as text, so leading zeros are checked too: address number 12 has to
// read "012".
QString digits(gui::BcdWidget* a, gui::BcdWidget* b, gui::BcdWidget* c) {
    return a->lineEdit()->text() + b->lineEdit()->text() + c->lineEdit()->text();
}

// Member order matters. The window keeps the pointer to settings, so settings and the temporary
// directory are declared before it and destroyed after it; ui refers into the window and therefore
// comes last. The box answerer is destroyed before the window.
struct Fixture {
    QTemporaryDir dir;
    gui::Settings settings;
    gui::MainWindow window;
    guitest::BoxAnswerer boxes;
    gui::MainWindowForm& ui;

    // Shows the window but attaches no driver, so a test can still change settings, bounds or the
    // driver's environment before attachDriver(). The settings file lies in the temporary
    // directory, which keeps the settings of whoever runs the test out of it.
    explicit Fixture(const QString& driver = QStringLiteral(VARNO_FAKE_DRIVER)) : ui(*window.form()) {
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = driver;
        window.setSettings(&settings);
        window.show();
    }
    // Hands the message to the driver client as if the process had printed it, so tests do not
    // depend on the timing of the real output. It needs an attached driver. A failed QVERIFY here
    // leaves only feed(), not the calling test, though the test is still counted as failed.
    void feed(const QByteArray& json) {
        QVERIFY(window.driver());
        window.driver()->receiveOutput(framed(json));
    }
    // The driver shown connected with address 12.34 and initialised.
    void connect1234() {
        window.attachDriver();
        QVERIFY(window.driver());
        // The events come in the order a starting driver sends them. The connect_indication has to
        // precede init_done, because a channel that is still initialising at init_done is shown as
        // given up.
        feed(channelsEvent({0}));
        feed(connectIndication(12, 34));
        feed(info("{\"event\":\"init_done\"}"));
    }
    QString log() const { return ui.logView->historyText(); }
    // Asks whether the widget would be seen if the window were shown, so the answer does not
    // depend on the window itself. Widgets on a tab that is not in front count as hidden.
    bool shows(QWidget* w) const { return w->isVisibleTo(&window); }
};

// Creates the directory at each call, which does nothing when it is already there, so any test can
// be run alone and still save its picture.
QString screenshotPath(const QString& name) {
    QDir().mkpath(QStringLiteral(VARNO_SCREENSHOT_DIR));
    return QDir(QStringLiteral(VARNO_SCREENSHOT_DIR)).filePath("mainwindow-" + name + ".png");
}

}  // namespace

// Each private slot is a test, and one with a partner ending in _data runs once for each row of
// that table. Tests build their own windows, so what could carry over from one to the next is
// process-wide state: the environment, cleared in cleanup(), and an installed translation.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the resources are registered before any window is built.
    // formAsBuilt() checks that the icons are there.
    void initTestCase() { gui::initResources(); }

    void cleanup() {
        // Runs after each test and each data row, also after a failed one. Drivers inherit the
        // test's environment, so a VARNO_FAKE_EXIT left set would end the drivers of the tests
        // that follow.
        for (const char* name : {"VARNO_FAKE_RECORD", "VARNO_FAKE_IGNORE_QUIT", "VARNO_FAKE_EXIT"}) qunsetenv(name);
    }

    // Nothing is attached here: these are the texts, icons and disabled fields an operator sees
    // before the first driver event.
    void formAsBuilt() {
        Fixture f;
        // The version --version prints.
        QCOMPARE(f.window.windowTitle(), "VarnoPad " + QString(common::versionText()));
        QCOMPARE(f.window.objectName(), QString("MainWindow"));
        QVERIFY(!f.window.windowIcon().isNull());
        QCOMPARE(f.ui.tabWidget->tabText(0), QString("&Instrumente"));
        QCOMPARE(f.ui.tabWidget->tabText(1), QString("&Monitor"));
        QCOMPARE(f.ui.tabWidget->currentIndex(), 0);
        QCOMPARE(f.ui.exitButton->text(), QString("E&xit"));
        QVERIFY(!f.ui.exitButton->icon().isNull());
        QVERIFY(!f.ui.id1_1->upButton()->icon().isNull());
        QCOMPARE(f.ui.id2_2->toolTip(), QString("A simple BCD digit widget."));
        QCOMPARE(f.ui.tcuRSSIGauge->styleSheet(), QString(gui::kBlueSheet));
        QCOMPARE(f.ui.tcuBrightnessGauge->styleSheet(), QString(gui::kYellowSheet));
        QCOMPARE(f.ui.sensor1ReadingGauge->styleSheet(), QString(gui::kOrangeSheet));
        // The empty sensor gauge looks empty, not like an alarm.
        const QImage gauge = f.ui.sensor1ReadingGauge->grab().toImage();
        // The check refuses magenta in the middle of the gauge. (255, 0, 255) fails because green
        // is below 80, while white passes because its green is 255.
        const QColor middle = gauge.pixelColor(gauge.width() / 2, gauge.height() / 2);
        QVERIFY2(!(middle.red() > 200 && middle.blue() > 200 && middle.green() < 80), qPrintable(middle.name()));
        QCOMPARE(f.ui.id1Label->text(), QString("Network address"));
        QCOMPARE(f.ui.id2Label->text(), QString("Sensor"));
        QCOMPARE(f.ui.readingHeader->text(), QString("Brightness (%)"));
        QCOMPARE(f.ui.signalHeader->text(), QString("Signal (dBm)"));
        QCOMPARE(f.ui.secondsHeader->text(), QString("Last frame (s)"));
        QVERIFY(f.window.statusBar()->isVisibleTo(&f.window));
        for (QWidget* w : std::initializer_list<QWidget*>{f.ui.tcuBrightnessGauge, f.ui.tcuRSSIGauge, f.ui.tcuSecondsField,
                                                          f.ui.sensor1ReadingGauge, f.ui.sensor1RSSIGauge,
                                                          f.ui.sensor1SecondsField, f.ui.id1_1, f.ui.id2_3})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // The button must also be found by its object name, not just through the form's pointer.
        QVERIFY(f.window.findChild<QPushButton*>("exitButton"));
        QVERIFY(f.window.isDetached());
    }

    // The wait cursor has to last from attachDriver() to init_done. The greeter in between only
    // says that the driver is there, not that it can be used, so it must leave the cursor alone.
    void attachShowsWaitCursorUntilInitDone() {
        Fixture f;
        f.window.attachDriver();
        QVERIFY(!f.window.isDetached());
        QCOMPARE(f.window.cursor().shape(), Qt::WaitCursor);
        QVERIFY(f.window.secondTimer().isActive());
        QVERIFY(f.log().contains("EV: Connect"));
        // The start of the process is reported by the event loop some time after attachDriver()
        // has returned, hence the wait. The events fed afterwards are handled inside feed() and
        // can be checked at once.
        QTRY_VERIFY_WITH_TIMEOUT(f.log().contains("<<EVENT>>Driver started"), 10000);
        f.feed(info("{\"event\":\"greeter\",\"data\":{\"name\":\"VARNO TCU\"}}"));
        QCOMPARE(f.window.cursor().shape(), Qt::WaitCursor);
        f.feed(info("{\"event\":\"init_done\"}"));
        QCOMPARE(f.window.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(f.window.queue().empty());
    }

    void connectIndicationShowsTheAddress() {
        Fixture f;
        f.connect1234();
        QCOMPARE(digits(f.ui.id1_1, f.ui.id1_2, f.ui.id1_3), QString("012"));
        QCOMPARE(digits(f.ui.id2_1, f.ui.id2_2, f.ui.id2_3), QString("034"));
        // The first address number stays locked while the second can be changed by the operator,
        // for instance from 034 to 035. The monitor filter takes both numbers from the indication.
        QVERIFY(!f.ui.id1_1->isEnabled());
        QVERIFY(f.ui.id2_1->isEnabled());
        QCOMPARE(f.window.monitor().filter1(), 12);
        QCOMPARE(f.window.monitor().filter2(), 34);
        QVERIFY(f.log().contains("<<FILTER>>: 012.034"));
    }

    void badIndicationsAreErrors_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("no channel") << info("{\"event\":\"connect_indication\",\"data\":{\"ip\":[1,2]}}")
                                    << "Missing channel in info indication";
        // connect1234() lists channel 0 only, so channel 1 is a number the window does not know.
        QTest::newRow("channel 1") << connectIndication(5, 6, 1) << "Invalid channel number 1";
        QTest::newRow("short address") << info("{\"event\":\"connect_indication\",\"data\":{\"ch\":0,\"ip\":[7]}}")
                                       << "Malformed IP address in info indication";
        QTest::newRow("no event") << info("{\"data\":1}") << "Received info event without event type";
        QTest::newRow("unknown event") << info("{\"event\":\"sunrise\"}") << "Received event with unknown type \"sunrise\"";
    }

    // A good connection is set up first, so the test can show that a bad event changes nothing:
    // the address stays 012.034 and the driver stays attached.
    void badIndicationsAreErrors() {
        QFETCH(QByteArray, message);
        QFETCH(QString, text);
        Fixture f;
        f.connect1234();
        f.feed(message);
        // Boxes open from the queue, not inside feed(), so the test has to wait for this one.
        QTRY_COMPARE_WITH_TIMEOUT(f.boxes.seen().size(), 1, 10000);
        QCOMPARE(f.boxes.seen().at(0).text, text);
        // The two rows about the event type expect a warning, the rows about the content of an
        // indication expect an error. The beginning of the expected text tells them apart.
        QCOMPARE(f.boxes.seen().at(0).title, QString(text.startsWith("Received") ? "Warning" : "Error"));
        QCOMPARE(digits(f.ui.id1_1, f.ui.id1_2, f.ui.id1_3), QString("012"));
        QCOMPARE(digits(f.ui.id2_1, f.ui.id2_2, f.ui.id2_3), QString("034"));
        QVERIFY(!f.window.isDetached());
    }

    void noTcuShowsWhatToDo() {
        Fixture f;
        f.window.attachDriver();
        f.feed(info("{\"event\":\"greeter\",\"data\":{\"name\":\"VARNO TCU\"}}"));
        QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: searching ports"));
        // An empty list is a valid answer of the driver and no failure: no box, no lost
        // connection, just a notice.
        f.feed(channelsEvent({}));
        f.feed(info("{\"event\":\"init_done\"}"));
        QVERIFY(f.shows(f.ui.noticeLabel));
        QCOMPARE(f.ui.noticeLabel->text(), QString("No TCU found. Plug one in; the list updates by itself"));
        // No idle 000 000 for a TCU that is not there.
        QVERIFY(!f.shows(f.ui.id1_1) && !f.shows(f.ui.id2_3) && !f.shows(f.ui.id1Label));
        QCOMPARE(f.ui.tcuTable->rowCount(), 0);
        QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: ready"));
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("No TCU"));
        // The selected channel is 0 even with an empty list. Code that uses it has to check that
        // the TCU exists.
        QCOMPARE(f.window.selectedChannel(), 0);
        // The window stays: a TCU plugged in later joins the list.
        QTest::qWait(50);
        // The wait before this line gives a late box or a delayed closing of the window time to
        // show itself.
        QVERIFY(f.window.isVisible());
        QVERIFY(f.boxes.seen().isEmpty());
        f.feed(channelsEvent({0}));
        QCOMPARE(f.ui.tcuTable->rowCount(), 1);
        // Between "channels" and connect_indication the port is known but the address is not, so
        // the notice stays and names the port.
        QCOMPARE(f.ui.noticeLabel->text(), QString("The TCU on /dev/ttyUSB0 is being initialised…"));
        f.feed(connectIndication(12, 34));
        QVERIFY(!f.shows(f.ui.noticeLabel));
        QCOMPARE(digits(f.ui.id2_1, f.ui.id2_2, f.ui.id2_3), QString("034"));
        QVERIFY(f.shows(f.ui.id1_1));
    }

    // The driver's state goes from starting through searching ports (greeter), initialising
    // (channels) and ready (init_done) to stopped (close). Each step is caused by one event, so a
    // text is checked right after the event that sets it.
    void statusBarFollowsTheDriver() {
        Fixture f;
        QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: starting"));
        f.window.attachDriver();
        QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: starting"));
        f.feed(info("{\"event\":\"greeter\",\"data\":{}}"));
        QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: searching ports"));
        f.feed(channelsEvent({0, 1}));
        QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: initialising"));
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB0: initialising"));
        // Only channel 0 answers. Channel 1 stays open on purpose, so that init_done has something
        // to give up.
        f.feed(connectIndication(12, 34, 0));
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB0: connected"));
        f.feed(info("{\"event\":\"init_done\"}"));
        QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: ready"));
        // Channel 1 never finished its initialisation: given up.
        QCOMPARE(f.ui.tcuTable->item(1, 4)->text(), QString("given up"));
        f.window.selectChannel(1);
        // The given-up TCU stays in the list and can be selected; the status bar and the notice
        // then tell why it shows no address.
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 1 on /dev/ttyUSB1: given up"));
        QCOMPARE(f.ui.noticeLabel->text(),
                 QString("The TCU on /dev/ttyUSB1 did not finish its initialisation and was given up."));
        QVERIFY(f.ui.tcuTable->isEnabled());
        f.window.close();
        QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: stopped"));
        QVERIFY(!f.ui.tcuTable->isEnabled());
    }

    // The status bar says whose driver the window uses; with varnod's, the
    // window's exit leaves varnod and its driver running for the others.
    void statusBarSaysWhoseDriverAndExitLeavesVarnodRunning() {
        {
            // The inner scope destroys this window, and with it the driver of its own, before the
            // shared one is started.
            Fixture own;
            own.window.attachDriver();
            QCOMPARE(own.ui.driverKindLabel->text(), QString("own driver"));
        }
        QTemporaryDir dir;
        const QString record = dir.filePath("stdin.bin");
        // The environment goes to varnod alone and from there to the driver it starts. It is not
        // set in the test's own process, so cleanup() has nothing to remove.
        const std::map<std::string, std::string> env{
            {"VARNO_FAKE_RECORD", record.toStdString()},
            {"VARNO_FAKE_SCRIPT", guitest::writeScript(dir, {info("{\"event\":\"greeter\",\"data\":{}}"),
                                                             channelsEvent({0}), connectIndication(12, 34),
                                                             info("{\"event\":\"init_done\"}")})
                                      .toStdString()}};
        const QString socket = dir.filePath("varnod.sock");
        harness::WatchedProgram varnod(VARNO_HUB, {"--socket", socket.toStdString(), "--driver", VARNO_FAKE_DRIVER}, env);
        // varnod prints this line when its socket can be used; connecting earlier could find no
        // socket yet.
        QVERIFY2(varnod.waitOutput("varnod: serving", 10s), varnod.output().c_str());
        {
            Fixture shared{QString()};  // no driver program needed
            // Has to be set before attachDriver(), which decides between a process of its own and
            // the socket.
            shared.window.setDriverUse(client::DriverOptions::Use::Hub, socket);
            shared.window.attachDriver();
            QCOMPARE(shared.ui.driverKindLabel->text(), QString("shared driver (varnod)"));
            // Nothing is fed here. The events come from the scripted driver through varnod and the
            // socket, so the state is reached only after a while.
            QTRY_COMPARE_WITH_TIMEOUT(shared.ui.driverStateLabel->text(), QString("Driver: ready"), 10000);
            QCOMPARE(shared.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB0: connected"));
            QTest::mouseClick(shared.ui.exitButton, Qt::LeftButton);
            QVERIFY(!shared.window.isVisible());
            QCOMPARE(shared.window.exitCode(), 0);
            QVERIFY(shared.boxes.seen().isEmpty());
        }
        // A wait of 0 ms only asks whether varnod has ended; an empty result means it is still
        // running.
        QVERIFY2(!varnod.waitExit(0ms), varnod.output().c_str());
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // The driver's recorded input must not contain the quit command, which a window with a
        // driver of its own does send on closing.
        QVERIFY(!recorded.readAll().contains("quit"));
        varnod.signal(SIGTERM);
        // varnod must end by itself with code 0 after SIGTERM. This also leaves the socket path
        // without a server for the last part of the test.
        QCOMPARE(varnod.waitExit(20s), std::optional<int>(0));

        // A socket named but no varnod on it: said, and the program ends.
        Fixture none;
        none.window.setDriverUse(client::DriverOptions::Use::Hub, socket);
        none.window.attachDriver();
        QCOMPARE(none.window.exitCode(), 1);
        QVERIFY(!none.boxes.seen().isEmpty());
        // The box names the socket path, so that a wrong path can be seen from the message alone.
        QVERIFY2(none.boxes.seen().front().text.contains("cannot connect to varnod at " + socket),
                 qPrintable(none.boxes.seen().front().text));
    }

    // The row of the TCU stays in the list after the driver has ended, but no event can keep its
    // state up to date any more. The status bar must therefore not go on saying "connected".
    void aStoppedDriverLeavesNoTcuShownConnected() {
        Fixture f;
        f.window.attachDriver();
        f.feed(channelsEvent({0}));
        f.feed(connectIndication(12, 34, 0));
        f.feed(info("{\"event\":\"init_done\"}"));
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB0: connected"));
        f.window.close();
        QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: stopped"));
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB0: unknown while the driver is stopped"));
    }

    // Three TCUs, at 1024 x 600 and at the window's smallest: every row of
    // the list in view, none behind its scroll bar.
    void threeTcusAreListedWithoutScrolling() {
        Fixture f;
        f.window.attachDriver();
        f.feed(channelsEvent({0, 1, 2}));
        for (int ch = 0; ch < 3; ++ch) f.feed(connectIndication(12, 34 + ch, ch));
        f.feed(info("{\"event\":\"init_done\"}"));
        // 568 is a 600 px screen less 32 px for a title bar. The second size is the smallest the
        // layout allows, where the list gets the least room.
        for (const QSize size : {QSize(1024, 568), f.window.minimumSizeHint()}) {
            f.window.resize(size);
            QTRY_COMPARE_WITH_TIMEOUT(f.window.size(), size, 5000);
            // Lets the layout settle after the resize; otherwise the row could be measured at its
            // old place.
            QApplication::processEvents();
            // The rectangle is in viewport coordinates and its bottom is the last pixel inside the
            // row. With a viewport 90 px high, a row ending at 89 just fits and one ending at 90
            // does not.
            const int bottom = f.ui.tcuTable->visualItemRect(f.ui.tcuTable->item(2, 0)).bottom();
            QVERIFY2(bottom < f.ui.tcuTable->viewport()->height(),
                     qPrintable(QString("row 3 ends at %1 of %2 px at %3x%4")
                                    .arg(bottom)
                                    .arg(f.ui.tcuTable->viewport()->height())
                                    .arg(size.width())
                                    .arg(size.height())));
        }
    }

    void severalTcusSelectedInTurn() {
        Fixture f;
        f.window.attachDriver();
        f.feed(channelsEvent({0, 1}));
        f.feed(connectIndication(12, 34, 0));
        f.feed(connectIndication(13, 56, 1));
        f.feed(info("{\"event\":\"init_done\"}"));
        QVERIFY2(f.boxes.seen().isEmpty(), qPrintable(f.boxes.titles()));
        QCOMPARE(f.ui.tcuTable->rowCount(), 2);
        const QStringList row1 = {f.ui.tcuTable->item(1, 0)->text(), f.ui.tcuTable->item(1, 1)->text(),
                                  f.ui.tcuTable->item(1, 2)->text(), f.ui.tcuTable->item(1, 3)->text(),
                                  f.ui.tcuTable->item(1, 4)->text()};
        // Column 1 is the port, column 2 the address with each number padded to three digits, and
        // column 4 the state. Other tests read the table by these numbers, so a new column in
        // between would break them.
        QCOMPARE(row1, (QStringList{"1", "/dev/ttyUSB1", "013.056", "D", "connected"}));
        // Channel 0 first.
        QCOMPARE(f.window.selectedChannel(), 0);
        QCOMPARE(f.ui.tcuTable->selectedItems().first()->row(), 0);
        QCOMPARE(digits(f.ui.id1_1, f.ui.id1_2, f.ui.id1_3), QString("012"));
        QCOMPARE(digits(f.ui.id2_1, f.ui.id2_2, f.ui.id2_3), QString("034"));
        // A frame of channel 1 is decoded and shown, but moves no gauge.
        f.feed(frameMessage("TX", 13, 56, 0, 0, "xy128", {}, 1));
        QVERIFY(f.log().contains("RX[1]: [#TX/"));
        // The queue is worked off by a timer. Without this wait the gauge would be off simply
        // because the frame had not been handled yet.
        QTest::qWait(50);
        QVERIFY(!f.ui.tcuBrightnessGauge->isEnabled());
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy255", {}, 0));
        // "xy255" is the top of the range and shows as 100; "xy128" is 128 of 255, about 50.2, and
        // shows as 50.
        QTRY_COMPARE_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->value(), 100, 10000);

        // The operator picks the second TCU in the list.
        f.ui.tcuTable->selectRow(1);
        // Selecting a row in the table must have the same effect as selectChannel(): address
        // fields, filter, gauges and status bar all change to the other TCU.
        QCOMPARE(f.window.selectedChannel(), 1);
        QCOMPARE(digits(f.ui.id1_1, f.ui.id1_2, f.ui.id1_3), QString("013"));
        QCOMPARE(digits(f.ui.id2_1, f.ui.id2_2, f.ui.id2_3), QString("056"));
        // The 100 still shown belonged to channel 0, so the gauge is switched off until channel 1
        // sends a frame.
        QVERIFY(!f.ui.tcuBrightnessGauge->isEnabled());
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 1 on /dev/ttyUSB1: connected"));
        QVERIFY(f.log().endsWith("<<FILTER>>: 013.056"));
        // Channel 0 sends first, with a different value. If its frame were accepted the gauge
        // would be enabled at 100, so the 50 below proves that only the selected channel moves it.
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy255", {}, 0));
        f.feed(frameMessage("TX", 13, 56, 0, 0, "xy128", {}, 1));
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->isEnabled(), 10000);
        QCOMPARE(f.ui.tcuBrightnessGauge->value(), 50);
        // And back.
        f.ui.tcuTable->selectRow(0);
        QCOMPARE(digits(f.ui.id2_1, f.ui.id2_2, f.ui.id2_3), QString("034"));
        QCOMPARE(f.window.monitor().channel(), 0);
    }

    void lostTcuGreysOutAndComesBack() {
        Fixture f;
        f.connect1234();
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->isEnabled(), 10000);
        // An unplugged TCU causes two messages, the failed read and then the news of the loss.
        // Together they are one incident that the notice already explains, so no box may open.
        f.feed(exceptionMessage(0, "Input/output error"));
        f.feed(disconnectIndication(0));
        // The last reading is no longer current, so the gauges, the address field and the label
        // are greyed out at once and not after a timeout.
        QVERIFY(!f.ui.tcuBrightnessGauge->isEnabled());
        QVERIFY(!f.ui.id2_1->isEnabled());
        QVERIFY(!f.ui.tcuLabel->isEnabled());
        QVERIFY(f.shows(f.ui.noticeLabel));
        QCOMPARE(f.ui.noticeLabel->text(),
                 QString("The TCU on /dev/ttyUSB0 is disconnected. VarnoPad waits for it to come back.\n"
                         "(Input/output error)"));
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB0: lost"));
        QCOMPARE(f.ui.tcuTable->item(0, 4)->text(), QString("lost"));
        // Frames of a lost TCU do not revive its gauges; its failures open no box.
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
        f.feed(exceptionMessage(0, "Write failed"));
        // Gives the queue and any delayed box time, since the next checks are that nothing has
        // happened.
        QTest::qWait(100);
        QVERIFY(!f.ui.tcuBrightnessGauge->isEnabled());
        QVERIFY2(f.boxes.seen().isEmpty(), qPrintable(f.boxes.titles()));
        // Keeping the box away must not lose the failure: the raw line is still in the log for
        // later diagnosis.
        QVERIFY(f.log().contains("<<EXCEPTION>>: 51.693: Input/output error"));
        // Plugged back: connected again, the notice goes.
        f.feed(channelsEvent({0}));
        // A port in the list is not yet a working TCU. "channels" leaves the state at lost, and
        // only the connect_indication below sets it back to connected.
        QCOMPARE(f.ui.tcuTable->item(0, 4)->text(), QString("lost"));
        f.feed(connectIndication(12, 34, 0));
        QVERIFY(!f.shows(f.ui.noticeLabel));
        QVERIFY(f.ui.id2_1->isEnabled());
        QVERIFY(f.ui.tcuLabel->isEnabled());
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB0: connected"));
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->isEnabled(), 10000);
        QVERIFY(f.boxes.seen().isEmpty());
    }

    // The window holds a failure back for a short time before it opens a box, so that news of a
    // disconnection can still take its place. This test lets the failure leave the queue first and
    // then sends the loss within that time.
    void failureJustBeforeTheLossOpensNoBox() {
        Fixture f;
        f.connect1234();
        f.feed(exceptionMessage(0, "Input/output error"));
        // The driver's news of the loss comes after the failure was taken
        // from the queue.
        QTRY_VERIFY_WITH_TIMEOUT(f.window.queue().empty() && f.window.holdsIncidents(), 5000);
        f.feed(disconnectIndication(0));
        // Holding ends either by dropping the failure or by opening its box. The short wait
        // afterwards lets such a box appear, and only then is its absence worth something.
        QTRY_VERIFY_WITH_TIMEOUT(!f.window.holdsIncidents(), 5000);
        QTest::qWait(50);
        QVERIFY2(f.boxes.seen().isEmpty(), qPrintable(f.boxes.titles()));
        QVERIFY(f.ui.noticeLabel->text().contains("is disconnected"));
    }

    // "channels" may come again at any time with more ports. A TCU already in the list keeps its
    // number, state and selection, and only the new one starts as initialising.
    void resentChannelsKeepTheOldNumbers() {
        Fixture f;
        f.connect1234();
        f.feed(channelsEvent({0, 1}));
        QCOMPARE(f.ui.tcuTable->rowCount(), 2);
        QCOMPARE(f.ui.tcuTable->item(0, 4)->text(), QString("connected"));
        QCOMPARE(f.ui.tcuTable->item(1, 4)->text(), QString("initialising"));
        QCOMPARE(f.window.selectedChannel(), 0);
        // The list can report a loss by itself: the "lost" mark alone has the same effect on the
        // row as a disconnect_indication.
        f.feed(channelsEvent({0, 1}, {0}));
        QCOMPARE(f.ui.tcuTable->item(0, 4)->text(), QString("lost"));
        QVERIFY(!f.ui.id2_1->isEnabled());
        // News of another channel, even its first address, must not take the selection away from a
        // TCU that is lost.
        f.feed(connectIndication(20, 21, 1));
        QCOMPARE(f.ui.tcuTable->item(1, 2)->text(), QString("020.021"));
        QCOMPARE(f.window.selectedChannel(), 0);
    }

    // Each row gives the raw message, the sentence for the operator and the raw line kept in the
    // details. The sentence names the TCU by its port and joins the message on with a small first
    // letter.
    void failuresAreReadable_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("unplugged")
            << exceptionMessage(0, "Input/output error") << "TCU on /dev/ttyUSB0: input/output error — unplugged?"
            << "<<EXCEPTION>>: 51.693: Input/output error";
        QTest::newRow("with reason")
            << exceptionMessage(0, "Unable to connect",
                                ",\"reason\":\"permission denied: add the user to the dialout group\"")
            << "TCU on /dev/ttyUSB0: unable to connect: permission denied: add the user to the dialout group"
            << "<<EXCEPTION>>: 51.693: Unable to connect";
        // The first letter stays a capital when the word is an abbreviation: "COM port" must not
        // become "cOM port".
        QTest::newRow("capital abbreviation")
            << exceptionMessage(0, "COM port not attached") << "TCU on /dev/ttyUSB0: COM port not attached"
            << "<<EXCEPTION>>: 51.693: COM port not attached";
        // Channel -1 belongs to no TCU, so the driver is named as the source. The three backslash
        // signs produce \" in the JSON, which is read back as a plain quote.
        QTest::newRow("default channel")
            << exceptionMessage(-1, "Command \\\"x\\\" not found") << "The driver reports: command \"x\" not found"
            << "<<EXCEPTION>>: 51.693: Command \"x\" not found";
        // Channel 7 is not in the list and has no port name, so the box falls back to the number.
        QTest::newRow("unknown channel")
            << exceptionMessage(7, "No answer from TCU") << "TCU on channel 7: no answer from TCU"
            << "<<EXCEPTION>>: 51.693: No answer from TCU";
        // The text cannot be parsed, so there is no channel or time to show. The details hold the
        // parser's complaint and, on a second line, the message as received.
        QTest::newRow("unreadable message")
            << QByteArray("{nonsense") << "The driver sent a message VarnoPad cannot read (unterminated object)."
            << "<<ERROR>>: unterminated object\n{nonsense";
    }

    void failuresAreReadable() {
        QFETCH(QByteArray, message);
        QFETCH(QString, text);
        QFETCH(QString, details);
        Fixture f;
        f.connect1234();
        f.feed(message);
        // Waits until the box has been answered and closed as well, so that nothing stays open
        // when the fixture is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(f.boxes.seen().size() == 1 && !f.boxes.openBox(), 10000);
        QCOMPARE(f.boxes.seen().at(0).title, QString("Error"));
        QCOMPARE(f.boxes.seen().at(0).text, text);
        QCOMPARE(f.boxes.seen().at(0).details, details);
        // Only the first line of the details is looked up in the log; the unreadable message has a
        // second one.
        QVERIFY(f.log().contains(details.section('\n', 0, 0)));
    }

    void boxesFollowOneAnotherAndRepeatsShowOnce() {
        Fixture f;
        f.connect1234();
        bool fed = false;
        int mostOpen = 0;
        // The function is called again and again while a box is open. It returns false to keep the
        // box open and true to let it be answered.
        f.boxes.whileOpen([&](QMessageBox*) {
            int open = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++open;
            // Keeps the highest count over all calls, so that a second box is noticed even if it
            // is open only briefly.
            mostOpen = std::max(mostOpen, open);
            if (!fed) {
                fed = true;
                // Four more failures arrive while the first box is open: one equal to the box on
                // screen, two equal to each other and the first once more. Five messages in all
                // must end in two boxes.
                f.feed(exceptionMessage(0, "No answer from TCU"));
                f.feed(exceptionMessage(0, "Write failed"));
                f.feed(exceptionMessage(0, "Write failed"));
                f.feed(exceptionMessage(0, "No answer from TCU"));
                return false;
            }
            // Everything fed reaches the window while this box is open.
            return f.window.queue().empty() && !f.window.holdsIncidents();
        });
        // This failure opens the first box; everything else is fed from inside it.
        f.feed(exceptionMessage(0, "No answer from TCU"));
        QTRY_VERIFY_WITH_TIMEOUT(fed && f.boxes.seen().size() == 2 && !f.boxes.openBox(), 20000);
        QTest::qWait(100);
        QCOMPARE(mostOpen, 1);
        QStringList texts;
        for (const auto& b : f.boxes.seen()) texts << b.text;
        // The order counts too: the second text may appear only after the first box has been
        // closed.
        QCOMPARE(texts, (QStringList{"TCU on /dev/ttyUSB0: no answer from TCU", "TCU on /dev/ttyUSB0: write failed"}));
    }

    // Shows what a tab can rely on: it is told of the selection when it is added, of the driver on
    // attaching, and of changes in the list and the selection afterwards.
    void tabsOfTheirOwnClassFollowTheWindow() {
        struct CountingTab : gui::PadTab {
            int drivers = 0;
            int lists = 0;
            // Starts at -2, a value tcuSelected() does not write here. A -1 therefore proves that
            // the window has called it with no TCU, and has not merely left it alone.
            int selected = -2;
            QString title() const override { return QStringLiteral("Counting"); }
            // Counts only calls with a driver, so a call with null, for no driver, does not
            // disturb the count.
            void driverChanged(gui::Driver* d) override { drivers += d ? 1 : 0; }
            void tcusChanged(const gui::TcuList&) override { ++lists; }
            void tcuSelected(const gui::TcuEntry* e) override { selected = e ? e->channel : -1; }
        };
        Fixture f;
        // Created without a parent; inserting it into the tab widget gives it one, which then
        // deletes it.
        auto* tab = new CountingTab;
        f.window.addTab(tab);
        QCOMPARE(f.ui.tabWidget->indexOf(tab), f.ui.tabWidget->count() - 1);
        QCOMPARE(f.ui.tabWidget->tabText(f.ui.tabWidget->count() - 1), QString("Counting"));
        QCOMPARE(tab->selected, -1);
        f.window.attachDriver();
        QCOMPARE(tab->drivers, 1);
        f.feed(channelsEvent({0, 1}));
        QCOMPARE(tab->selected, 0);
        // Only a rise is required below, not an exact number, because one event may cause more
        // than one update of the list.
        const int lists = tab->lists;
        f.feed(connectIndication(12, 34, 1));
        QVERIFY(tab->lists > lists);
        f.window.selectChannel(1);
        QCOMPARE(tab->selected, 1);
    }

    void logOpenedLateShowsTheNewestLines() {
        Fixture f;
        f.connect1234();
        // 400 lines are far more than the view can show, so the scroll bar has a range and the
        // newest line can be out of view.
        for (int i = 0; i < 400; ++i)
            f.feed("{\"ch\":0,\"id\":\"" + QByteArray(common::kEventIdText) + "\",\"monitor\":\"RX[0]: [line " +
                   QByteArray::number(i) + "]\",\"tm\":5007}");
        // The lines are put into the text area while its tab is still hidden; scrolling to the end
        // has to work although the view has not been laid out yet.
        f.ui.logView->flush();
        f.ui.tabWidget->setCurrentWidget(f.ui.monitorTab);
        QScrollBar* bar = f.ui.logView->textArea()->verticalScrollBar();
        // The range of the scroll bar is known only after the tab has been shown and laid out.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 5000);
        QCOMPARE(bar->value(), bar->maximum());
        // Looks up the text 5 px above the lower edge, so the check is about what can be seen and
        // not only about the position of the bar.
        const QString shown = f.ui.logView->textArea()->cursorForPosition(QPoint(5, f.ui.logView->textArea()->viewport()->height() - 5)).block().text();
        QVERIFY2(shown.contains("line 399"), qPrintable(shown));
    }

    void screenshotOfEveryTab() {
        Fixture f;
        f.window.resize(980, 600);
        f.window.attachDriver();
        f.feed(info("{\"event\":\"greeter\",\"data\":{}}"));
        f.feed(channelsEvent({0, 1}));
        f.feed(connectIndication(12, 34, 0));
        f.feed(connectIndication(13, 56, 1));
        f.feed(info("{\"event\":\"init_done\"}"));
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
        // The sensor's address is that of the TCU with 100 added to the second number: 34 gives
        // 134.
        f.feed(frameMessage("RX", 12, 134, 15, 0, "zz", "/200"));
        // The sensor's frame was sent last, so once it has arrived the TCU's frame has been
        // handled as well, and both rows show values in the picture.
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.sensor1ReadingGauge->isEnabled(), 10000);
        const QList<QPair<QWidget*, QString>> tabs = {{f.ui.graphicTab, "instruments"}, {f.ui.monitorTab, "monitor"}};
        for (const auto& [tab, name] : tabs) {
            f.ui.tabWidget->setCurrentWidget(tab);
            // Brings waiting log lines into the view, so that the monitor picture is not missing
            // the latest ones.
            f.ui.logView->flush();
            const QPixmap shot = f.window.grab();
            QVERIFY(!shot.isNull());
            QVERIFY2(shot.save(screenshotPath(name)), qPrintable(screenshotPath(name)));
        }
        // The states a technician meets: a lost TCU, and none at all.
        f.ui.tabWidget->setCurrentWidget(f.ui.graphicTab);
        f.feed(disconnectIndication(0));
        QVERIFY(f.window.grab().save(screenshotPath("instruments-lost")));
        // The list is emptied and the driver detached before a second window is built for the
        // picture without a TCU.
        f.feed(channelsEvent({}));
        f.window.detachDriver();
        Fixture none;
        none.window.resize(980, 600);
        none.window.attachDriver();
        none.feed(channelsEvent({}));
        none.feed(info("{\"event\":\"init_done\"}"));
        QVERIFY(none.window.grab().save(screenshotPath("instruments-no-tcu")));
    }

    // The translation is installed before the window is built, because the form takes its texts at
    // that time. The inner scope destroys the window before the translator is removed.
    void screenshotInGerman() {
        QTranslator* german = gui::installTranslation(*QCoreApplication::instance(), QLocale(QLocale::German));
        QVERIFY(german);
        {
            Fixture f;
            f.window.resize(980, 600);
            f.window.attachDriver();
            f.feed(channelsEvent({0}));
            f.feed(connectIndication(12, 34, 0));
            f.feed(info("{\"event\":\"init_done\"}"));
            f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
            // This frame comes last, so waiting for the sensor's gauge covers the TCU's frame too.
            f.feed(frameMessage("RX", 12, 134, 40, 0, "zz", "/200"));
            QTRY_VERIFY_WITH_TIMEOUT(f.ui.sensor1ReadingGauge->isEnabled(), 10000);
            QCOMPARE(f.ui.exitButton->text(), QString("&Beenden"));
            QCOMPARE(f.ui.driverStateLabel->text(), QString("Treiber: bereit"));
            QVERIFY(f.window.grab().save(screenshotPath("instruments-de")));
            f.ui.tabWidget->setCurrentWidget(f.ui.monitorTab);
            f.ui.logView->flush();
            QVERIFY(f.window.grab().save(screenshotPath("monitor-de")));
        }
        QCoreApplication::removeTranslator(german);
        delete german;
    }
    // The direction and the address decide which row a frame moves. Sent frames and frames
    // received from the TCU's own address go to the TCU row, frames received from the address plus
    // 100 go to the sensor row.
    void framesMoveTheirRow() {
        Fixture f;
        f.connect1234();
        // Sent by the TCU: its reading, and the strength shown as +10 dBm.
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->isEnabled(), 10000);
        QCOMPARE(f.ui.tcuBrightnessGauge->value(), 50);
        QCOMPARE(f.ui.tcuRSSIGauge->value(), 10);
        QCOMPARE(f.ui.tcuSecondsField->text(), QString("0s"));
        // A frame of the TCU must not wake the sensor row.
        QVERIFY(!f.ui.sensor1ReadingGauge->isEnabled());
        // Received from the sensor (second number plus 100).
        f.feed(frameMessage("RX", 12, 134, 30, 4, "zz", "/234"));
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.sensor1ReadingGauge->isEnabled(), 10000);
        QCOMPARE(f.ui.sensor1ReadingGauge->value(), f.window.brSensor().convert(120));
        // The tail after the bracket carries the signal strength of a received frame: "/234" shows
        // as 0 dBm, and "/8" further down shows as -120 dBm.
        QCOMPARE(f.ui.sensor1RSSIGauge->value(), 0);
        // Received from the TCU's own address: the TCU row.
        f.feed(frameMessage("RX", 12, 34, 0, 0, "xy255", "/8"));
        // The gauge has been on since the first frame, so the test waits for the new value and not
        // for the gauge to be enabled.
        QTRY_COMPARE_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->value(), 100, 10000);
        QCOMPARE(f.ui.tcuRSSIGauge->value(), -120);
        QVERIFY(f.log().contains("05.007: RX[0]: [#TX/"));
        // A tick counts both rows on.
        f.window.tickInstruments();
        // Both rows had been set to 0 s by their last frame; one tick takes each to 1 s.
        QCOMPARE(f.ui.tcuSecondsField->text(), QString("1s"));
        QCOMPARE(f.ui.sensor1SecondsField->text(), QString("1s"));
    }

    // The bracket "x" is too short to hold a value. The frame still counts as a sign of life: its
    // signal strength is taken over and only the reading stays.
    void unreadableValueKeepsTheReading() {
        Fixture f;
        f.connect1234();
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
        QTRY_COMPARE_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->value(), 50, 10000);
        f.feed(frameMessage("RX", 12, 34, 0, 0, "x", "/234"));
        // The strength changes from 10, as for the sent frame, to 0. Waiting for this proves that
        // the second frame has been handled before the brightness is checked.
        QTRY_COMPARE_WITH_TIMEOUT(f.ui.tcuRSSIGauge->value(), 0, 10000);
        QCOMPARE(f.ui.tcuBrightnessGauge->value(), 50);
        QCOMPARE(f.ui.tcuBrightnessGauge->text(), QString("50%"));
    }

    // One frame differs in the first address number, the other in the second (35 is neither 34 nor
    // 134). Either difference is enough to drop a frame.
    void otherAddressesAreHidden() {
        Fixture f;
        f.connect1234();
        f.feed(frameMessage("TX", 13, 34, 0, 0, "xy128"));
        f.feed(frameMessage("RX", 12, 35, 0, 0, "xy128", "/100"));
        // Checked without waiting, because the filter works before the queue: a foreign frame is
        // neither queued nor logged.
        QVERIFY(f.window.queue().empty());
        QVERIFY(!f.log().contains("[#TX/"));
        QVERIFY(!f.log().contains("[#RX/"));
        QVERIFY(!f.ui.tcuBrightnessGauge->isEnabled());
    }

    void newSecondIdentifierClearsBothRows() {
        Fixture f;
        f.connect1234();
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
        f.feed(frameMessage("RX", 12, 134, 30, 4, "zz", "/234"));
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.sensor1ReadingGauge->isEnabled() && f.ui.tcuBrightnessGauge->isEnabled(), 10000);
        // id2_3 is the last digit, so one click takes 34 to 35 and the filter with it.
        f.ui.id2_3->upButton()->click();
        QCOMPARE(f.window.id2().value(), 35);
        QCOMPARE(f.window.monitor().filter2(), 35);
        QVERIFY(f.log().endsWith("<<FILTER>>: 012.035"));
        QVERIFY(!f.ui.tcuBrightnessGauge->isEnabled());
        QVERIFY(!f.ui.sensor1ReadingGauge->isEnabled());
        QCOMPARE(f.ui.tcuBrightnessGauge->value(), 0);
        // A cleared sensor gauge stands at -100, a cleared TCU gauge at 0, and the seconds field
        // is empty, not "0s".
        QCOMPARE(f.ui.sensor1ReadingGauge->value(), -100);
        QCOMPARE(f.ui.sensor1SecondsField->text(), QString());
        // Frames of the old sensor no longer pass.
        f.feed(frameMessage("RX", 12, 134, 30, 4, "zz", "/234"));
        // With the filter at 35 the sensor would have to send as 135, so a frame of 134 is dropped
        // before it reaches the queue.
        QVERIFY(f.window.queue().empty());
        // Later news of the TCU keeps the operator's choice.
        f.feed(info("{\"event\":\"init_done\"}"));
        f.feed(channelsEvent({0, 1}));
        QCOMPARE(f.window.id2().value(), 35);
        QCOMPARE(f.window.monitor().filter2(), 35);
    }

    // An open box runs an event loop of its own. Frames must still be worked off in it, otherwise
    // the readings would stand still until somebody answers the box.
    void framesUpdateWhileABoxIsOpen() {
        Fixture f;
        f.connect1234();
        bool fed = false;
        bool updatedWhileOpen = false;
        f.boxes.whileOpen([&](QMessageBox*) {
            if (!fed) {
                fed = true;
                f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
            }
            // Evaluated at each call while the box is open. The box is held until the gauge has
            // come on, which proves the update happened before the answer.
            updatedWhileOpen = f.ui.tcuBrightnessGauge->isEnabled();
            return updatedWhileOpen;
        });
        // The unknown event is only a means to open a box.
        f.feed(info("{\"event\":\"sunrise\"}"));
        QTRY_VERIFY_WITH_TIMEOUT(fed && !f.boxes.openBox(), 20000);
        QVERIFY(updatedWhileOpen);
        QCOMPARE(f.ui.tcuBrightnessGauge->value(), 50);
        QCOMPARE(f.boxes.seen().size(), 1);
    }

    void steadyPostsStillReachTheGauges() {
        // Posts 2 ms apart: a timer re-armed by every post would never fire.
        Fixture f;
        f.connect1234();
        // Declared after the fixture, so the timer is gone before the window it feeds.
        QTimer poster;
        int n = 0;
        QObject::connect(&poster, &QTimer::timeout, [&] {
            // The remainder keeps the value between 0 and 255, also when the test has to wait for
            // more than 256 posts.
            f.feed(frameMessage("TX", 12, 34, 0, 0, "xy" + QByteArray::number(n++ % 256)));
        });
        poster.start(2);
        // Posting goes on during the wait. The gauge can only come on if the queue is worked off
        // between posts and not after a pause in them.
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->isEnabled(), 10000);
        poster.stop();
    }

    void emptyQueueAtATimerRunChangesNothing() {
        Fixture f;
        f.connect1234();
        // Calls the timer's work by hand with nothing queued. An empty queue is normal and must
        // not be taken for a lost connection.
        f.window.workOffQueue();
        QVERIFY(!f.window.isDetached());
        QVERIFY(f.window.driver());
        QVERIFY(f.window.queue().empty());
    }

    // A new driver numbers its channels afresh: the selection stays with
    // the TCU, known by its USB serial or, without one, by its radio address.
    void theSelectionFollowsTheTcuAcrossANewDriver_data() {
        QTest::addColumn<bool>("serials");
        QTest::newRow("by USB serial") << true;
        QTest::newRow("by radio address") << false;
    }
    // A is the TCU with address 34 and B the one with 35. B is selected as channel 1, and after
    // the restart it must still be selected although it is channel 0 then.
    void theSelectionFollowsTheTcuAcrossANewDriver() {
        QFETCH(bool, serials);
        Fixture f;
        f.window.attachDriver();
        f.feed(serials ? channelsWithSerials({{0, "A0001"}, {1, "B0002"}}) : channelsEvent({0, 1}));
        f.feed(connectOn(0, 34, 0xA, "/dev/ttyUSB0"));
        f.feed(connectOn(1, 35, 0xB, "/dev/ttyUSB1"));
        f.feed(info("{\"event\":\"init_done\"}"));
        f.window.selectChannel(1);
        QCOMPARE(digits(f.ui.id2_1, f.ui.id2_2, f.ui.id2_3), QString("035"));

        // The driver again: B is channel 0 now, A channel 1.
        f.window.detachDriver();
        f.window.attachDriver();
        f.feed(serials ? channelsWithSerials({{0, "B0002"}, {1, "A0001"}}) : channelsEvent({0, 1}));
        // With serials the TCU is recognised as soon as the list arrives. Without them it takes
        // the connect_indication, which brings the radio address, so in that row the check has to
        // wait until later.
        if (serials) QCOMPARE(f.window.selectedChannel(), 0);
        // Channel 1 reports first, so the right selection cannot come about by simply taking the
        // first TCU that connects.
        f.feed(connectOn(1, 34, 0xA, "/dev/ttyUSB1"));
        f.feed(connectOn(0, 35, 0xB, "/dev/ttyUSB0"));
        f.feed(info("{\"event\":\"init_done\"}"));
        QCOMPARE(f.window.selectedChannel(), 0);
        QCOMPARE(digits(f.ui.id2_1, f.ui.id2_2, f.ui.id2_3), QString("035"));
        QCOMPARE(f.ui.tcuTable->selectedItems().first()->row(), 0);
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB0: connected"));
        // The operator's next choice is followed from then on.
        f.window.selectChannel(1);
        // The same list again must not bring back the earlier choice; what was remembered across
        // the restart has done its work.
        f.feed(serials ? channelsWithSerials({{0, "B0002"}, {1, "A0001"}}) : channelsEvent({0, 1}));
        QCOMPARE(f.window.selectedChannel(), 1);
    }

    // varnod's driver starts again (a greeter on the same connection) and
    // numbers the TCUs the other way round: each TCU's units stay with it.
    void theUnitsOfEachTcuStayWithItWhenANewRunNumbersThemAfresh() {
        Fixture f;
        f.window.attachDriver();
        f.feed(channelsWithSerials({{0, "A0001"}, {1, "B0002"}}));
        f.feed(connectOn(0, 34, 0xA, "/dev/ttyUSB0"));
        f.feed(connectOn(1, 35, 0xB, "/dev/ttyUSB1"));
        f.feed(info("{\"event\":\"init_done\"}"));
        // Each TCU receives one frame of a unit with its own address, so the two sets of units can
        // be told apart.
        f.feed(frameMessage("RX", 12, 34, 0, 0, "GI100", "/150", 0));
        f.feed(frameMessage("RX", 12, 35, 0, 0, "GI100", "/150", 1));
        // A reference, so the lines below see the units as they are after the new run without
        // asking the tab again.
        const client::SiteUnits& units = f.window.unitsTab()->units();
        // The key is the address in the frame built by frameMessage(): 012.034.056.078.
        QVERIFY(units.find(0) && units.find(0)->find({12, 34, 56, 78}));

        f.feed(info("{\"event\":\"greeter\",\"data\":{\"version\":\"1\"}}"));
        f.feed(channelsWithSerials({{0, "B0002"}, {1, "A0001"}}));
        QVERIFY(units.find(0) && units.find(0)->find({12, 35, 56, 78}));
        QVERIFY(units.find(1) && units.find(1)->find({12, 34, 56, 78}));
        // The units must move and not be copied: the old number may not keep those of the other
        // TCU.
        QVERIFY(!units.find(0)->find({12, 34, 56, 78}));
        QVERIFY(!units.find(1)->find({12, 35, 56, 78}));
    }

    // A replug on another port: the list shows the port of the latest
    // connect_indication at once, not the one the last "channels" had.
    void theNewPortShowsAtOnce() {
        Fixture f;
        f.window.attachDriver();
        f.feed(channelsWithSerials({{0, "A0001"}}));
        f.feed(connectOn(0, 34, 0xA, "/dev/ttyUSB0"));
        f.feed(info("{\"event\":\"init_done\"}"));
        f.feed(disconnectIndication(0));
        // No new "channels" comes in between, so the port can only be taken from this event.
        f.feed(connectOn(0, 34, 0xA, "/dev/ttyUSB7"));
        QCOMPARE(f.ui.tcuTable->item(0, 1)->text(), QString("/dev/ttyUSB7"));
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB7: connected"));
    }

    // A command that timed out marks its TCU "not answering" in the list
    // until the TCU answers a command again.
    void aTimedOutTcuShowsNotAnsweringUntilItAnswers() {
        Fixture f;
        f.connect1234();
        // Set in advance, because the failures fed below open boxes while the test is running.
        f.boxes.answer("Error", QMessageBox::Ok);
        // Written out by hand because exceptionMessage() uses the event id, while this is the
        // failed answer to a command with an id of its own.
        f.feed("{\"ch\":0,\"exception\":\"Timeout waiting for ACK\",\"id\":\"other-1\",\"tm\":5}");
        QCOMPARE(f.ui.tcuTable->item(0, 4)->text(), QString("not answering"));
        QCOMPARE(f.ui.tcuStateLabel->text(), QString("TCU 0 on /dev/ttyUSB0: not answering"));
        // Another failure is no news of its silence.
        f.feed("{\"ch\":0,\"exception\":\"Invalid response\",\"id\":\"other-2\",\"tm\":6}");
        QCOMPARE(f.ui.tcuTable->item(0, 4)->text(), QString("not answering"));
        // A result for the channel is enough, whatever command it answers: the TCU has spoken
        // again.
        f.feed("{\"ch\":0,\"id\":\"other-3\",\"result\":1,\"tm\":7}");
        QCOMPARE(f.ui.tcuTable->item(0, 4)->text(), QString("connected"));
    }

    // F5 reads the tab in front, Ctrl+F goes to the log's search, Ctrl+S
    // saves the log and says where; whichever tab is in front.
    void windowWideKeys() {
        Fixture f;
        f.connect1234();
        // Shortcuts and the focus checked below work only in the active window.
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        auto* tcu = f.window.findChild<gui::TcuTab*>();
        auto* brightness = f.window.findChild<gui::BrightnessTab*>();
        QVERIFY(tcu && brightness);
        f.ui.tabWidget->setCurrentWidget(brightness);
        QVERIFY(brightness->readFixedButton()->isEnabled());
        QTest::keyClick(&f.window, Qt::Key_F5);
        // A button is disabled while its reading is under way, so this shows that F5 has started
        // all three readings of the tab.
        QVERIFY(!brightness->readFixedButton()->isEnabled());
        QVERIFY(!brightness->readMaximumButton()->isEnabled());
        QVERIFY(!brightness->readControlSettingButton()->isEnabled());
        // The tab behind must not be read; its button stays enabled.
        QVERIFY(tcu->readClockButton()->isEnabled());
        f.ui.tabWidget->setCurrentWidget(tcu);
        QTest::keyClick(&f.window, Qt::Key_F5);
        QVERIFY(!tcu->readClockButton()->isEnabled());
        QVERIFY(!tcu->readIdentityButton()->isEnabled());

        // The search field is on the monitor tab, so the key has to bring that tab to the front
        // before it can set the focus.
        QTest::keyClick(&f.window, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(f.ui.tabWidget->currentWidget(), f.ui.monitorTab);
        QCOMPARE(QApplication::focusWidget(), f.ui.logView->searchField());

        f.ui.tabWidget->setCurrentWidget(brightness);
        QString proposed;
        // Takes the place of the file dialog, which would stop the test. The name is returned
        // without a suffix, and the file must be saved as site-log.log.
        f.ui.logView->setFileChooser([&](const QString& name) {
            proposed = name;
            return f.dir.filePath("site-log");
        });
        QTest::keyClick(&f.window, Qt::Key_S, Qt::ControlModifier);
        // The proposed name holds eight and then six digits, so logs saved one after another do
        // not propose the same name.
        QVERIFY2(QRegularExpression("/varno-\\d{8}-\\d{6}\\.log$").match(proposed).hasMatch(), qPrintable(proposed));
        QVERIFY(QFile::exists(f.dir.filePath("site-log.log")));
        QVERIFY2(f.window.statusBar()->currentMessage().startsWith("Log saved to " + f.dir.filePath("site-log.log")),
                 qPrintable(f.window.statusBar()->currentMessage()));
    }

    // Every tab and every button in view has a mnemonic of its own, in
    // both languages: Alt and a letter reach each without ambiguity.
    void everyTabAndButtonHasItsOwnMnemonic_data() {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }
    void everyTabAndButtonHasItsOwnMnemonic() {
        QFETCH(bool, german);
        // Created before the fixture, so the window is built in German and is gone before the
        // translation is removed.
        std::unique_ptr<guitest::German> language(german ? new guitest::German : nullptr);
        QVERIFY(!german || language->installed());
        Fixture f;
        f.connect1234();
        for (int t = 0; t < f.ui.tabWidget->count(); ++t) {
            f.ui.tabWidget->setCurrentIndex(t);
            // Starts empty for each tab: buttons on different tabs may share a letter because they
            // are never in view together.
            QMap<QString, QString> owner;
            // Records who owns a letter and fails when there is none or it is already taken. The
            // checks leave only this function, so the loop goes on and can report further clashes.
            auto claim = [&](const QString& text) {
                const QString letter = mnemonicOf(text);
                QVERIFY2(!letter.isEmpty(), qPrintable("no mnemonic: " + text));
                QVERIFY2(!owner.contains(letter), qPrintable(text + " and " + owner.value(letter) + " share " + letter));
                owner.insert(letter, text);
            };
            // The tab labels are in view whichever tab is in front, so their letters are taken for
            // every page.
            for (int i = 0; i < f.ui.tabWidget->count(); ++i) claim(f.ui.tabWidget->tabText(i));
            // Buttons without text, such as those with only an icon, cannot have a mnemonic and
            // are passed over.
            for (QPushButton* b : f.window.findChildren<QPushButton*>())
                if (b->isVisibleTo(&f.window) && !b->text().isEmpty()) claim(b->text());
        }
    }

    // The window fits a 1024 x 600 screen: its minimum height with a title
    // bar at most 560 px, in both languages; a picture of every tab at
    // that size, and full screen.
    void fitsASmallScreen_data() {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }
    void fitsASmallScreen() {
        QFETCH(bool, german);
        std::unique_ptr<guitest::German> language(german ? new guitest::German : nullptr);
        Fixture f;
        f.connect1234();
        // The title bar a desktop adds, where the platform reports none.
        constexpr int kTitleBar = 32;
        // Takes the frame the platform reports if it is higher than 32 px. With none reported the
        // window may have 1024 x 568 of a 1024 x 600 screen.
        const int frame = std::max(kTitleBar, f.window.frameGeometry().height() - f.window.height());
        const QSize least = f.window.minimumSizeHint();
        QVERIFY2(least.height() + frame <= 560, qPrintable(QString::number(least.height())));
        QVERIFY2(least.width() <= 1024, qPrintable(QString::number(least.width())));
        for (const QSize& size : {QSize(1024, 600 - frame), QSize(1920, 1080 - frame)}) {
            f.window.resize(size);
            // The window would stay larger than asked if some tab needed more room, so the exact
            // size proves that the content fits.
            QCOMPARE(f.window.size(), size);
            for (int t = 0; t < f.ui.tabWidget->count(); ++t) {
                f.ui.tabWidget->setCurrentIndex(t);
                QWidget* tab = f.ui.tabWidget->currentWidget();
                QCoreApplication::processEvents();
                // Nothing of the tab is cut off.
                QVERIFY2(tab->height() >= tab->minimumSizeHint().height(), qPrintable(f.ui.tabWidget->tabText(t)));
                // Fields for a number or a short text are not stretched
                // across the screen.
                for (QWidget* field : tab->findChildren<QWidget*>()) {
                    if (!qobject_cast<QAbstractSpinBox*>(field) && !qobject_cast<QLineEdit*>(field)) continue;
                    // A spin box contains a line edit of its own, which would otherwise be
                    // measured a second time; the box around it counts.
                    if (!field->isVisible() || qobject_cast<QAbstractSpinBox*>(field->parentWidget())) continue;
                    // Twice the natural width is allowed, but at least 400 px: a field that asks
                    // for 120 px may have 400, one that asks for 250 may have 500.
                    QVERIFY2(field->width() <= std::max(400, 2 * field->sizeHint().width()),
                             qPrintable(QString("%1 on %2: %3 px wide")
                                            .arg(field->objectName(), f.ui.tabWidget->tabText(t))
                                            .arg(field->width())));
                }
                // Size, tab and language are all in the name, for example 1024x568-monitor, so the
                // pictures of the rows do not overwrite each other.
                const QString name = QString("%1x%2-%3%4")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(gui::PadTab::withoutMnemonic(f.ui.tabWidget->tabText(t)).toLower())
                                         .arg(german ? "-de" : "");
                QVERIFY(f.window.grab().save(screenshotPath(name)));
            }
        }
    }

    // A geometry saved on a screen that is gone, or pushed off, comes back
    // with its title bar on a screen; one on the screen stays where it was.
    void geometryOffTheScreensComesBack_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("kept");
        QTest::newRow("on the screen") << QPoint(40, 30) << true;
        QTest::newRow("far right and down") << QPoint(5000, 4000) << false;
        QTest::newRow("title bar above the top") << QPoint(40, -300) << false;
        QTest::newRow("off to the left") << QPoint(-3000, 40) << false;
    }
    void geometryOffTheScreensComesBack() {
        QFETCH(QPoint, at);
        QFETCH(bool, kept);
        QString saved;
        {
            // This window only serves to produce a saved geometry for the position. It is
            // destroyed before the second window is built.
            Fixture before;
            before.window.move(at);
            // The same form as in the settings file: the bytes of saveGeometry() as Base64 text.
            saved = QString::fromLatin1(before.window.saveGeometry().toBase64());
        }
        QTemporaryDir dir;
        gui::Settings settings;
        settings.fileName = dir.filePath("pad.cnf");
        settings.winGeometry = saved;
        gui::MainWindow window;
        // The geometry is handed over before the window is shown, so the window appears in its
        // corrected place at once.
        window.setSettings(&settings);
        window.show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        // A point 10 px inside the upper left corner of the frame lies in the title bar. If it is
        // on the screen, the window can be taken hold of and moved.
        QVERIFY2(screen.contains(QPoint(frame.left() + 10, frame.top() + 10)),
                 qPrintable(QString("%1,%2").arg(frame.left()).arg(frame.top())));
        // Only a position that was good has to be kept exactly; for the others it is enough to be
        // reachable.
        if (kept) QCOMPARE(window.pos(), at);
    }

    // The focus is framed where it is, thick enough to see.
    void theFocusIsFramed() {
        Fixture f;
        f.connect1234();
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        auto* frame = f.window.findChild<gui::FocusFrame*>();
        QVERIFY(frame);
        f.ui.exitButton->setFocus();
        // The frame follows the focus with some delay, so the test waits for it before taking the
        // picture.
        QTRY_COMPARE_WITH_TIMEOUT(frame->framed(), static_cast<QWidget*>(f.ui.exitButton), 5000);
        QVERIFY(frame->isVisible());
        const QImage shot = f.window.grab().toImage();
        // A point 2 px to the left of the button, halfway up: outside the button itself, where the
        // frame has to be drawn.
        const QPoint left = f.ui.exitButton->mapTo(&f.window, QPoint(0, f.ui.exitButton->height() / 2)) - QPoint(2, 0);
        const QColor seen = shot.pixelColor(left);
        const QColor highlight = f.window.palette().color(QPalette::Active, QPalette::Highlight);
        // Sums the differences of the three colours. 29 in each gives 87 and passes, 30 in each
        // gives 90 and fails, so slight blending at the edge is allowed.
        const int distance = std::abs(seen.red() - highlight.red()) + std::abs(seen.green() - highlight.green()) +
                             std::abs(seen.blue() - highlight.blue());
        QVERIFY2(distance < 90, qPrintable(seen.name() + " vs " + highlight.name()));
        QVERIFY(shot.save(screenshotPath("focus")));
        f.ui.tabWidget->setCurrentWidget(f.ui.monitorTab);
        f.ui.logView->searchField()->setFocus();
        // The frame must also follow the focus to a widget on another tab.
        QTRY_COMPARE_WITH_TIMEOUT(frame->framed(), static_cast<QWidget*>(f.ui.logView->searchField()), 5000);
    }

    void killedDriverLosesTheConnection_data() {
        QTest::addColumn<bool>("again");
        QTest::newRow("try again") << true;
        QTest::newRow("give up") << false;
    }

    void killedDriverLosesTheConnection() {
        QFETCH(bool, again);
        Fixture f;
        // The answer is set before the driver is killed, because the box may open as soon as the
        // test waits.
        f.boxes.answer("Connection lost", again ? QMessageBox::Yes : QMessageBox::No);
        f.connect1234();
        gui::Driver* first = f.window.driver();
        const qint64 pid = first->process()->processId();
        // Checked before the kill below: with process id 0 the signal would go to the whole
        // process group of the test.
        QVERIFY(pid > 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(f.boxes.count("Connection lost") == 1 && !f.boxes.openBox(), 10000);
        // One incident, one box: what happened, the raw lines under it, the question.
        QCOMPARE(f.boxes.seen().size(), 1);
        const guitest::SeenBox box = f.boxes.seen().at(0);
        // The operator gets one sentence with the signal number, and the question whether to try
        // again stands apart from it.
        QCOMPARE(box.text, QString("The driver crashed (signal 9)."));
        QCOMPARE(box.informative, QString("Try again?"));
        // 1 is Qt's number for a crashed process. In the exit line below, 9 is the signal and the
        // 1 after the slash means that the program did not end normally.
        QVERIFY2(box.details.contains("<<ERROR>>Driver error: " VARNO_FAKE_DRIVER ", [Error 1]"), qPrintable(box.details));
        QVERIFY2(box.details.contains("<<EVENT>>Driver exit: [Exit code 9/1]"), qPrintable(box.details));
        // The raw tagged lines still reach the monitor.
        QVERIFY(f.log().contains("<<EVENT>>Driver exit: [Exit code 9/1]"));
        QVERIFY(f.window.isVisible());
        if (again) {
            // After "Yes" a new process must be running, and its state starts again from the
            // beginning.
            QVERIFY(!f.window.isDetached());
            QVERIFY(f.window.driver());
            QCOMPARE(f.window.driver()->process()->state(), QProcess::Running);
            QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: starting"));
        } else {
            // After "No" the window stays open but without a driver, with a normal cursor and
            // locked fields, so the log can still be read.
            QVERIFY(f.window.isDetached());
            QVERIFY(!f.window.driver());
            QCOMPARE(f.window.cursor().shape(), Qt::ArrowCursor);
            QVERIFY(!f.ui.id2_1->isEnabled());
            QCOMPARE(f.ui.driverStateLabel->text(), QString("Driver: stopped"));
        }
        // Losing the driver is no failure of the program itself, whichever answer was given.
        QCOMPARE(f.window.exitCode(), 0);
    }

    void driverExitIsOneReadableBox() {
        // Set before attachDriver(), because the process takes over the environment when it
        // starts.
        qputenv("VARNO_FAKE_EXIT", "15");
        Fixture f;
        f.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(f.boxes.count("Connection lost") == 1 && !f.boxes.openBox(), 10000);
        QCOMPARE(f.boxes.seen().size(), 1);
        QCOMPARE(f.boxes.seen().at(0).text, QString("The driver stopped (exit code 15)."));
        // 15 is the exit code, and the 0 after the slash means a normal end, so the text says
        // "stopped" and not "crashed".
        QCOMPARE(f.boxes.seen().at(0).details, QString("<<EVENT>>Driver exit: [Exit code 15/0]"));
        QVERIFY(f.window.isDetached());
    }

    void failedReattachEndsTheProgram() {
        Fixture f;
        f.boxes.answer("Connection lost", QMessageBox::Yes);
        f.connect1234();
        // Changed while the first driver is running. Trying again reads the path from the settings
        // anew and so finds a program that does not exist.
        f.settings.driver = f.dir.filePath("gone/VarnoTCU");
        ::kill(static_cast<pid_t>(f.window.driver()->process()->processId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!f.window.isVisible(), 10000);
        QCOMPARE(f.window.exitCode(), 1);
        // The last box is looked at because the one about the lost connection came before it.
        QCOMPARE(f.boxes.seen().last().text,
                 f.settings.driver + ": Unable to attach driver\nNo such file or directory");
    }

    void closeSendsQuitAndSavesTheWindow() {
        QTemporaryDir dir;
        qputenv("VARNO_FAKE_RECORD", dir.filePath("stdin").toLocal8Bit());
        Fixture f;
        f.connect1234();
        // The settings are written on closing and not earlier, so the file found afterwards must
        // come from the click on Exit.
        QVERIFY(!QFile::exists(f.settings.fileName));
        QTest::mouseClick(f.ui.exitButton, Qt::LeftButton);
        QVERIFY(!f.window.isVisible());
        QVERIFY(f.window.isDetached());
        QCOMPARE(f.window.exitCode(), 0);
        // Both numbers are 0: the driver ended normally after quit and was not killed.
        QVERIFY(f.log().contains("<<EVENT>>Driver exit: [Exit code 0/0]"));
        QFile record(dir.filePath("stdin"));
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The whole input is compared, so quit must be the only command sent and must come once.
        // Byte 2 and a newline end a command.
        QCOMPARE(record.readAll(), QByteArray("{\"cmd\":\"quit\"}\x02\n"));
        // The exit line reached no box: the window had detached before.
        QVERIFY(f.boxes.seen().isEmpty());

        gui::Settings saved;
        saved.load(f.settings.fileName);
        QCOMPARE(saved.driver, QString(VARNO_FAKE_DRIVER));
        QVERIFY(!saved.winGeometry.isEmpty());
        QVERIFY(!saved.winState.isEmpty());
        gui::MainWindow other;
        // Both calls return false for data that is not a saved geometry or state, so this proves
        // that the settings file keeps them intact. The 0 is the version, which has to match the
        // one used for saving.
        QVERIFY(other.restoreGeometry(QByteArray::fromBase64(saved.winGeometry.toLatin1())));
        QVERIFY(other.restoreState(QByteArray::fromBase64(saved.winState.toLatin1()), 0));
    }

    void garbageGeometryLeavesAUsableWindow() {
        QTemporaryDir dir;
        gui::Settings settings;
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = VARNO_FAKE_DRIVER;
        // Neither value is a saved geometry or state. Such text can get into a settings file
        // edited by hand and must neither open a box nor keep the window from showing.
        settings.winGeometry = "%%% not base64 %%%";
        settings.winState = "AAAA";
        gui::MainWindow window;
        guitest::BoxAnswerer boxes;
        window.setSettings(&settings);
        window.show();
        QVERIFY(window.isVisible());
        window.attachDriver();
        QVERIFY(window.driver());
        window.close();
        QVERIFY(boxes.seen().isEmpty());
        // close() has replaced the unusable text in the settings with the real geometry, so the
        // next start finds a good one.
        QVERIFY(window.restoreGeometry(QByteArray::fromBase64(settings.winGeometry.toLatin1())));
    }

    void attachFailuresEndTheProgram_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("text");
        QTest::newRow("none configured") << "" << "No driver configured";
        QTest::newRow("missing program") << "/nonexistent/VarnoTCU"
                                         << "/nonexistent/VarnoTCU: Unable to attach driver\nNo such file or directory";
        // A name without a path is searched for in PATH; not finding it there must give the same
        // message as a wrong path.
        QTest::newRow("missing bare name") << "varno-no-such-driver"
                                           << "varno-no-such-driver: Unable to attach driver\nNo such file or directory";
    }

    // A driver that cannot be started at the first attempt leaves nothing to work with: one box,
    // then the window closes and the exit code is 1. There is no question whether to try again.
    void attachFailuresEndTheProgram() {
        QFETCH(QString, driver);
        QFETCH(QString, text);
        Fixture f(driver);
        f.window.attachDriver();
        QVERIFY(!f.window.isVisible());
        QCOMPARE(f.window.exitCode(), 1);
        QVERIFY(!f.window.driver());
        QVERIFY(f.window.isDetached());
        QCOMPARE(f.window.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(f.boxes.seen().size(), 1);
        QCOMPARE(f.boxes.seen().at(0).title, QString("Error"));
        QCOMPARE(f.boxes.seen().at(0).text, text);
    }

    void driverIgnoringQuitIsKilledOnClose() {
        qputenv("VARNO_FAKE_IGNORE_QUIT", "1");
        guitest::LogCapture log;
        Fixture f;
        gui::Driver::Bounds bounds;
        // Shortens the wait after quit to 300 ms so that the test does not take the full time. It
        // is set before connect1234() attaches the driver.
        bounds.quitMs = 300;
        f.window.setDriverBounds(bounds);
        f.connect1234();
        // Noted before close(), because afterwards the window has no driver left to ask.
        const qint64 pid = f.window.driver()->process()->processId();
        f.window.close();
        QVERIFY(log.contains("Process didn't finish, kill"));
        // A process that was killed but not waited for would still have its entry under /proc. A
        // missing entry proves that it is gone for good.
        QVERIFY(!QFile::exists(QString("/proc/%1").arg(pid)));
        QVERIFY(f.boxes.seen().isEmpty());
    }
};

// Creates the QApplication and runs all the tests. The moc file is included after it because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
