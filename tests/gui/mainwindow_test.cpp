// The main window with a real driver client and a stand-in driver process:
// events, the message queue and its boxes, frames on the gauges, the lost
// connection, closing.
#include <signal.h>

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "BoxAnswerer.h"
#include "LogCapture.h"
#include "common/EventId.h"
#include "gui/BcdWidget.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/Settings.h"
#include "gui/Startup.h"

namespace {

QByteArray framed(const QByteArray& json) { return "\n" + json + QByteArray(1, '\0'); }

QByteArray info(const QByteArray& inner) {
    return "{\"id\":\"" + QByteArray(common::kEventIdText) + "\",\"info\":" + inner + "}";
}

QByteArray connectIndication(int ip0, int ip1, int ch = 0) {
    return info("{\"event\":\"connect_indication\",\"data\":{\"ch\":" + QByteArray::number(ch) +
                ",\"rm\":false,\"ip\":[" + QByteArray::number(ip0) + "," + QByteArray::number(ip1) +
                "],\"mac\":[1,2,3,4]},\"ch\":0}");
}

// The monitor message of the driver for one radio frame.
QByteArray frameMessage(const char* direction, int ip0, int ip1, int g18, int g19, const QByteArray& bracket,
                        const QByteArray& tail = QByteArray()) {
    const QString line = QString("RX[0]: [#%1/12:34/0A 1B 2C/%2.%3.056.078 001 002.003.004.005.006.007.%4.%5[%6]%7]")
                             .arg(direction)
                             .arg(ip0, 3, 10, QLatin1Char('0'))
                             .arg(ip1, 3, 10, QLatin1Char('0'))
                             .arg(g18, 3, 10, QLatin1Char('0'))
                             .arg(g19, 3, 10, QLatin1Char('0'))
                             .arg(QString(bracket), QString(tail));
    return "{\"ch\":0,\"id\":\"" + QByteArray(common::kEventIdText) + "\",\"monitor\":\"" + line.toUtf8() +
           "\",\"tm\":5007}";
}

QString digits(BcdWidget* a, BcdWidget* b, BcdWidget* c) {
    return a->lineEdit()->text() + b->lineEdit()->text() + c->lineEdit()->text();
}

struct Fixture {
    QTemporaryDir dir;
    Settings settings;
    MainWindow window;
    guitest::BoxAnswerer boxes;
    MainWindowForm& ui;

    explicit Fixture(const QString& driver = QStringLiteral(VARNO_FAKE_DRIVER)) : ui(*window.form()) {
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = driver;
        window.setSettings(&settings);
        window.show();
    }
    void feed(const QByteArray& json) {
        QVERIFY(window.driver());
        window.driver()->receiveOutput(framed(json));
    }
    // The driver shown connected with address 12.34 and initialised.
    void connect1234() {
        window.attachDriver();
        QVERIFY(window.driver());
        feed(info("{\"event\":\"channels\",\"data\":[{\"channel\":0,\"port\":{\"name\":\"p\",\"desc\":\"d\"}}]}"));
        feed(connectIndication(12, 34));
        feed(info("{\"event\":\"init_done\"}"));
    }
    QString log() const { return ui.textBrowser->toPlainText(); }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { gui::initResources(); }

    void cleanup() {
        for (const char* name : {"VARNO_FAKE_RECORD", "VARNO_FAKE_IGNORE_QUIT", "VARNO_FAKE_EXIT"}) qunsetenv(name);
    }

    void formAsBuilt() {
        Fixture f;
        QCOMPARE(f.window.windowTitle(), QString("Varno Olvi 1.0.2"));
        QCOMPARE(f.window.objectName(), QString("MainWindow"));
        QVERIFY(!f.window.windowIcon().isNull());
        QCOMPARE(f.ui.tabWidget->tabText(0), QString("Instrumente"));
        QCOMPARE(f.ui.tabWidget->tabText(1), QString("Monitor"));
        QCOMPARE(f.ui.tabWidget->currentIndex(), 0);
        QCOMPARE(f.ui.exitButton->text(), QString("Exit"));
        QVERIFY(!f.ui.exitButton->icon().isNull());
        QVERIFY(!f.ui.id1_1->upButton()->icon().isNull());
        QCOMPARE(f.ui.id2_2->toolTip(), QString("A simple BCD digit widget."));
        QCOMPARE(f.ui.tcuRSSIGauge->styleSheet(), QString(gui::kBlueSheet));
        QCOMPARE(f.ui.tcuBrightnessGauge->styleSheet(), QString(gui::kYellowSheet));
        QCOMPARE(f.ui.sensor1ReadingGauge->styleSheet(), QString(gui::kOrangeSheet));
        for (QWidget* w : std::initializer_list<QWidget*>{f.ui.tcuBrightnessGauge, f.ui.tcuRSSIGauge, f.ui.tcuSecondsField,
                                                          f.ui.sensor1ReadingGauge, f.ui.sensor1RSSIGauge,
                                                          f.ui.sensor1SecondsField, f.ui.id1_1, f.ui.id2_3})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(f.window.findChild<QPushButton*>("exitButton"));
        QVERIFY(f.window.isDetached());
    }

