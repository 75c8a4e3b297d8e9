// The commissioning tabs with the real VarnoTCU against a simulated TCU:
// each tab's reads and writes checked against the simulator's state, a
// scenery of 200 entries uploaded with its progress while the window keeps
// serving its events, and a scenery taken from a file to the TCU and back
// to files. Each tab leaves a screenshot in the build tree.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "BoxAnswerer.h"
#include "TabOf.h"
#include "client/SceneryFile.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Startup.h"
#include "gui/commissioning/BrightnessTab.h"
#include "gui/commissioning/ProgramTab.h"
#include "gui/commissioning/SceneryTab.h"
#include "gui/commissioning/TcuTab.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"

namespace {

// Both bounds are in milliseconds for the QTRY_ macros, which poll and go on as soon as their
// condition holds, so a generous bound costs time only when a test is about to fail. The two
// slowest waits, the bulk upload and the failing upload, take twice kCommandBound.
constexpr int kInitBound = 60000;
constexpr int kCommandBound = 30000;

// One simulated TCU at 12.34, listed as a CP210x port for the driver.
struct Site {
    // The root directory of this object is what the environment variable points to, so a Site has
    // to exist before a driver is attached. The tests declare their Site ahead of their Pad;
    // destruction runs in reverse, so the window goes first and the simulated port last.
    sim::FakeSysfs sysfs;
    sim::Simulator tcu;
    // The clock offset is put to zero so that a test which sets its own offset knows where it
    // started. Mode 'D' is the default; the two tests where pacing does not matter pass 'R'.
    explicit Site(char mode = 'D') {
        tcu.setClockOffset(std::chrono::seconds(0));
        tcu.setMode(mode);
        sysfs.addCp210x("ttyUSB0", tcu.portName());
        qputenv("VARNO_SYSFS_ROOT", QByteArray::fromStdString(sysfs.root()));
    }
    // The variable belongs to the whole process. Left set, it would hand the next test a root that
    // belongs to a simulator already destroyed.
    ~Site() { qunsetenv("VARNO_SYSFS_ROOT"); }
};

using guitest::tabOf;

// The operator's side of a test. The window is given a pointer to the settings, so settings is
// declared before it and outlives it; the temporary directory comes before both because the
// settings file and the exports lie in it.
struct Pad {
    QTemporaryDir dir;
    gui::Settings settings;
    gui::MainWindow window;
    guitest::BoxAnswerer boxes;

    // Shows the window but starts no driver, which leaves the test free to prepare the simulator
    // until it calls attachDriver(). The standing Yes to "Confirm" lets restart, reboot and clear
    // run on without anyone at the screen.
    Pad() {
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = QStringLiteral(VARNO_TCU);
        window.setSettings(&settings);
        window.resize(980, 640);
        window.show();
        boxes.answer("Confirm", QMessageBox::Yes);
    }
    // Both halves are needed: a window without a cursor of its own also reports the arrow, so the
    // shape alone would already hold before a driver is attached.
    bool initialised() const { return window.driver() && window.cursor().shape() == Qt::ArrowCursor; }
    void show(QWidget* tab) { window.form()->tabWidget->setCurrentWidget(tab); }
    // Returns false when the picture cannot be saved, so the callers can wrap it in QVERIFY. The
    // name comes without its extension.
    bool screenshot(const QString& name) {
        QDir().mkpath(QStringLiteral(VARNO_SCREENSHOT_DIR));
        // Layouts settle on posted events: the picture shows them done.
        QCoreApplication::processEvents();
        return window.grab().save(QDir(QStringLiteral(VARNO_SCREENSHOT_DIR)).filePath(name + ".png"));
    }
};

// Builds entries by formula so that a lost, doubled or swapped one shows up in a comparison. Entry
// 10, for example, is 10:10, days 130, day 11, month 11, group 11, brightness 310 % 256 = 54.
// Since 31 is odd, the brightness differs between any two of the first 256 entries.
std::vector<client::SceneryEntry> generated(int n) {
    std::vector<client::SceneryEntry> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back({i % 24, (i * 7) % 60, (i * 13) % 256, 1 + i % 28, 1 + i % 12, 1 + i % 16, (i * 31) % 256});
    return entries;
}

// Client and simulator have separate entry types, and QCOMPARE wants the same type on both sides.
// The copy goes field by field, so a field added to both types has to be added here too, or the
// comparison will not cover what was uploaded for it.
std::vector<sim::SceneryEntry> asSim(const std::vector<client::SceneryEntry>& entries) {
    std::vector<sim::SceneryEntry> out;
    for (const auto& e : entries) {
        sim::SceneryEntry s;
        s.hour = e.hour;
        s.minute = e.minute;
        s.days = e.days;
        s.dom = e.dom;
        s.month = e.month;
        s.grNo = e.grNo;
        s.br = e.br;
        out.push_back(s);
    }
    return out;
}

}  // namespace

class CommissioningEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the first test, so the resources are registered before a
    // window is built.
    void initTestCase() { gui::initResources(); }

    void tcuTabReadsAndSetsTheClock() {
        Site site;
        site.tcu.setRadioAddress(1, 2, 3, 44);
        Pad pad;
        auto* tab = tabOf<gui::TcuTab>(pad.window);
        QVERIFY(tab);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        // Read as soon as it is in view after the connection.
        site.tcu.setClockOffset(std::chrono::seconds(3600));
        // Showing the tab is what starts the reading; no read button is clicked here. The offset
        // therefore has to be set before this call, or the tab could read the clock at its old
        // offset.
        pad.show(tab);
        // The address 12.34 is shown with three digits to a part, and the radio address 1, 2, 3,
        // 44 with two digits to a part and dashes between.
        QTRY_COMPARE_WITH_TIMEOUT(tab->ipLabel()->text(), QString("012.034"), kCommandBound);
        QTRY_COMPARE_WITH_TIMEOUT(tab->macLabel()->text(), QString("01-02-03-44"), kCommandBound);
        QTRY_COMPARE_WITH_TIMEOUT(tab->modeLabel()->text(), QString("D"), kCommandBound);
        QVERIFY(tab->identityReadLabel()->text().startsWith("read "));
        QTRY_VERIFY_WITH_TIMEOUT(tab->clockReading().has_value(), kCommandBound);
        // The clocks count whole seconds and the exchange takes time itself, so an exact 3600
        // would fail now and then; 3 seconds either way are allowed.
        QVERIFY2(std::abs(tab->clockReading()->differenceSeconds() - 3600) <= 3,
                 qPrintable(QString::number(tab->clockReading()->differenceSeconds())));
        QVERIFY2(tab->differenceLabel()->text().endsWith("ahead of this PC"), qPrintable(tab->differenceLabel()->text()));
        QVERIFY(tab->clockReadLabel()->text().startsWith("read "));

        tab->setClockButton()->click();
        // Checked straight after the click, before events are served again: the buttons have to be
        // disabled by the click itself, not by the driver's later answer, or a second click could
        // slip in between.
        QVERIFY(!tab->setClockButton()->isEnabled());
        QVERIFY(!tab->readClockButton()->isEnabled());
        // The simulator is asked first, which shows that the clock itself was set; the wait after
        // it covers the tab reading the clock again and freeing its button.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(site.tcu.clockOffset().count()) <= 2, kCommandBound);
        // Set, then read again: the difference shown is the new one.
        QTRY_VERIFY_WITH_TIMEOUT(tab->clockReading() && std::abs(tab->clockReading()->differenceSeconds()) <= 2 &&
                                     tab->readClockButton()->isEnabled(),
                                 kCommandBound);

        // The count is taken here so that boots from before this point do not matter. Restart and
        // reboot add one each, hence boots + 1 and then boots + 2.
        const int boots = site.tcu.bootCount();
        tab->restartButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(tab->actionLabel()->text().startsWith("restarted "), kCommandBound);
        QCOMPARE(site.tcu.bootCount(), boots + 1);
        tab->rebootButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(tab->actionLabel()->text().startsWith("rebooted "), kCommandBound);
        QCOMPARE(site.tcu.bootCount(), boots + 2);
        // One confirmation for the restart and one for the reboot; setting the clock asks nothing.
        QCOMPARE(pad.boxes.count("Confirm"), 2);
        QVERIFY2(pad.boxes.count("Error") == 0, qPrintable(pad.boxes.titles()));
        QVERIFY(pad.screenshot("tcu"));
    }

    void brightnessTabRoundTrip() {
        Site site;
        // The TCU keeps brightness as 0-255 while the tab shows per cent: 255 reads as 100 % and
        // 128 as 50 %. In the other direction 40 % is written as 102, and 50 % as 128, which is
        // 127.5 rounded up.
        site.tcu.setFixedValue(1, 255);
        site.tcu.setFixedValue(2, 128);
        site.tcu.setMaxBrightness(255);
        site.tcu.setControlSetting(123);
        Pad pad;
        auto* tab = tabOf<gui::BrightnessTab>(pad.window);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        pad.show(tab);

        tab->readFixedButton()->click();
        QVERIFY(!tab->readFixedButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(tab->fixedReadLabel()->text().startsWith("read "), kCommandBound);
        QCOMPARE(tab->fixedTable()->item(0, 0)->text(), QString("100 %"));
        QCOMPARE(tab->fixedTable()->item(1, 0)->text(), QString("50 %"));
        // Row 2 is group 3, whose value this test never set. Rows count from 0 and groups from 1,
        // so the write to group 5 further down shows in row 4.
        QCOMPARE(tab->fixedTable()->item(2, 0)->text(), QString("not fixed"));
        tab->groupEdit()->setValue(5);
        tab->fixedEdit()->setValue(40);
        tab->writeFixedButton()->click();
        // The simulator changes before its answer has travelled back to the tab. Waiting for the
        // button as well makes sure the answer was handled before the table is looked at or the
        // next write is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(site.tcu.fixedValue(5) == 102 && tab->writeFixedButton()->isEnabled(), kCommandBound);
        QCOMPARE(tab->fixedTable()->item(4, 0)->text(), QString("40 %"));
        tab->groupEdit()->setValue(1);
        // The editor uses -1 for "not fixed", shown in words instead of a number. Writing it takes
        // the fixed value away, and the simulator then reports -1 for the group, not a brightness
        // of 0.
        tab->fixedEdit()->setValue(-1);
        QCOMPARE(tab->fixedEdit()->text(), QString("not fixed"));
        tab->writeFixedButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(site.tcu.fixedValue(1) == -1 && tab->writeFixedButton()->isEnabled(), kCommandBound);

        tab->readMaximumButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(tab->maximumEdit()->value(), 100, kCommandBound);
        QTRY_VERIFY_WITH_TIMEOUT(tab->maximumReadLabel()->text().contains("read "), kCommandBound);
        tab->maximumEdit()->setValue(50);
        tab->writeMaximumButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(site.tcu.maxBrightness(), 128, kCommandBound);

        tab->readControlSettingButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(tab->controlSettingEdit()->text(), QString("123"), kCommandBound);
        // The setting is edited as text and keeps its leading zero in the tab's label, while the
        // simulator holds the number 45.
        tab->controlSettingEdit()->setText("045");
        tab->writeControlSettingButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(site.tcu.controlSetting(), 45, kCommandBound);
        QTRY_VERIFY_WITH_TIMEOUT(tab->controlSettingReadLabel()->text().startsWith("045 written "), kCommandBound);
        // A setting the TCU refuses is said so beside it, not taken as done.
        tab->controlSettingEdit()->setText("abc");
        tab->writeControlSettingButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(tab->controlSettingReadLabel()->text().contains("refused"), kCommandBound);
        // The refused "abc" must leave the last accepted setting in place.
        QCOMPARE(site.tcu.controlSetting(), 45);

        // 300 is past the 0-255 of an address part. The label is checked without waiting, because
        // the tab finds this itself and needs no answer from the TCU.
        tab->unitAddressEdit()->setText("192.168.1.300");
        tab->unitButton()->click();
        QVERIFY(tab->unitLabel()->text().contains("0-255"));
        tab->unitAddressEdit()->setText("192.168.1.10");
        tab->unitValueEdit()->setValue(200);
        tab->unitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(site.tcu.lastBrightnessCommand(), std::string("192.168.001.010 0 GI200"), kCommandBound);

        tab->debugOnButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(site.tcu.debug() && tab->debugOffButton()->isEnabled(), kCommandBound);
        tab->debugOffButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!site.tcu.debug() && tab->debugLabel()->text().startsWith("debug output off"), kCommandBound);
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
        tab->readFixedButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(tab->fixedReadLabel()->text().startsWith("read "), kCommandBound);
        QCOMPARE(tab->fixedTable()->item(4, 0)->text(), QString("40 %"));
        QVERIFY(pad.screenshot("brightness"));
    }

    void programTabRoundTrip() {
        Site site;
        // Sixteen groups with index 0 for group 1, so these are 250 W for group 1 and 1200 W for
        // group 3. A zero is shown as "none".
        std::vector<int> watts(16, 0);
        watts[0] = 250;
        watts[2] = 1200;
        site.tcu.setProgramTable(watts);
        Pad pad;
        auto* tab = tabOf<gui::ProgramTab>(pad.window);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        pad.show(tab);
        tab->downloadButton()->click();
        QVERIFY(!tab->writeButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(tab->statusLabel()->text().startsWith("read "), kCommandBound);
        QCOMPARE(tab->table()->item(0, 0)->text(), QString("250 W"));
        QCOMPARE(tab->table()->item(1, 0)->text(), QString("none"));
        QCOMPARE(tab->table()->item(2, 0)->text(), QString("1200 W"));
        // Choosing a row moves the group editor to that row's group, row 3 to group 4, so the
        // write that follows lands at index 3 of the simulator's table.
        tab->table()->setCurrentCell(3, 0);
        QCOMPARE(tab->groupEdit()->value(), 4);
        tab->wattsEdit()->setValue(1000);
        tab->writeButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(site.tcu.programTable().at(3), 1000, kCommandBound);
        QTRY_VERIFY_WITH_TIMEOUT(tab->writeButton()->isEnabled(), kCommandBound);
        tab->downloadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(tab->statusLabel()->text().startsWith("read "), kCommandBound);
        QCOMPARE(tab->table()->item(3, 0)->text(), QString("1000 W"));
        QVERIFY(pad.screenshot("program"));

        tab->clearButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(tab->statusLabel()->text().startsWith("cleared "), kCommandBound);
        // Clearing leaves the table at its full length of sixteen with zeros in it, not an empty
        // list.
        QCOMPARE(site.tcu.programTable(), std::vector<int>(16, 0));
        // The one question came from clearing; writing a group's watts asks nothing.
        QCOMPARE(pad.boxes.count("Confirm"), 1);
        QVERIFY2(pad.boxes.count("Error") == 0, qPrintable(pad.boxes.titles()));
    }

    void uploadOf200EntriesShowsProgressAndTheWindowStaysResponsive() {
        // Mode D: the driver paces every entry, so the upload takes a while.
        Site site('D');
        Pad pad;
        auto* tab = tabOf<gui::SceneryTab>(pad.window);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        pad.show(tab);
        const auto entries = generated(200);
        const QString file = pad.dir.filePath("big.csv");
        // The entries take the way an operator's would, through a file and importFile(), so that
        // import of a long table is covered as well.
        client::writeSceneryFile(file.toStdString(), entries);
        QVERIFY(tab->importFile(file));
        QCOMPARE(tab->model().rowCount(), 200);
        QCOMPARE(tab->countLabel()->text(), QString("200 entries"));

        QVector<int> progress;
        // QProgressBar emits valueChanged only when the value differs from the last, so the list
        // holds actual steps and a message repeating a percentage adds nothing to it.
        connect(tab->progressBar(), &QProgressBar::valueChanged, this, [&](int v) { progress << v; });
        // A probe timer: how long the event loop is away during the upload.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        int ticks = 0;
        QTimer probe;
        probe.setInterval(5);
        connect(&probe, &QTimer::timeout, this, [&] {
            // The first tick has no earlier one to measure from and is left out. After that each
            // tick measures the time since the last and restarts the timer: ticks at 0, 5 and 40
            // ms give a longest gap of 35 ms.
            if (ticks++ > 0) longestGap = std::max(longestGap, sinceTick.elapsed());
            sinceTick.start();
        });
        probe.start();
        QElapsedTimer upload;
        upload.start();
        tab->uploadButton()->click();
        QVERIFY(!tab->uploadButton()->isEnabled());
        QCOMPARE(tab->countLabel()->text(), QString("sending 200 entries"));
        // The button is freed when the upload ends, well or badly; the comparison with the
        // simulator's scenery right after tells which it was.
        QTRY_VERIFY_WITH_TIMEOUT(tab->uploadButton()->isEnabled(), kCommandBound * 2);
        probe.stop();
        const qint64 took = upload.elapsed();
        QCOMPARE(site.tcu.scenery(), asSim(entries));
        QCOMPARE(tab->progressBar()->value(), 100);
        QCOMPARE(tab->countLabel()->text(), QString("200 entries"));
        QVERIFY(tab->statusLabel()->text().startsWith("200 entries uploaded at "));
        QVERIFY(!tab->hasUnsavedWork());
        // Progress moves forward through the transfer, in many steps.
        QVERIFY2(progress.size() >= 20, qPrintable(QString::number(progress.size())));
        // The first value is left out of the order check, so the bar may step back once at the
        // start. The size check before it also guarantees that begin() + 1 exists.
        QVERIFY(std::is_sorted(progress.begin() + 1, progress.end()));
        // On the scale 20 + 80 * k / n, which the hand-fed messages in commissioning_test.cpp also
        // use, 60 is reached at entry 100 of 200. A bar that jumped from start to end would miss
        // it.
        QVERIFY(progress.contains(60));
        // The probe kept firing throughout: on average at least every 50 ms,
        // and never held up for a second.
        const QString seen = QString("%1 ticks in %2 ms, longest gap %3 ms").arg(ticks).arg(took).arg(longestGap);
        qInfo("%s", qPrintable(seen));
        // An upload finished in a moment would say nothing about the window staying responsive, so
        // the test insists on a minimum duration first. An upload of 2000 ms then needs at least
        // 40 ticks, where a probe of 5 ms could give about 400.
        QVERIFY2(took > 500, qPrintable(seen));
        QVERIFY2(ticks >= took / 50, qPrintable(seen));
        QVERIFY2(longestGap < 1000, qPrintable(seen));
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
    }

    void sceneryFromAFileToTheTcuAndBack() {
        Site site('R');
        Pad pad;
        auto* tab = tabOf<gui::SceneryTab>(pad.window);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        pad.show(tab);
        const QString csv = pad.dir.filePath("in.csv");
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The later time stands first in the file, so that the sorting below has something to
            // change.
            f.write("hour,minute,days,dom,month,grNo,br\n18,0,0x7f,1,12,2,200\n6,30,0x01,1,1,5,100\n");
        }
        QVERIFY(tab->importFile(csv));
        // Edited: a copy of the first row for group 9 at 77, then sorted.
        tab->table()->setCurrentCell(0, 0);
        // The copy goes in right below its original, at row 1, and pushes the 6:30 entry to row 2;
        // that is why the edits below address row 1. Columns 5 and 6 are the group and the
        // brightness.
        tab->duplicateRow();
        tab->table()->item(1, 5)->setText("9");
        tab->table()->item(1, 6)->setText("77");
        tab->sortRows();
        QVERIFY(tab->hasUnsavedWork());
        // Sorted by time first. The two rows of 18:00 agree up to the month and are then ordered
        // by group, 2 before 9.
        const std::vector<client::SceneryEntry> expected{
            {6, 30, 0x01, 1, 1, 5, 100}, {18, 0, 0x7f, 1, 12, 2, 200}, {18, 0, 0x7f, 1, 12, 9, 77}};
        QCOMPARE(*tab->model().entries(), expected);
        tab->upload();
        // The freed button alone would also hold after a failed upload; the cleared unsaved mark
        // is what shows success.
        QTRY_VERIFY_WITH_TIMEOUT(tab->uploadButton()->isEnabled() && !tab->hasUnsavedWork(), kCommandBound);
        QCOMPARE(site.tcu.scenery(), asSim(expected));

        // What the TCU holds comes back; a changed TCU shows the change.
        auto onTcu = expected;
        onTcu[0].br = 5;
        // Changed behind the tab's back, so that the table can only match afterwards if the
        // download really replaced its rows. Nothing is unsaved at this point, and the download
        // asks no question.
        site.tcu.setScenery(asSim(onTcu));
        tab->download();
        QTRY_VERIFY_WITH_TIMEOUT(tab->statusLabel()->text().startsWith("3 entries read "), kCommandBound);
        QCOMPARE(*tab->model().entries(), onTcu);
        QVERIFY(!tab->hasUnsavedWork());

        // Exported in both formats, as `varno` reads them.
        for (const char* name : {"out.csv", "out.json"}) {
            const QString path = pad.dir.filePath(name);
            QVERIFY(tab->exportFile(path));
            // Read back with the client's own reader, which has to give the same entries from the
            // CSV and from the JSON file.
            QCOMPARE(client::readSceneryFile(path.toStdString()), onTcu);
        }
        QFile out(pad.dir.filePath("out.csv"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        // Compared byte for byte to pin the format: a header line, days as 0x with two lower-case
        // hexadecimal digits, the other fields as plain decimals, and a newline after the last
        // row. The brightness 5 is the one changed on the TCU.
        QCOMPARE(out.readAll(), QByteArray("hour,minute,days,dom,month,grNo,br\n6,30,0x01,1,1,5,5\n18,0,0x7f,1,12,2,200\n"
                                           "18,0,0x7f,1,12,9,77\n"));
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));

        // A cell at fault is marked, and the status line names it.
        tab->table()->setCurrentCell(0, 0);
        // Row 2 of the table is "Row 3" to the operator. The text that is not a number stays in
        // the cell and is quoted in the message, not dropped.
        tab->table()->item(2, 0)->setText("25x");
        QVERIFY(tab->statusLabel()->text().startsWith("Row 3, Hour (hour): \"25x\" is not a number"));
        QVERIFY(pad.screenshot("scenery"));
    }

    void failingUploadShowsTheDriversText() {
        Site site('R');
        Pad pad;
        auto* tab = tabOf<gui::SceneryTab>(pad.window);
        pad.window.attachDriver();
        QTRY_VERIFY_WITH_TIMEOUT(pad.initialised(), kInitBound);
        pad.show(tab);
        tab->addRow();
        // Set once the connection is up, so that the silence meets the upload and not the
        // initialisation.
        site.tcu.faultAt(sim::Simulator::Point::AfterF, 0, sim::Simulator::Fault::Silent);
        tab->upload();
        // Waits until the box has been seen and is closed again, so that what was recorded about
        // it is complete and no modal box is left in the way.
        QTRY_VERIFY_WITH_TIMEOUT(pad.boxes.count("Error") == 1 && !pad.boxes.openBox(), kCommandBound * 2);
        const guitest::SeenBox box = pad.boxes.seen().at(0);
        // The box names the TCU, how far the upload got, and the driver's words.
        QVERIFY2(box.text.startsWith("Upload to TCU 012.034 on "), qPrintable(box.text));
        // The one added row makes it "of 1". The text continues with the driver's message in lower
        // case, while the details keep it as the driver wrote it.
        QVERIFY2(box.text.endsWith(" failed after 0 of 1 entries: invalid response"), qPrintable(box.text));
        QVERIFY(box.details.contains("Driver: Invalid response"));
        QVERIFY(box.details.contains("[1 entries]"));
        QTRY_VERIFY_WITH_TIMEOUT(tab->uploadButton()->isEnabled(), kCommandBound);
        // Not sent, so still unsaved.
        QVERIFY(tab->hasUnsavedWork());
    }
};

// Makes the QApplication and runs the private slots in their order of declaration. The class is
// declared in a .cpp file, so moc's output for it has to be included below.
QTEST_MAIN(CommissioningEndToEndTest)
#include "commissioning_endtoend_test.moc"
