// VarnoPad with the real VarnoTCU on a site of simulated TCUs, in the cases
// a technician meets: an upload cut short by the cable (in English and in
// German), a replug on another port, a driver killed and started again
// with its channels numbered anew, a silent TCU, and the keyboard focus
// after a job. Each state leaves a picture in the build tree, taken at
// 1024 x 568 (a 1024 x 600 screen less its title bar).
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <memory>

#include "BoxAnswerer.h"
#include "TabOf.h"
#include "German.h"
#include "client/SceneryFile.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/TcuTable.h"
#include "gui/commissioning/SceneryTab.h"
#include "gui/commissioning/TcuTab.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Startup.h"
#include "sim/Simulator.h"
#include "sim/Site.h"

namespace {

constexpr int kInitBound = 60000;
constexpr int kCommandBound = 30000;
enum Column { PortColumn = 1, AddressColumn = 2, StateColumn = 4 };

// TCUs at 12.34, 12.35, ..., each a CP210x port with its own USB serial.
struct Installation {
    sim::Site site;
    explicit Installation(int count, char mode = 'D') {
        for (int i = 0; i < count; ++i) {
            const int n = site.add();
            site.tcu(n).setClockOffset(std::chrono::seconds(0));
            site.tcu(n).setAddress(12, 34 + i);
            site.tcu(n).setRadioAddress(1, 2, 3, 4 + i);
            site.tcu(n).setMode(mode);
        }
        qputenv("VARNO_SYSFS_ROOT", QByteArray::fromStdString(site.root()));
    }
    ~Installation() { qunsetenv("VARNO_SYSFS_ROOT"); }
    sim::Simulator& tcu(int n = 0) { return site.tcu(n); }
};

using guitest::tabOf;

struct Pad {
    QTemporaryDir dir;
    gui::Settings settings;
    gui::MainWindow window;
    guitest::BoxAnswerer boxes;
    gui::MainWindowForm& ui;

    Pad() : ui(*window.form()) {
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = QStringLiteral(VARNO_TCU);
        window.setSettings(&settings);
        window.resize(1024, 568);
        window.show();
    }
    bool initialised() const { return window.driver() && window.cursor().shape() == Qt::ArrowCursor; }
    void show(QWidget* tab) { ui.tabWidget->setCurrentWidget(tab); }
    // The row of the TCU with this address, -1 when it is not listed.
    int rowOf(const QString& address) const {
        for (int r = 0; r < ui.tcuTable->rowCount(); ++r)
            if (ui.tcuTable->item(r, AddressColumn)->text() == address) return r;
        return -1;
    }
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = ui.tcuTable->item(row, column);
        return item ? item->text() : QString();
    }
    bool screenshot(const QString& name) {
        QDir().mkpath(QStringLiteral(VARNO_SCREENSHOT_DIR));
        QCoreApplication::processEvents();
        return window.grab().save(QDir(QStringLiteral(VARNO_SCREENSHOT_DIR)).filePath("site-" + name + ".png"));
    }
};

std::vector<client::SceneryEntry> generated(int n) {
    std::vector<client::SceneryEntry> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back({i % 24, (i * 7) % 60, (i * 13) % 256, 1 + i % 28, 1 + i % 12, 1 + i % 16, (i * 31) % 256});
    return entries;
}

}  // namespace

class SiteEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { gui::initResources(); }
    void cleanup() { qputenv("VARNO_TIMEOUT_DIVISOR", "10"); }

    // 300 entries, the cable pulled after the 60th: the bar marked failed,
    // how far it got and why, a box naming the TCU, the table unsaved.
    void anUploadCutShortByTheCable_data() {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }
    void anUploadCutShortByTheCable() {
        QFETCH(bool, german);
        std::unique_ptr<guitest::German> language(german ? new guitest::German : nullptr);
        Installation site(1);
        Pad pad;
        auto* tab = tabOf<gui::SceneryTab>(pad.window);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        pad.show(tab);
        const QString file = pad.dir.filePath("site.csv");
        client::writeSceneryFile(file.toStdString(), generated(300));
        QVERIFY(tab->importFile(file));
        QVERIFY(!tab->hasUnsavedWork());
        const QString port = pad.cell(0, PortColumn);
        site.tcu().faultAt(sim::Simulator::Point::AfterEntry, 60, sim::Simulator::Fault::HangUp);
        tab->upload();
        const QString error = german ? "Fehler" : "Error";
        QTRY_VERIFY_WITH_TIMEOUT(pad.boxes.count(error) == 1 && !pad.boxes.openBox(), kCommandBound);
        const QString box = pad.boxes.seen().at(0).text;
        const QString status = tab->statusLabel()->text();
        const QRegularExpression boxText(german ? "^Hochladen an TCU 012\\.034 an " + QRegularExpression::escape(port) +
                                                      " nach (\\d+) von 300 Einträgen fehlgeschlagen: die TCU wurde abgesteckt$"
                                                : "^Upload to TCU 012\\.034 on " + QRegularExpression::escape(port) +
                                                      " failed after (\\d+) of 300 entries: the TCU was unplugged$");
        const QRegularExpressionMatch match = boxText.match(box);
        QVERIFY2(match.hasMatch(), qPrintable(box));
        const int sent = match.captured(1).toInt();
        // The driver sends a few entries ahead of the acknowledgements.
        QVERIFY2(sent >= 60 && sent <= 64, qPrintable(box));
        const QString expected = german ? QString("Hochladen nach %1 von 300 Einträgen fehlgeschlagen: die TCU wurde abgesteckt")
                                        : QString("Upload failed after %1 of 300 entries: the TCU was unplugged");
        QVERIFY2(status.startsWith(expected.arg(sent)), qPrintable(status));
        QVERIFY(tab->transferFailed());
        QVERIFY(tab->progressBar()->value() < 100);
        QVERIFY(tab->hasUnsavedWork());
        QCOMPARE(pad.cell(0, StateColumn), german ? QString("getrennt") : QString("lost"));
        QVERIFY(pad.screenshot(german ? "upload-unplugged-de" : "upload-unplugged"));
    }

    // Unplugged and plugged back on another port: the list shows the new
    // port as soon as the TCU is connected again.
    void aReplugOnAnotherPortShowsTheNewPort() {
        Installation site(1);
        Pad pad;
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        const QString before = pad.cell(0, PortColumn);
        QCOMPARE(before, QString::fromStdString(site.tcu().portName()));
        site.site.unplug(0);
        QTRY_COMPARE_WITH_TIMEOUT(pad.cell(0, StateColumn), QString("lost"), kCommandBound);
        // Other devices take the freed port name (the system gives the lowest
        // free one), so that the TCU comes back on another.
        auto number = [](const std::string& port) { return QString::fromStdString(port).section('/', -1).toInt(); };
        std::vector<std::unique_ptr<sim::Simulator>> others;
        while (others.size() < 32) {
            others.push_back(std::make_unique<sim::Simulator>());
            if (number(others.back()->portName()) >= number(before.toStdString())) break;
        }
        site.site.plug(0);
        const QString after = QString::fromStdString(site.tcu().portName());
        QVERIFY(after != before);
        QTRY_COMPARE_WITH_TIMEOUT(pad.cell(0, StateColumn), QString("connected"), kInitBound);
        QCOMPARE(pad.cell(0, PortColumn), after);
        QCOMPARE(pad.ui.tcuStateLabel->text(), "TCU 0 on " + after + ": connected");
        QVERIFY(pad.screenshot("replugged"));
    }

    // The driver killed and started again while one TCU is unplugged: the
    // other is numbered anew and stays selected, with its scenery; that
    // scenery goes to the first TCU, back later, only when confirmed.
    void aRestartedDriverKeepsTheTcuAndItsScenery() {
        Installation site(2, 'R');
        const auto ofB = generated(3);
        std::vector<sim::SceneryEntry> simB;
        for (const auto& e : ofB) simB.push_back({e.hour, e.minute, e.days, e.dom, e.month, e.grNo, e.br});
        site.tcu(1).setScenery(simB);
        Pad pad;
        auto* tab = tabOf<gui::SceneryTab>(pad.window);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised() && pad.rowOf("012.034") >= 0 && pad.rowOf("012.035") >= 0, kInitBound);
        const int rowB = pad.rowOf("012.035");
        pad.ui.tcuTable->selectRow(rowB);
        const int channelB = pad.window.selectedChannel();
        pad.show(tab);
        tab->download();
        QTRY_COMPARE_WITH_TIMEOUT(tab->model().rowCount(), 3, kCommandBound);
        QCOMPARE(tab->tcuLabel()->text(), "Scenery of TCU 012.035, serial " + QString::fromStdString(site.site.serial(1)));

        // Killed; while the box asks, A is unplugged; then started again.
        const int a = 0;
        pad.boxes.answer("Connection lost", QMessageBox::Yes);
        bool unplugged = false;
        pad.boxes.whileOpen([&](QMessageBox* box) {
            if (box->windowTitle() == "Connection lost" && !unplugged) {
                site.site.unplug(a);
                unplugged = true;
            }
            return true;
        });
        ::kill(static_cast<pid_t>(pad.window.driver()->process()->processId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(unplugged && pad.boxes.count("Connection lost") == 1 && !pad.boxes.openBox(), kCommandBound);
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised() && pad.rowOf("012.035") >= 0, kInitBound);
        // B alone: a new number, still the TCU selected, its table kept.
        QVERIFY(pad.window.selectedChannel() != channelB || channelB == 0);
        QCOMPARE(pad.cell(pad.ui.tcuTable->selectedItems().first()->row(), AddressColumn), QString("012.035"));
        QCOMPARE(tab->model().rowCount(), 3);
        // A comes back as a new channel; the selection stays on B.
        site.site.plug(a);
        QTRY_VERIFY_WITH_TIMEOUT(pad.rowOf("012.034") >= 0 && pad.cell(pad.rowOf("012.034"), StateColumn) == "connected",
                                 kInitBound);
        QCOMPARE(pad.cell(pad.ui.tcuTable->selectedItems().first()->row(), AddressColumn), QString("012.035"));
        QVERIFY(pad.screenshot("restarted"));

        // B's table to A: asked, both named; refused, nothing sent.
        pad.ui.tcuTable->selectRow(pad.rowOf("012.034"));
        pad.boxes.whileOpen({});
        pad.boxes.answer("Confirm", QMessageBox::Cancel);
        const int boxes = pad.boxes.seen().size();
        tab->upload();
        QTRY_VERIFY_WITH_TIMEOUT(pad.boxes.seen().size() == boxes + 1 && !pad.boxes.openBox(), kCommandBound);
        const QString question = pad.boxes.seen().last().text;
        QVERIFY2(question.startsWith("This scenery was read from TCU 012.035, serial " +
                                     QString::fromStdString(site.site.serial(1)) + ". Upload it to TCU 012.034 on "),
                 qPrintable(question));
        QVERIFY(tab->uploadButton()->isEnabled());
        QVERIFY(site.tcu(a).scenery().empty());
    }

    // A TCU that answers nothing: the tab says what it waits for and how
    // long, then the list says "not answering" until it answers again.
    void aSilentTcuShowsItsWaitThenNotAnswering() {
        // Long enough a wait to count its seconds.
        qputenv("VARNO_TIMEOUT_DIVISOR", "2");
        Installation site(1);
        Pad pad;
        auto* tab = tabOf<gui::TcuTab>(pad.window);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        qputenv("VARNO_TIMEOUT_DIVISOR", "10");
        pad.show(tab);
        QTRY_VERIFY_WITH_TIMEOUT(tab->readClockButton()->isEnabled() && tab->activityLabel()->text().isEmpty(),
                                 kCommandBound);
        site.tcu().setSilent(true);
        tab->readClockButton()->click();
        QVERIFY2(tab->activityLabel()->text().startsWith("Reading the clock…"), qPrintable(tab->activityLabel()->text()));
        QTRY_VERIFY_WITH_TIMEOUT(tab->activityLabel()->text() == "Reading the clock… 1 s", kCommandBound);
        QCOMPARE(pad.cell(0, StateColumn), QString("connected"));
        QVERIFY(pad.screenshot("waiting"));
        QTRY_COMPARE_WITH_TIMEOUT(pad.cell(0, StateColumn), QString("not answering"), kCommandBound);
        QVERIFY2(tab->activityLabel()->text().startsWith("Reading the clock failed: "),
                 qPrintable(tab->activityLabel()->text()));
        QTRY_VERIFY_WITH_TIMEOUT(!pad.boxes.openBox() && pad.boxes.count("Error") == 1, kCommandBound);
        QVERIFY(pad.screenshot("not-answering"));
        site.tcu().setSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(tab->readClockButton()->isEnabled(), kCommandBound);
        tab->readClockButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(pad.cell(0, StateColumn), QString("connected"), kCommandBound);
        QTRY_VERIFY_WITH_TIMEOUT(tab->activityLabel()->text().isEmpty(), kCommandBound);
    }

    // A job run from the keyboard leaves the focus where it was.
    void theFocusStaysAfterAJob() {
        Installation site(1);
        Pad pad;
        auto* tab = tabOf<gui::TcuTab>(pad.window);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        pad.show(tab);
        QTRY_VERIFY_WITH_TIMEOUT(tab->readClockButton()->isEnabled() && tab->activityLabel()->text().isEmpty(),
                                 kCommandBound);
        QApplication::setActiveWindow(&pad.window);
        QVERIFY(QTest::qWaitForWindowActive(&pad.window));
        tab->readClockButton()->setFocus();
        QTest::keyClick(tab->readClockButton(), Qt::Key_Space);
        QVERIFY(!tab->readClockButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(tab->readClockButton()->isEnabled(), kCommandBound);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tab->readClockButton()));
        QVERIFY(pad.screenshot("focus-after-job"));
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
    }
};

QTEST_MAIN(SiteEndToEndTest)
#include "site_endtoend_test.moc"