    void attachShowsWaitCursorUntilInitDone() {
        Fixture f;
        f.window.attachDriver();
        QVERIFY(!f.window.isDetached());
        QCOMPARE(f.window.cursor().shape(), Qt::WaitCursor);
        QVERIFY(f.window.secondTimer().isActive());
        QVERIFY(f.log().contains("EV: Connect"));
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
        QTest::newRow("channel 1") << connectIndication(5, 6, 1) << "Invalid channel number 1";
        QTest::newRow("short address") << info("{\"event\":\"connect_indication\",\"data\":{\"ch\":0,\"ip\":[7]}}")
                                       << "Malformed IP address in info indication";
        QTest::newRow("no event") << info("{\"data\":1}") << "Received info event without event type";
        QTest::newRow("unknown event") << info("{\"event\":\"sunrise\"}") << "Received event with unknown type \"sunrise\"";
    }

    void badIndicationsAreErrors() {
        QFETCH(QByteArray, message);
        QFETCH(QString, text);
        Fixture f;
        f.connect1234();
        f.feed(message);
        QTRY_COMPARE_WITH_TIMEOUT(f.boxes.seen().size(), 1, 10000);
        QCOMPARE(f.boxes.seen().at(0).text, text);
        QCOMPARE(f.boxes.seen().at(0).title, QString(text.startsWith("Received") ? "Warning" : "Error"));
        QCOMPARE(digits(f.ui.id1_1, f.ui.id1_2, f.ui.id1_3), QString("012"));
        QCOMPARE(digits(f.ui.id2_1, f.ui.id2_2, f.ui.id2_3), QString("034"));
        QVERIFY(!f.window.isDetached());
    }

    void wrongReceiverCountIsFatal_data() {
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QByteArray("[]") << "No receiver connected";
        QTest::newRow("two") << QByteArray("[{\"channel\":0},{\"channel\":1}]") << "More than one receiver connected";
    }

