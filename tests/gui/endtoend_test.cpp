// VarnoPad with the real VarnoTCU against simulated TCUs: the driver finds
// them as CP210x ports in a private sysfs tree, and the window shows what
// they report.
#include <signal.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <memory>
#include <vector>

#include "BoxAnswerer.h"
#include "gui/BcdWidget.h"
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
    QString log() const { return ui.textBrowser->toPlainText(); }
    bool initialised() const { return window.driver() && window.cursor().shape() == Qt::ArrowCursor; }
};

gui::StartupConfig quickStart() {
    gui::StartupConfig config;
    config.splashMs = 200;
    config.splashSleepMs = 20;
    return config;
}

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { gui::initResources(); }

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
        pad.boxes.answer("Enquiry", again ? QMessageBox::Yes : QMessageBox::No);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        ::kill(static_cast<pid_t>(pad.window.driver()->process()->processId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(pad.boxes.count("Enquiry") == 1 && !pad.boxes.openBox(), 20000);
        QCOMPARE(pad.boxes.count("Connection lost"), 1);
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

    void wrongReceiverCountEndsTheProgram_data() {
        QTest::addColumn<int>("tcus");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "No receiver connected";
        QTest::newRow("two") << 2 << "More than one receiver connected";
    }

    void wrongReceiverCountEndsTheProgram() {
        QFETCH(int, tcus);
        QFETCH(QString, text);
        Installation site(tcus);
        QTemporaryDir dir;
        Settings settings;
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = QStringLiteral(VARNO_TCU);
        guitest::BoxAnswerer boxes;
        QCOMPARE(gui::runSession(settings, quickStart()), 1);
        QVERIFY2(boxes.count("Fatal error") == 1, qPrintable(boxes.titles()));
        bool seen = false;
        for (const auto& b : boxes.seen()) seen = seen || (b.title == "Fatal error" && b.text == text);
        QVERIFY2(seen, qPrintable(boxes.titles()));
        // The driver was told to quit and let go of every port.
        for (auto& tcu : site.tcus) QVERIFY(tcu->waitDriverClosed(std::chrono::seconds(10)));
    }
};

QTEST_MAIN(EndToEndTest)
#include "endtoend_test.moc"
