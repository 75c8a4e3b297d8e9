// VarnoPad with the real VarnoTCU against simulated TCUs: the driver finds
// them as CP210x ports in a private sysfs tree, and the window shows what
// they report: one TCU, two selected in turn, none, one lost and plugged
// back, and the driver's end.
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <vector>

#include "BoxAnswerer.h"
#include "gui/widgets/BcdWidget.h"
#include "gui/monitor/LogView.h"
#include "gui/TcuTable.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Startup.h"
#include "sim/Simulator.h"
#include "sim/Site.h"

namespace {

// Milliseconds allowed for a driver to come up, and for a lost TCU to be connected again. It is an
// upper bound: the QTRY macros go on as soon as their condition holds.
constexpr int kInitBound = 60000;

// Joins the three digit fields of one identifier: "0", "3" and "4" give "034".
QString digits(gui::BcdWidget* a, gui::BcdWidget* b, gui::BcdWidget* c) {
    return a->lineEdit()->text() + b->lineEdit()->text() + c->lineEdit()->text();
}

// TCUs at 12.34, 12.35, ..., each plugged in as a CP210x port for the driver;
// any of them can be unplugged and plugged back.
struct Installation {
    sim::Site site;

    // The tree is built first and then named in the environment, which the driver inherits when it
    // starts. An Installation must therefore exist before the window attaches its driver. The
    // tests declare it before the Pad, so it is also destroyed after it, when the window is
    // already gone.
    explicit Installation(int count) {
        for (int i = 0; i < count; ++i) {
            const int n = site.add();
            site.tcu(n).setClockOffset(std::chrono::seconds(0));
            // The window shows these as "012.034", "012.035" and so on.
            site.tcu(n).setAddress(12, 34 + i);
        }
        qputenv("VARNO_SYSFS_ROOT", QByteArray::fromStdString(site.root()));
    }
    ~Installation() { qunsetenv("VARNO_SYSFS_ROOT"); }
    sim::Simulator& tcu(int n = 0) { return site.tcu(n); }
};

// The order of the members matters: the window is given a pointer to settings, so settings is
// declared before it and destroyed after it, and ui refers to the window's form and is bound once
// the window exists.
struct Pad {
    QTemporaryDir dir;
    gui::Settings settings;
    gui::MainWindow window;
    guitest::BoxAnswerer boxes;
    gui::MainWindowForm& ui;

    Pad() : ui(*window.form()) {
        // A file in the temporary folder, so a test neither reads nor overwrites the user's own
        // settings.
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = QStringLiteral(VARNO_TCU);
        window.setSettings(&settings);
        window.show();
    }
    QString log() const { return ui.logView->historyText(); }
    // The window shows the wait cursor while the driver comes up, so the arrow means it is done.
    // The arrow is also there when no driver is attached, hence the first condition.
    bool initialised() const { return window.driver() && window.cursor().shape() == Qt::ArrowCursor; }
    bool screenshot(const QString& name) {
        // The folder has to exist, or save() would return false. mkpath() also succeeds when it is
        // already there.
        QDir().mkpath(QStringLiteral(VARNO_SCREENSHOT_DIR));
        // Layouts settle on posted events: the picture shows them done.
        QCoreApplication::processEvents();
        return window.grab().save(QDir(QStringLiteral(VARNO_SCREENSHOT_DIR)).filePath(name + ".png"));
    }
    // The TCU shown and everything that reads it are greyed, or all live.
    bool instrumentsEnabled(bool on) const {
        // True just when all the listed widgets are in the state asked for. A mixed state gives
        // false for both true and false, so a test can't replace one question by negating the
        // other.
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 ui.tcuBrightnessGauge, ui.tcuRSSIGauge, ui.sensor1ReadingGauge, ui.tcuLabel, ui.sensor1Label,
                 ui.readingHeader, ui.signalHeader, ui.id2_1, ui.id2_2, ui.id2_3})
            if (w->isEnabled() != on) return false;
        return true;
    }
};


}  // namespace