    void wrongReceiverCountIsFatal() {
        QFETCH(QByteArray, channels);
        QFETCH(QString, text);
        QTemporaryDir dir;
        qputenv("VARNO_FAKE_RECORD", dir.filePath("stdin").toLocal8Bit());
        Fixture f;
        f.window.attachDriver();
        f.feed(info("{\"event\":\"channels\",\"data\":" + channels + "}"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.window.isVisible(), 10000);
        QCOMPARE(f.boxes.seen().size(), 1);
        QCOMPARE(f.boxes.seen().at(0).title, QString("Fatal error"));
        QCOMPARE(f.boxes.seen().at(0).text, text);
        QCOMPARE(f.window.exitCode(), 1);
        QVERIFY(f.window.isDetached());
        QFile record(dir.filePath("stdin"));
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(record.readAll().contains("{\"cmd\":\"quit\"}\x02"));
    }

    void oneReceiverIsFine() {
        Fixture f;
        f.window.attachDriver();
        f.feed(info("{\"event\":\"channels\",\"data\":[{\"channel\":0}]}"));
        QVERIFY(f.window.queue().empty());
        QVERIFY(!f.window.infoTimer().isActive());
    }

    void framesMoveTheirRow() {
        Fixture f;
        f.connect1234();
        // Sent by the TCU: its reading, and the strength shown as +10 dBm.
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->isEnabled(), 10000);
        QCOMPARE(f.ui.tcuBrightnessGauge->value(), 50);
        QCOMPARE(f.ui.tcuRSSIGauge->value(), 10);
        QCOMPARE(f.ui.tcuSecondsField->text(), QString("0s"));
        QVERIFY(!f.ui.sensor1ReadingGauge->isEnabled());
        // Received from the sensor (second number plus 100).
        f.feed(frameMessage("RX", 12, 134, 30, 4, "zz", "/234"));
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.sensor1ReadingGauge->isEnabled(), 10000);
        QCOMPARE(f.ui.sensor1ReadingGauge->value(), f.window.brSensor().convert(120));
        QCOMPARE(f.ui.sensor1RSSIGauge->value(), 0);
        // Received from the TCU's own address: the TCU row.
        f.feed(frameMessage("RX", 12, 34, 0, 0, "xy255", "/8"));
        QTRY_COMPARE_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->value(), 100, 10000);
        QCOMPARE(f.ui.tcuRSSIGauge->value(), -120);
        QVERIFY(f.log().contains("05.007: RX[0]: [#TX/"));
        // A tick counts both rows on.
        f.window.on_secondTimer();
        QCOMPARE(f.ui.tcuSecondsField->text(), QString("1s"));
        QCOMPARE(f.ui.sensor1SecondsField->text(), QString("1s"));
    }

    void unreadableValueKeepsTheReading() {
        Fixture f;
        f.connect1234();
        f.feed(frameMessage("TX", 12, 34, 0, 0, "xy128"));
        QTRY_COMPARE_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->value(), 50, 10000);
        f.feed(frameMessage("RX", 12, 34, 0, 0, "x", "/234"));
        QTRY_COMPARE_WITH_TIMEOUT(f.ui.tcuRSSIGauge->value(), 0, 10000);
        QCOMPARE(f.ui.tcuBrightnessGauge->value(), 50);
        QCOMPARE(f.ui.tcuBrightnessGauge->text(), QString("50%"));
    }

    void otherAddressesAreHidden() {
        Fixture f;
        f.connect1234();
        f.feed(frameMessage("TX", 13, 34, 0, 0, "xy128"));
        f.feed(frameMessage("RX", 12, 35, 0, 0, "xy128", "/100"));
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
        f.ui.id2_3->upButton()->click();
        QCOMPARE(f.window.id2().value(), 35);
        QCOMPARE(f.window.monitor().filter2(), 35);
        QVERIFY(f.log().endsWith("<<FILTER>>: 012.035"));
        QVERIFY(!f.ui.tcuBrightnessGauge->isEnabled());
        QVERIFY(!f.ui.sensor1ReadingGauge->isEnabled());
        QCOMPARE(f.ui.tcuBrightnessGauge->value(), 0);
        QCOMPARE(f.ui.sensor1ReadingGauge->value(), -100);
        QCOMPARE(f.ui.sensor1SecondsField->text(), QString());
        // Frames of the old sensor no longer pass.
        f.feed(frameMessage("RX", 12, 134, 30, 4, "zz", "/234"));
        QVERIFY(f.window.queue().empty());
    }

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
            updatedWhileOpen = f.ui.tcuBrightnessGauge->isEnabled();
            return updatedWhileOpen;
        });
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
        QTimer poster;
        int n = 0;
        QObject::connect(&poster, &QTimer::timeout, [&] {
            f.feed(frameMessage("TX", 12, 34, 0, 0, "xy" + QByteArray::number(n++ % 256)));
        });
        poster.start(2);
        QTRY_VERIFY_WITH_TIMEOUT(f.ui.tcuBrightnessGauge->isEnabled(), 10000);
        poster.stop();
    }

    void emptyQueueAtATimerRunChangesNothing() {
        Fixture f;
        f.connect1234();
        f.window.on_infoTimer();
        QVERIFY(!f.window.isDetached());
        QVERIFY(f.window.driver());
        QVERIFY(f.window.queue().empty());
    }

    void killedDriverLosesTheConnection_data() {
        QTest::addColumn<bool>("again");
        QTest::newRow("try again") << true;
        QTest::newRow("give up") << false;
    }

    void killedDriverLosesTheConnection() {
        QFETCH(bool, again);
        Fixture f;
        f.boxes.answer("Enquiry", again ? QMessageBox::Yes : QMessageBox::No);
        f.connect1234();
        Driver* first = f.window.driver();
        const qint64 pid = first->process()->processId();
        QVERIFY(pid > 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(f.boxes.count("Enquiry") == 1 && !f.boxes.openBox(), 10000);
        QStringList titles;
        for (const auto& b : f.boxes.seen()) titles << b.title;
        QCOMPARE(titles, (QStringList{"Error", "Error", "Connection lost", "Enquiry"}));
        QVERIFY(f.boxes.seen().at(0).text.contains("Driver error: " VARNO_FAKE_DRIVER ", [Error 1]"));
        QVERIFY(f.boxes.seen().at(1).text.contains("Driver exit: [Exit code 9/1]"));
        QCOMPARE(f.boxes.seen().at(2).text, QString("No answer from driver"));
        QCOMPARE(f.boxes.seen().at(3).text, QString("Try again?"));
        QVERIFY(f.window.isVisible());
        if (again) {
            QVERIFY(!f.window.isDetached());
            QVERIFY(f.window.driver());
            QCOMPARE(f.window.driver()->process()->state(), QProcess::Running);
        } else {
            QVERIFY(f.window.isDetached());
            QVERIFY(!f.window.driver());
            QCOMPARE(f.window.cursor().shape(), Qt::ArrowCursor);
            QVERIFY(!f.ui.id2_1->isEnabled());
        }
        QCOMPARE(f.window.exitCode(), 0);
    }

    void failedReattachEndsTheProgram() {
        Fixture f;
        f.boxes.answer("Enquiry", QMessageBox::Yes);
        f.connect1234();
        f.settings.driver = f.dir.filePath("gone/VarnoTCU");
        ::kill(static_cast<pid_t>(f.window.driver()->process()->processId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!f.window.isVisible(), 10000);
        QCOMPARE(f.window.exitCode(), 1);
        QCOMPARE(f.boxes.seen().last().text,
                 f.settings.driver + ": Unable to attach driver\nNo such file or directory");
    }

    void closeSendsQuitAndSavesTheWindow() {
        QTemporaryDir dir;
        qputenv("VARNO_FAKE_RECORD", dir.filePath("stdin").toLocal8Bit());
        Fixture f;
        f.connect1234();
        QVERIFY(!QFile::exists(f.settings.fileName));
        QTest::mouseClick(f.ui.exitButton, Qt::LeftButton);
        QVERIFY(!f.window.isVisible());
        QVERIFY(f.window.isDetached());
        QCOMPARE(f.window.exitCode(), 0);
        QVERIFY(f.log().contains("<<EVENT>>Driver exit: [Exit code 0/0]"));
        QFile record(dir.filePath("stdin"));
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(record.readAll(), QByteArray("{\"cmd\":\"quit\"}\x02\n"));
        // The exit line reached no box: the window had detached before.
        QVERIFY(f.boxes.seen().isEmpty());

        Settings saved;
        saved.load(f.settings.fileName);
        QCOMPARE(saved.driver, QString(VARNO_FAKE_DRIVER));
        QVERIFY(!saved.winGeometry.isEmpty());
        QVERIFY(!saved.winState.isEmpty());
        MainWindow other;
        QVERIFY(other.restoreGeometry(QByteArray::fromBase64(saved.winGeometry.toLatin1())));
        QVERIFY(other.restoreState(QByteArray::fromBase64(saved.winState.toLatin1()), 0));
    }

    void garbageGeometryLeavesAUsableWindow() {
        QTemporaryDir dir;
        Settings settings;
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = VARNO_FAKE_DRIVER;
        settings.winGeometry = "%%% not base64 %%%";
        settings.winState = "AAAA";
        MainWindow window;
        guitest::BoxAnswerer boxes;
        window.setSettings(&settings);
        window.show();
        QVERIFY(window.isVisible());
        window.attachDriver();
        QVERIFY(window.driver());
        window.close();
        QVERIFY(boxes.seen().isEmpty());
        QVERIFY(window.restoreGeometry(QByteArray::fromBase64(settings.winGeometry.toLatin1())));
    }

    void attachFailuresEndTheProgram_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("text");
        QTest::newRow("none configured") << "" << "No driver configured";
        QTest::newRow("missing program") << "/nonexistent/VarnoTCU"
                                         << "/nonexistent/VarnoTCU: Unable to attach driver\nNo such file or directory";
        QTest::newRow("missing bare name") << "varno-no-such-driver"
                                           << "varno-no-such-driver: Unable to attach driver\nNo such file or directory";
    }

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
        Driver::Bounds bounds;
        bounds.quitMs = 300;
        f.window.setDriverBounds(bounds);
        f.connect1234();
        const qint64 pid = f.window.driver()->process()->processId();
        f.window.close();
        QVERIFY(log.contains("Process didn't finish, kill"));
        QVERIFY(!QFile::exists(QString("/proc/%1").arg(pid)));
        QVERIFY(f.boxes.seen().isEmpty());
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
