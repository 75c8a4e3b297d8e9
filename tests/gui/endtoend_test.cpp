// VarnoPad with the real VarnoTCU against simulated TCUs: the driver finds
// them as CP210x ports in a private sysfs tree, and the window shows what
// they report: one TCU, two selected in turn, none, and the driver's end.
#include <signal.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "BoxAnswerer.h"
#include "gui/BcdWidget.h"
#include "gui/LogView.h"
#include "gui/TcuTable.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/Settings.h"
#include "gui/Startup.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"

namespace {

constexpr int kInitBound = 60000;

QString digits(BcdWidget* a, BcdWidget* b, BcdWidget* c) {
    return a->lineEdit()->text() + b->lineEdit()->text() + c->lineEdit()->text();
}

// TCUs at 12.34, 12.35, ..., each listed as a CP210x port for the driver.
struct Installation {
    sim::FakeSysfs sysfs;
    std::vector<std::unique_ptr<sim::Simulator>> tcus;

    explicit Installation(int count) {
        for (int i = 0; i < count; ++i) {
            auto tcu = std::make_unique<sim::Simulator>();
            tcu->setClockOffset(std::chrono::seconds(0));
            tcu->setAddress(12, 34 + i);
            sysfs.addCp210x("ttyUSB" + std::to_string(i), tcu->portName());
            tcus.push_back(std::move(tcu));
        }
        qputenv("VARNO_SYSFS_ROOT", QByteArray::fromStdString(sysfs.root()));
    }
    ~Installation() { qunsetenv("VARNO_SYSFS_ROOT"); }
    sim::Simulator& tcu() { return *tcus.at(0); }
};

struct Pad {
    QTemporaryDir dir;
    Settings settings;
    MainWindow window;
    guitest::BoxAnswerer boxes;
    MainWindowForm& ui;

    Pad() : ui(*window.form()) {
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = QStringLiteral(VARNO_TCU);
        window.setSettings(&settings);
        window.show();
    }
    QString log() const { return ui.logView->historyText(); }
    bool initialised() const { return window.driver() && window.cursor().shape() == Qt::ArrowCursor; }
};


}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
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
        auto tcuOfRow = [&](int row) -> sim::Simulator& {
            return pad.ui.tcuTable->item(row, 2)->text() == "012.034" ? *site.tcus.at(0) : *site.tcus.at(1);
        };
        auto second = [&](int row) { return pad.ui.tcuTable->item(row, 2)->text().right(3); };
        QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), second(0));

        // The second row's frame is shown on its channel; the gauges follow the first.
        tcuOfRow(1).sendFrame(tcuOfRow(1).tcuFrameNow("TX", 255, -1));
        QTRY_VERIFY_WITH_TIMEOUT(pad.log().contains(": RX[1]: [#TX/"), 20000);
        QVERIFY(!pad.ui.tcuBrightnessGauge->isEnabled());
        tcuOfRow(0).sendFrame(tcuOfRow(0).tcuFrameNow("TX", 128, -1));
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuBrightnessGauge->value(), 50, 20000);

        pad.ui.tcuTable->selectRow(1);
        QCOMPARE(pad.window.selectedChannel(), 1);
        QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), second(1));
        QCOMPARE(pad.ui.tcuStateLabel->text().left(6), QString("TCU 1 "));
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
        QTRY_COMPARE_WITH_TIMEOUT(pad.ui.tcuBrightnessGauge->value(), 50, 20000);
        QVERIFY(pad.boxes.seen().isEmpty());
    }

    void noTcuKeepsTheWindowAndSaysSo() {
        Installation site(0);
        Pad pad;
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        QCOMPARE(pad.ui.noticeLabel->text(), QString("No TCU found. Plug one in; the list updates by itself"));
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
        const QString port = pad.ui.tcuTable->item(0, 1)->text();
        QVERIFY(!port.isEmpty());
        site.tcu().hangUp();
        // A driver that knows the loss says so once, in the window; one that
        // does not reports the port's failure in one readable box.
        QTRY_VERIFY_WITH_TIMEOUT((pad.boxes.seen().size() == 1 && !pad.boxes.openBox()) ||
                                     pad.ui.tcuTable->item(0, 4)->text() == "lost",
                                 20000);
        QVERIFY(pad.log().contains("<<EXCEPTION>>") || pad.ui.tcuTable->item(0, 4)->text() == "lost");
        if (pad.ui.tcuTable->item(0, 4)->text() == "lost") {
            QVERIFY(pad.ui.noticeLabel->text().contains("is disconnected"));
            QVERIFY(!pad.ui.tcuBrightnessGauge->isEnabled());
            QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
        } else {
            const guitest::SeenBox box = pad.boxes.seen().at(0);
            QCOMPARE(box.title, QString("Error"));
            QVERIFY2(box.text.startsWith("TCU on " + port + ": "), qPrintable(box.text));
            QVERIFY2(box.details.startsWith("<<EXCEPTION>>: "), qPrintable(box.details));
            QVERIFY(pad.log().contains(box.details));
        }
    }

    void showsTheLiveInstallation() {
        Installation site(1);
        Pad pad;
        pad.window.attachDriver();
        QVERIFY(pad.window.driver());
        QCOMPARE(pad.window.cursor().shape(), Qt::WaitCursor);
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));

        // The identifiers are the simulated TCU's address.
        QCOMPARE(digits(pad.ui.id1_1, pad.ui.id1_2, pad.ui.id1_3), QString("012"));
        QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), QString("034"));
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
        QTest::mouseClick(pad.ui.exitButton, Qt::LeftButton);
        QVERIFY(!pad.window.isVisible());
        QVERIFY(pad.log().contains("<<TX>>{\"cmd\":\"quit\"}"));
        QVERIFY2(pad.log().contains("<<EVENT>>Driver exit: [Exit code 0/0]"), qPrintable(pad.log().right(2000)));
        QVERIFY(site.tcu().waitDriverClosed(std::chrono::seconds(10)));
        Settings saved;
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
        pad.boxes.answer("Connection lost", again ? QMessageBox::Yes : QMessageBox::No);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        ::kill(static_cast<pid_t>(pad.window.driver()->process()->processId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(pad.boxes.count("Connection lost") == 1 && !pad.boxes.openBox(), 20000);
        // One readable box for the driver's end, the raw lines under it.
        QCOMPARE(pad.boxes.seen().size(), 1);
        QCOMPARE(pad.boxes.seen().at(0).text, QString("The driver crashed (signal 9)."));
        QCOMPARE(pad.boxes.seen().at(0).informative, QString("Try again?"));
        QVERIFY(pad.boxes.seen().at(0).details.contains("<<EVENT>>Driver exit: [Exit code 9/1]"));
        if (again) {
            // A new driver opens the port again and comes up.
            QVERIFY(pad.window.driver());
            QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
            QCOMPARE(digits(pad.ui.id2_1, pad.ui.id2_2, pad.ui.id2_3), QString("034"));
            QCOMPARE(pad.boxes.count("Connection lost"), 1);
        } else {
            QVERIFY(pad.window.isDetached());
            QVERIFY(!pad.window.driver());
            QVERIFY(pad.window.isVisible());
        }
    }

};

QTEST_MAIN(EndToEndTest)
#include "endtoend_test.moc"