// Each test starts the real driver through attachDriver(), waits until it is initialised and then
// lets simulated TCUs send frames. What the window shows arrives through the event loop, so
// results are waited for with the QTRY macros; plain checks follow once a later effect has been
// seen. An empty boxes.seen() means that no message box came up unexpectedly.
class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of the tests, so the resources are in place before the first window is
    // built.
    void initTestCase() { gui::initResources(); }

    void twoTcusSelectedInTurn() {
        Installation site(2);
        Pad pad;
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
        QCOMPARE(pad.ui.tcuTable->rowCount(), 2);
        for (int row = 0; row < 2; ++row) QCOMPARE(pad.ui.tcuTable->item(row, 4)->text(), QString("connected"));
        QCOMPARE(pad.ui.driverStateLabel->text(), QString("Driver: ready"));
        QCOMPARE(pad.window.selectedChannel(), 0);
        // The driver numbers the ports in its own order: find each TCU's row.
        QStringList addresses{pad.ui.tcuTable->item(0, 2)->text(), pad.ui.tcuTable->item(1, 2)->text()};
        std::sort(addresses.begin(), addresses.end());
        QCOMPARE(addresses, (QStringList{"012.034", "012.035"}));
        // Finds the simulator behind a row by the address shown there, since row 0 may be either
        // TCU.
        auto tcuOfRow = [&](int row) -> sim::Simulator& {
            return pad.ui.tcuTable->item(row, 2)->text() == "012.034" ? site.tcu(0) : site.tcu(1);
        };
        // The last three characters are the second identifier: "012.034" gives "034".
        auto second = [&](int row) { return pad.ui.tcuTable->item(row, 2)->text().right(3); };
        QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), second(0));

        // The second row's frame is shown on its channel; the gauges follow the first.
        tcuOfRow(1).sendFrame(tcuOfRow(1).tcuFrameNow("TX", 255, -1));
        QTRY_VERIFY_WITH_TIMEOUT(pad.log().contains(": RX[1]: [#TX/"), 20000);
        QVERIFY(!pad.ui.tcuBrightnessGauge->isEnabled());
        tcuOfRow(0).sendFrame(tcuOfRow(0).tcuFrameNow("TX", 128, -1));
        // The gauge is in percent of 255: 128 gives 50, and 255 gives 100.
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuBrightnessGauge->value(), 50, 20000);

        pad.ui.tcuTable->selectRow(1);
        QCOMPARE(pad.window.selectedChannel(), 1);
        QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), second(1));
        QCOMPARE(pad.ui.tcuStateLabel->text().left(6), QString("TCU 1 "));
        // Selecting a TCU does not bring back its earlier frame: the gauge stays greyed until the
        // newly selected one sends again.
        QVERIFY(!pad.ui.tcuBrightnessGauge->isEnabled());
        tcuOfRow(1).sendFrame(tcuOfRow(1).tcuFrameNow("TX", 255, -1));
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuBrightnessGauge->value(), 100, 20000);
        // Its sensor moves the sensor row of the TCU shown.
        tcuOfRow(1).sendFrame(tcuOfRow(1).sensorFrameNow(100, 234));
        QTRY_VERIFY_WITH_TIMEOUT(pad.ui.sensor1ReadingGauge->isEnabled(), 20000);
        QCOMPARE(pad.ui.sensor1ReadingGauge->value(), 52);

        pad.ui.tcuTable->selectRow(0);
        QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), second(0));
        tcuOfRow(0).sendFrame(tcuOfRow(0).tcuFrameNow("TX", 128, -1));
        // The gauge last stood at 100 for the other TCU, so 50 can only come from this new frame.
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuBrightnessGauge->value(), 50, 20000);
        QVERIFY(pad.boxes.seen().isEmpty());
    }

    void noTcuKeepsTheWindowAndSaysSo() {
        Installation site(0);
        Pad pad;
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        QCOMPARE(pad.ui.noticeLabel->text(), QString("No TCU found. Plug one in; the list updates by itself"));
        // isVisibleTo() tells whether the label would show within this window, whatever the state
        // of the window itself. The identifier fields are hidden in the same sense, as there is no
        // address to show.
        QVERIFY(pad.ui.noticeLabel->isVisibleTo(&pad.window));
        QVERIFY(!pad.ui.id1_1->isVisibleTo(&pad.window));
        QCOMPARE(pad.ui.driverStateLabel->text(), QString("Driver: ready"));
        QVERIFY(pad.window.isVisible());
        QVERIFY(pad.boxes.seen().isEmpty());
    }

    void unpluggedTcuIsToldInPlainWords() {
        Installation site(1);
        Pad pad;
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        // Read while the TCU is still connected, because the notice must name this port.
        const QString port = pad.ui.tcuTable->item(0, 1)->text();
        QVERIFY(!port.isEmpty());
        // The simulator itself hangs up here; the next test goes through the site's unplug()
        // instead.
        site.tcu().hangUp();
        // The driver reports the loss; the window says so once, in its notice.
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuTable->item(0, 4)->text(), QString("lost"), 20000);
        QVERIFY2(pad.log().contains("disconnect_indication"), qPrintable(pad.log().right(2000)));
        QVERIFY2(pad.ui.noticeLabel->text().startsWith("The TCU on " + port + " is disconnected."),
                 qPrintable(pad.ui.noticeLabel->text()));
        QVERIFY(pad.ui.noticeLabel->isVisibleTo(&pad.window));
        QVERIFY(!pad.ui.tcuBrightnessGauge->isEnabled());
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
        QVERIFY(!pad.boxes.openBox());
    }

    void lostTcuGreysOutAndComesBack() {
        Installation site(1);
        Pad pad;
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
        QCOMPARE(pad.ui.tcuTable->item(0, 4)->text(), QString("connected"));
        const QString port = pad.ui.tcuTable->item(0, 1)->text();
        QVERIFY(!port.isEmpty());
        site.tcu().sendFrame(site.tcu().tcuFrameNow("TX", 128, -1));
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuBrightnessGauge->value(), 50, 20000);
        site.tcu().sendFrame(site.tcu().sensorFrameNow(100, 234));
        QTRY_VERIFY_WITH_TIMEOUT(pad.ui.sensor1ReadingGauge->isEnabled(), 20000);
        // Both frames are needed first: the gauges come alive with their own frames, and greying
        // them out proves nothing unless they were live before.
        QVERIFY(pad.instrumentsEnabled(true));

        // The cable pulled: the list, the state line and the notice say it is
        // lost and waited for; everything that reads it is greyed; no box.
        site.site.unplug(0);
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuTable->item(0, 4)->text(), QString("lost"), 20000);
        QVERIFY2(pad.log().contains("disconnect_indication"), qPrintable(pad.log().right(2000)));
        QVERIFY(pad.instrumentsEnabled(false));
        // The list itself stays usable; just the widgets that read the lost TCU are greyed.
        QVERIFY(pad.ui.tcuTable->isEnabled());
        QCOMPARE(pad.ui.tcuStateLabel->text(), "TCU 0 on " + port + ": lost");
        const QString notice = pad.ui.noticeLabel->text();
        QVERIFY2(notice.startsWith("The TCU on " + port + " is disconnected. VarnoPad waits for it to come back."),
                 qPrintable(notice));
        QVERIFY(pad.ui.noticeLabel->isVisibleTo(&pad.window));
        QCOMPARE(pad.ui.driverStateLabel->text(), QString("Driver: ready"));
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
        QVERIFY(!pad.boxes.openBox());
        QVERIFY(pad.screenshot("lost"));

        // Plugged back: the same channel is connected again, the notice goes,
        // and the gauges follow the TCU's frames once more.
        site.site.plug(0);
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuTable->item(0, 4)->text(), QString("connected"), kInitBound);
        QCOMPARE(pad.ui.tcuTable->rowCount(), 1);
        QCOMPARE(pad.window.selectedChannel(), 0);
        // Only the start and the end of the line are compared, so the test does not insist on the
        // same port name after the TCU has come back.
        QVERIFY2(pad.ui.tcuStateLabel->text().startsWith("TCU 0 on ") &&
                     pad.ui.tcuStateLabel->text().endsWith(": connected"),
                 qPrintable(pad.ui.tcuStateLabel->text()));
        QVERIFY(!pad.ui.noticeLabel->isVisibleTo(&pad.window));
        // The identifiers are live again on reconnection, before any frame; the gauges have to
        // wait for the frames below.
        QVERIFY(pad.ui.id2_1->isEnabled() && pad.ui.tcuLabel->isEnabled());
        QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), QString("034"));
        // 255 and not the earlier 128, so the 100 waited for can't be a value left over from
        // before the loss.
        site.tcu().sendFrame(site.tcu().tcuFrameNow("TX", 255, -1));
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuBrightnessGauge->value(), 100, 20000);
        site.tcu().sendFrame(site.tcu().sensorFrameNow(100, 234));
        QTRY_VERIFY_WITH_TIMEOUT(pad.ui.sensor1ReadingGauge->isEnabled(), 20000);
        QCOMPARE(pad.ui.sensor1ReadingGauge->value(), 52);
        QVERIFY(pad.instrumentsEnabled(true));
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
    }

    void showsTheLiveInstallation() {
        Installation site(1);
        Pad pad;
        pad.window.attachDriver();
        QVERIFY(pad.window.driver());
        // Checked straight after attachDriver(), before any waiting has let the driver report that
        // it is ready.
        QCOMPARE(pad.window.cursor().shape(), Qt::WaitCursor);
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));

        // The identifiers are the simulated TCU's address.
        QCOMPARE(digits(pad.ui.id1_1, pad.ui.id1_2, pad.ui.id1_3), QString("012"));
        QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), QString("034"));
        // The first identifier is shown but locked, while the second can be changed, as the last
        // step of this test does.
        QVERIFY(pad.ui.id2_1->isEnabled() && !pad.ui.id1_1->isEnabled());
        QVERIFY(pad.log().contains("<<FILTER>>: 012.034"));

        // A frame the TCU sent: its row shows the value and +10 dBm.
        site.tcu().sendFrame(site.tcu().tcuFrameNow("TX", 128, -1));
        QTRY_VERIFY_WITH_TIMEOUT(pad.ui.tcuBrightnessGauge->isEnabled(), 20000);
        QCOMPARE(pad.ui.tcuBrightnessGauge->value(), 50);
        QCOMPARE(pad.ui.tcuRSSIGauge->value(), 10);
        QVERIFY(pad.log().contains(": RX[0]: [#TX/"));

        // A frame from its sensor moves the sensor row.
        site.tcu().sendFrame(site.tcu().sensorFrameNow(100, 234));
        QTRY_VERIFY_WITH_TIMEOUT(pad.ui.sensor1ReadingGauge->isEnabled(), 20000);
        QCOMPARE(pad.ui.sensor1ReadingGauge->value(), 52);
        QCOMPARE(pad.ui.sensor1ReadingGauge->text(), QString("Zu hell: +52%  "));
        QCOMPARE(pad.ui.sensor1RSSIGauge->value(), 0);

        // Another installation's frame is neither shown nor fed to a row; the
        // next frame of our own shows it was read past.
        site.tcu().sendFrame(sim::tcuFrame("RX", 13, 34, 255, 200));
        // Sent after the foreign frame through the same port, so once its 100 is shown the foreign
        // one has been dealt with, and the log can be searched for it.
        site.tcu().sendFrame(site.tcu().tcuFrameNow("RX", 255, 8));
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuBrightnessGauge->value(), 100, 20000);
        QVERIFY(!pad.log().contains("/013.034."));

        // A new second identifier clears both rows.
        pad.ui.id2_3->upButton()->click();
        QVERIFY(!pad.ui.tcuBrightnessGauge->isEnabled());
        QVERIFY(!pad.ui.sensor1ReadingGauge->isEnabled());
        QCOMPARE(pad.window.monitor().filter2(), 35);
        QVERIFY(pad.boxes.seen().isEmpty());
    }

    void closeQuitsTheDriverAndSavesTheWindow() {
        Installation site(1);
        Pad pad;
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        // The driver is shut down within the click, so the window and the log can be checked at
        // once.
        QTest::mouseClick(pad.ui.exitButton, Qt::LeftButton);
        QVERIFY(!pad.window.isVisible());
        QVERIFY(pad.log().contains("<<TX>>{\"cmd\":\"quit\"}"));
        QVERIFY2(pad.log().contains("<<EVENT>>Driver exit: [Exit code 0/0]"), qPrintable(pad.log().right(2000)));
        // The simulator sees the port closed from its own side, which shows that the driver let go
        // of it.
        QVERIFY(site.tcu().waitDriverClosed(std::chrono::seconds(10)));
        // Loaded into a fresh object, so the values can come only from the file that closing has
        // written.
        gui::Settings saved;
        saved.load(pad.settings.fileName);
        QVERIFY(!saved.winGeometry.isEmpty());
        QCOMPARE(saved.driver, QString(VARNO_TCU));
        QVERIFY(pad.boxes.seen().isEmpty());
    }

    void killedDriverLosesTheConnection_data() {
        QTest::addColumn<bool>("again");
        QTest::newRow("try again") << true;
        QTest::newRow("give up") << false;
    }

    void killedDriverLosesTheConnection() {
        QFETCH(bool, again);
        Installation site(1);
        Pad pad;
        // The answer must be arranged before the driver is killed, since the box comes up while
        // the test is waiting inside the event loop.
        pad.boxes.answer("Connection lost", again ? QMessageBox::Yes : QMessageBox::No);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        ::kill(static_cast<pid_t>(pad.window.driver()->process()->processId()), SIGKILL);
        // Waits until the box has been seen and closed again, so what follows the answer has begun
        // before the checks.
        QTRY_VERIFY_WITH_TIMEOUT(pad.boxes.count("Connection lost") == 1 && !pad.boxes.openBox(), 20000);
        // One readable box for the driver's end, the raw lines under it.
        QCOMPARE(pad.boxes.seen().size(), 1);
        // The same end as "[Exit code 9/1]" in the details: 9 is the signal and 1 the crash
        // status, put into words for the user.
        QCOMPARE(pad.boxes.seen().at(0).text, QString("The driver crashed (signal 9)."));
        QCOMPARE(pad.boxes.seen().at(0).informative, QString("Try again?"));
        QVERIFY(pad.boxes.seen().at(0).details.contains("<<EVENT>>Driver exit: [Exit code 9/1]"));
        if (again) {
            // A new driver opens the port again and comes up.
            QVERIFY(pad.window.driver());
            QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
            QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), QString("034"));
            // Still one: the new driver came up without the old one's end being reported a second
            // time.
            QCOMPARE(pad.boxes.count("Connection lost"), 1);
        } else {
            // Declining leaves the window open but without a driver, where closing it would lose
            // the log.
            QVERIFY(pad.window.isDetached());
            QVERIFY(!pad.window.driver());
            QVERIFY(pad.window.isVisible());
        }
    }

};

QTEST_MAIN(EndToEndTest)
#include "endtoend_test.moc"
