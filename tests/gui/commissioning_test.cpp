// The commissioning tabs' plain parts without a window (the scenery table's
// checks and edits, the clock and value conversions, the command tracker),
// and the tabs in the window with a stand-in driver: a failing command's
// readable box, controls disabled while their command runs, and closing
// with unsaved scenery edits.
#include <QJsonArray>
#include <vector>
#include <QJsonDocument>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QTableWidget>
#include <QPlainTextEdit>

#include "BoxAnswerer.h"
#include "TabOf.h"
#include "client/SceneryFile.h"
#include "common/EventId.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/TcuTable.h"
#include "gui/monitor/LogView.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Startup.h"
#include "gui/startup/Translations.h"
#include "gui/commissioning/BrightnessTab.h"
#include "gui/commissioning/ProgramTab.h"
#include "gui/commissioning/SceneryTab.h"
#include "gui/commissioning/SceneryTable.h"
#include "gui/commissioning/TcuCommands.h"
#include "gui/commissioning/TcuIdentity.h"
#include "gui/commissioning/TcuTab.h"
#include "gui/commissioning/TcuValues.h"

namespace {

// Puts a message into the frame receiveOutput() is fed here: a newline before it and a NUL after
// it. The NUL is added as a one-byte QByteArray because a string literal "\0" appended to a
// QByteArray would end at once and add nothing.
QByteArray framed(const QByteArray& json) { return "\n" + json + QByteArray(1, '\0'); }

// Wraps a driver event: {"event":"init_done"} becomes {"id":"...","info":{"event":"init_done"}}
// with the fixed event id. Answers to commands are fed without this wrapper, since they carry the
// id of their command, such as "pad-1".
QByteArray info(const QByteArray& inner) {
    return "{\"id\":\"" + QByteArray(common::kEventIdText) + "\",\"info\":" + inner + "}";
}

using guitest::tabOf;

// The window with the stand-in driver, one TCU on /dev/ttyUSB0 connected.
struct Window {
    QTemporaryDir dir;
    gui::Settings settings;
    gui::MainWindow window;
    guitest::BoxAnswerer boxes;

    // Plays the start of a driver: the list of ports, the connection of channel 0, the end of the
    // initialisation. With connect false the middle step is left out, so the initialisation ends
    // with a TCU that is listed but never connected. Some tests want just that, others then
    // connect TCUs of their own.
    explicit Window(bool connect = true) {
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = QStringLiteral(VARNO_FAKE_DRIVER);
        window.setSettings(&settings);
        window.show();
        window.attachDriver();
        feed(info(R"({"event":"channels","data":[{"channel":0,"port":{"name":"/dev/ttyUSB0","desc":"CP2102"}}]})"));
        if (connect)
            feed(info(R"({"event":"connect_indication","data":{"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4]},"ch":0})"));
        feed(info(R"({"event":"init_done"})"));
    }
    // Hands the message straight to the driver object, so its effect on buttons and labels can be
    // checked in the next line. Boxes are the exception: the tests wait for them. It needs an
    // attached driver, which the constructor sees to before its first feed.
    void feed(const QByteArray& json) { window.driver()->receiveOutput(framed(json)); }
    // TCUs 012.034 (serial A0001) and 012.035 (B0002) on ttyUSB0 and ttyUSB1.
    void twoTcus() {
        // Lists the ports again, now with serial numbers, and connects both channels. The tests
        // that use this build their Window with connect false, so channel 0 is connected once,
        // here.
        feed(info(R"({"event":"channels","data":[{"channel":0,"port":{"name":"/dev/ttyUSB0","serial":"A0001"}},)"
                  R"({"channel":1,"port":{"name":"/dev/ttyUSB1","serial":"B0002"}}]})"));
        feed(info(R"({"event":"connect_indication","data":{"ch":0,"rm":false,"ip":[12,34],"mac":[1,2,3,4]},"ch":0})"));
        feed(info(R"({"event":"connect_indication","data":{"ch":1,"rm":false,"ip":[12,35],"mac":[1,2,3,5]},"ch":1})"));
    }
};

// Fills in only what TcuCommands needs to accept a TCU. The address stays empty, which is why the
// texts expected below say "TCU on /dev/ttyUSB1" with no number. The tests pass a pointer to the
// entry, so they keep it in a local variable while it is followed.
gui::TcuEntry connectedTcu(int channel, const QString& port) {
    gui::TcuEntry e;
    e.channel = channel;
    e.port = port;
    e.state = gui::TcuState::Connected;
    return e;
}

}  // namespace

// Lets a QVariant carry an Incident, which value<gui::Incident>() needs below. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(gui::Incident)

class CommissioningTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        gui::initResources();
        // QSignalSpy stores signal arguments by their registered type. Without this the incident
        // signal's argument could not be recorded.
        qRegisterMetaType<gui::Incident>();
    }

    void sceneryCellsAreCheckedAgainstTheLine_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The widths of the TCU's line: two decimal digits, two hexadecimal
        // digits for days, three digits for the group, 0-255 brightness.
        QTest::newRow("hour 99") << 0 << "99" << true;
        // The limit is the width of the field and not the time of day: 99 fits two digits and is
        // no fault, although no clock shows it.
        QTest::newRow("hour 100") << 0 << "100" << false;
        QTest::newRow("hour negative") << 0 << "-1" << false;
        QTest::newRow("minute empty") << 1 << "" << false;
        QTest::newRow("minute letters") << 1 << "3a" << false;
        QTest::newRow("days hex") << 2 << "0x7F" << true;
        // Days may be given in either base. 0x7F and 127 are the same value, and the next two rows
        // go one past the largest, 255, in both notations.
        QTest::newRow("days decimal") << 2 << "127" << true;
        QTest::newRow("days 0x100") << 2 << "0x100" << false;
        QTest::newRow("days 256") << 2 << "256" << false;
        QTest::newRow("grNo 999") << 5 << "999" << true;
        QTest::newRow("grNo 1000") << 5 << "1000" << false;
        QTest::newRow("br 255 with blanks") << 6 << " 255 " << true;
        QTest::newRow("br 256") << 6 << "256" << false;
    }
    void sceneryCellsAreCheckedAgainstTheLine() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The text goes into the second of two rows so that a fault reported for the wrong row
        // would be noticed. Added rows are valid as they come. For one bad cell problem(),
        // entries() and firstFault() must agree: a message, no entries at all, and that cell's row
        // and field.
        gui::SceneryTable table;
        table.addRow();
        table.addRow();
        QVERIFY(!table.firstFault());
        table.setText(1, field, text);
        QCOMPARE(table.problem(1, field).isEmpty(), valid);
        QCOMPARE(table.entries().has_value(), valid);
        const auto fault = table.firstFault();
        QCOMPARE(fault.has_value(), valid ? false : true);
        if (fault) {
            QCOMPARE(fault->row, 1);
            QCOMPARE(fault->field, field);
            QVERIFY(!fault->problem.isEmpty());
        }
    }

    void sceneryEditsSortAndTheUnsavedMark() {
        gui::SceneryTable table;
        // Taking over a whole list does not count as an edit, so the table starts unmodified. The
        // three entries are out of order on purpose, with 6:15 last.
        table.setEntries({{18, 0, 0x7f, 1, 12, 2, 200}, {6, 30, 0x01, 1, 1, 5, 100}, {6, 15, 0x01, 1, 1, 7, 0}});
        QVERIFY(!table.modified());
        QCOMPARE(table.text(0, 2), QString("0x7f"));
        // The copy is placed below its original and its index returned, here 2. From there on the
        // 6:15 entry is at row 3.
        QCOMPARE(table.duplicateRow(1), 2);
        QVERIFY(table.modified());
        QCOMPARE(table.rowCount(), 4);
        table.setText(2, 5, "9");
        table.addRow();
        table.setText(4, 0, "xx");  // at fault: sorted last
        // Before sorting the rows are 18:00 group 2, 6:30 group 5, 6:30 group 9, 6:15 group 7 and
        // the row at fault. By time, then group, they become 7, 5, 9, 2, and the row that cannot
        // be read as an entry goes to the end with its text kept.
        table.sort();
        std::vector<int> groups;
        for (int r = 0; r < 4; ++r) groups.push_back(table.text(r, 5).toInt());
        QCOMPARE(groups, (std::vector<int>{7, 5, 9, 2}));
        QCOMPARE(table.text(4, 0), QString("xx"));
        table.removeRow(4);
        // entries() gives the whole table or nothing, so the row at fault has to be removed before
        // there is anything to compare.
        const auto entries = table.entries();
        QVERIFY(entries);
        QCOMPARE(entries->size(), std::size_t(4));
        QCOMPARE(entries->at(3), (client::SceneryEntry{18, 0, 0x7f, 1, 12, 2, 200}));
        table.markSaved();
        QVERIFY(!table.modified());
        table.setText(0, 0, table.text(0, 0));  // the same text is no edit
        QVERIFY(!table.modified());
    }

    // Every cell at fault is found, not only the first; an hour past 23 or
    // a minute past 59 fits the line but is no time of day: a warning.
    void sceneryFaultsAndWarningsAreAllFound() {
        gui::SceneryTable table;
        table.setEntries({{6, 30, 1, 1, 1, 1, 100}, {6, 30, 1, 1, 1, 1, 100}, {6, 30, 1, 1, 1, 1, 100}});
        table.setText(0, 0, "24");   // no time of day
        table.setText(0, 1, "59");   // fine
        table.setText(1, 1, "60");   // no time of day
        table.setText(1, 6, "300");  // at fault
        table.setText(2, 0, "100");  // past the field's width: at fault, as ever
        table.setText(2, 5, "x");    // at fault
        const auto faults = table.faults();
        // Faults come row by row and by column within a row: brightness of row 1, hour of row 2,
        // group of row 2. The 24 and the 60 are not among them.
        QCOMPARE(int(faults.size()), 3);
        QCOMPARE(faults[0].row, 1);
        QCOMPARE(faults[0].field, 6);
        QCOMPARE(faults[2].field, 5);
        const auto warnings = table.warnings();
        // The hour 24 in row 0 and the minute 60 in row 1. The 100 in row 2 is past the width
        // already, and a cell counts as a fault or as a warning, not as both.
        QCOMPARE(int(warnings.size()), 2);
        QCOMPARE(warnings[0].row, 0);
        QCOMPARE(warnings[0].problem, QString("not a time of day"));
        QCOMPARE(warnings[1].row, 1);
        QVERIFY(table.warning(0, 1).isEmpty());
        QVERIFY(table.warning(2, 0).isEmpty());  // a fault, not a warning
        // Warnings alone keep the table sendable.
        table.setText(1, 6, "200");
        table.setText(2, 0, "7");
        table.setText(2, 5, "3");
        QVERIFY(table.entries().has_value());
        // A value with a warning is passed on as typed; 24 is neither cut to 23 nor turned into 0.
        QCOMPARE(table.entries()->at(0).hour, 24);
    }

    void newRowsStartFromTheRowAbove_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("group");  // the new row's
        QTest::newRow("below the current row") << 0 << 1 << 5;
        QTest::newRow("below the last row") << 1 << 2 << 7;
        QTest::newRow("no row chosen: at the end") << -1 << 2 << 7;
    }
    void newRowsStartFromTheRowAbove() {
        QFETCH(int, current);
        QFETCH(int, added);
        QFETCH(int, group);
        gui::SceneryTable empty;
        // An empty table has no row to copy, so the new one gets defaults, among them group 0.
        QCOMPARE(empty.addRow(), 0);
        QCOMPARE(empty.text(0, 5), QString("0"));
        gui::SceneryTable table;
        table.setEntries({{6, 30, 1, 1, 1, 5, 100}, {18, 0, 0x7f, 24, 12, 7, 200}});
        // addRow() copies the given row, inserts the copy below it and returns its index. After
        // row 0 the new row is 1 with group 5; with -1 it goes to the end as a copy of the last
        // row, group 7.
        QCOMPARE(table.addRow(current), added);
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.text(added, 5), QString::number(group));
        QVERIFY(table.modified());
        // The tab adds below the row chosen in it, and goes to the new row.
        gui::SceneryTab tab;
        tab.addRow();
        tab.addRow();
        tab.table()->item(0, 5)->setText("5");
        // Adding moved the current cell to the newest row, so the first row has to be chosen
        // again. The third row then goes in between: the groups read 5, 5, 0, and the current row
        // is 1.
        tab.table()->setCurrentCell(0, 5);
        tab.addRow();
        QCOMPARE(tab.model().rowCount(), 3);
        QCOMPARE(tab.model().text(1, 5), QString("5"));
        QCOMPARE(tab.model().text(2, 5), QString("0"));
        QCOMPARE(tab.table()->currentRow(), 1);
    }

    // The tab marks every bad cell at once and counts them; warnings get
    // their own colour, and an upload with warnings only is sent.
    void theTabMarksEveryFaultAndWarning() {
        Window w;
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        scenery->addRow();
        scenery->addRow();
        scenery->addRow();
        // Faults in rows 0 and 2 with a warning in row 1 between them. The status line names the
        // first fault and counts both, then names the warning separately with its own count.
        scenery->table()->item(0, 6)->setText("300");
        scenery->table()->item(2, 5)->setText("1000");
        scenery->table()->item(1, 0)->setText("25");
        QVERIFY2(scenery->statusLabel()->text().startsWith("Row 1, Brightness (br): 300 is out of range 0-255"), qPrintable(scenery->statusLabel()->text()));
        QVERIFY2(scenery->statusLabel()->text().contains("(2 cells at fault)"), qPrintable(scenery->statusLabel()->text()));
        QVERIFY2(scenery->statusLabel()->text().contains("Row 2, Hour (hour): not a time of day (1 warning"),
                 qPrintable(scenery->statusLabel()->text()));
        // The two faults share one background colour. The warning has a brush of its own in
        // another colour, and its text serves as the cell's tool tip.
        const QColor fault = scenery->table()->item(0, 6)->background().color();
        QCOMPARE(scenery->table()->item(2, 5)->background().color(), fault);
        const QColor warning = scenery->table()->item(1, 0)->background().color();
        QVERIFY(scenery->table()->item(1, 0)->background().style() != Qt::NoBrush);
        QVERIFY(warning != fault);
        QCOMPARE(scenery->table()->item(1, 0)->toolTip(), QString("not a time of day"));
        scenery->upload();
        QVERIFY(scenery->uploadButton()->isEnabled());  // refused: faults
        scenery->table()->item(0, 6)->setText("30");
        scenery->table()->item(2, 5)->setText("10");
        scenery->upload();
        QVERIFY(!scenery->uploadButton()->isEnabled());  // sent with its warning
        // The log of the traffic shows the hour 25 going out unchanged.
        QVERIFY(w.window.form()->logView->historyText().contains("\"hour\":25"));
        // Sent: the line says so, above the warning that still holds.
        const QRegularExpression sent("\"cmd\":\"SceneryUpload\".*\"id\":\"(pad-\\d+)\"");
        // The id is taken from the log, so the test does not depend on how many commands the
        // window sent before. The pattern's dot does not match a newline, which keeps the command
        // and the id it finds within one line of the log.
        const QString id = sent.match(w.window.form()->logView->historyText()).captured(1);
        QVERIFY(!id.isEmpty());
        // An answer with a "result" counts as success whatever the value; 0 is no error here, and
        // another test answers an upload with "OK".
        w.feed("{\"ch\":0,\"id\":\"" + id.toUtf8() + "\",\"result\":0}");
        QTRY_VERIFY_WITH_TIMEOUT(scenery->uploadButton()->isEnabled(), 5000);
        const QStringList status = scenery->statusLabel()->text().split('\n');
        QVERIFY2(status.size() == 2 && status.at(0).startsWith("3 entries uploaded at ") &&
                     status.at(1).startsWith("Row 2, Hour (hour): not a time of day"),
                 qPrintable(status.join(" | ")));
    }

    void clockAndValueConversions() {
        const QDateTime readAt(QDate(2026, 12, 31), QTime(10, 0, 0), Qt::LocalTime);
        // The TCU gives the year in two digits: 26 is read as 2026, otherwise the difference could
        // not come out as 12 seconds.
        QJsonObject clock{{"day", 31}, {"month", 12}, {"year", 26}, {"dow", 4}, {"hour", 10}, {"min", 0}, {"sec", 12}};
        const auto reading = gui::clockFromResult(clock, readAt);
        QVERIFY(reading);
        QCOMPARE(reading->differenceSeconds(), qint64(12));
        QCOMPARE(gui::clockDifferenceText(12), QString("12 s ahead of this PC"));
        // 3725 seconds are 1 h 2 min 5 s; from an hour on the seconds are left out. The sign
        // becomes a word, negative for behind and positive for ahead.
        QCOMPARE(gui::clockDifferenceText(-3725), QString("1 h 2 min behind this PC"));
        QCOMPARE(gui::clockDifferenceText(0), QString("the same as this PC"));
        // A clock that is no valid date, or an answer that is no object at all, gives no reading
        // instead of a made-up time.
        clock.insert("month", 13);
        QVERIFY(!gui::clockFromResult(clock, readAt));
        QVERIFY(!gui::clockFromResult(QJsonValue("10:00"), readAt));
        // For writing, the year goes out with four digits, unlike the two that are read. The day
        // of the week counts from Monday as 1, so Tuesday, 5 March 2024, is 2.
        const QJsonObject data = gui::clockData(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime));
        QCOMPARE(data, (QJsonObject{{"year", 2024}, {"month", 3}, {"day", 5}, {"dow", 2}, {"hour", 14}, {"min", 7}, {"sec", 9}}));

        QCOMPARE(gui::networkAddressText(QJsonArray{12, 34}), QString("012.034"));
        QCOMPARE(gui::radioAddressText(QJsonArray{1, 2, 3, 40}), QString("01-02-03-40"));
        QJsonArray fixed;
        // Sixteen values with g * 5 in each place but one, so index 15 holds 75; index 3 has the
        // -1 that stands for "not fixed" and must come through as it is.
        for (int g = 0; g < 16; ++g) fixed.append(g == 3 ? -1 : g * 5);
        const auto values = gui::fixedFromResult(fixed);
        QVERIFY(values);
        QCOMPARE((*values)[3], -1);
        QCOMPARE((*values)[15], 75);
        QCOMPARE(gui::fixedText(-1), QString("not fixed"));
        // Fifteen values are refused as a whole. A short list would leave open which groups the
        // values belong to.
        fixed.removeLast();
        QVERIFY(!gui::fixedFromResult(fixed));

        QString problem;
        // Blanks around the address are ignored. The bad ones below have too few parts, a part
        // past 255, letters, an empty part and too many parts, and the message has to quote what
        // was typed.
        QCOMPARE(gui::unitAddress(" 192.168.1.10 ", &problem), (std::optional<std::array<int, 4>>{{192, 168, 1, 10}}));
        for (const char* bad : {"192.168.1", "192.168.1.256", "a.b.c.d", "1..2.3", "1.2.3.4.5"}) {
            QVERIFY2(!gui::unitAddress(bad, &problem), bad);
            QVERIFY(problem.contains(bad));
        }
        QVERIFY(gui::controlSettingProblem("A01").isEmpty());
        // An empty setting is refused, and so is a character outside ASCII, both before anything
        // is sent.
        QVERIFY(!gui::controlSettingProblem("").isEmpty());
        QVERIFY(!gui::controlSettingProblem(QString::fromUtf8("Ä01")).isEmpty());

        // Both listing forms the TCU may use; an unknown line is kept aside.
        QStringList unread;
        // The two forms count differently. "01 250" numbers groups from 1 and gives decimal watts,
        // so it fills index 0. "2;00FA" numbers from 0 and gives hexadecimal watts, so it fills
        // index 2 with 250. "17 5" is past the sixteen groups and lands with "junk" in the unread
        // lines.
        const auto watts = gui::wattsFromListing(QJsonArray{"01 250", "2;00FA", "17 5", "junk"}, &unread);
        QCOMPARE(watts[0], 250L);
        QCOMPARE(watts[2], 250L);
        QCOMPARE(watts[1], 0L);
        QCOMPARE(unread, (QStringList{"17 5", "junk"}));
        // An answer without a listing gives zeros, and the list for unread lines may be left out
        // by passing a null pointer.
        QCOMPARE(gui::wattsFromListing(QJsonValue(), nullptr)[0], 0L);
    }

    void commandsAreBusyUntilAnsweredAndFailuresBecomeIncidents() {
        gui::TcuCommands commands;
        QJsonObject sent;
        gui::ReplyHandler answer;
        // The sender keeps the command and its reply handler instead of answering, so the test
        // decides when the answer comes and can look at the busy state in between.
        commands.setSender([&](const QJsonObject& c, gui::ReplyHandler r, gui::ProgressHandler) {
            sent = c;
            answer = std::move(r);
            return QStringLiteral("pad-1");
        });
        QVERIFY(!commands.ready());
        // Without a TCU to follow, send() refuses and returns false.
        QVERIFY(!commands.send("clock", QJsonObject{{"cmd", "getRTC"}}, "Reading the clock", {}));
        const gui::TcuEntry tcu = connectedTcu(1, "/dev/ttyUSB1");
        commands.setTcu(&tcu);
        QSignalSpy incidents(&commands, &gui::TcuCommands::incident);
        QJsonValue result;
        QVERIFY(commands.send("clock", QJsonObject{{"cmd", "getRTC"}}, "Reading the clock",
                              [&](const QJsonValue& r) { result = r; }));
        // The test gave no channel; send() added the one of the TCU being followed.
        QCOMPARE(sent.value("ch").toInt(), 1);
        QVERIFY(commands.busy("clock"));
        // The first argument is the key that busy() goes by. A second command under a key still
        // waiting is refused and not queued.
        QVERIFY(!commands.send("clock", QJsonObject{{"cmd", "getRTC"}}, "Reading the clock", {}));
        gui::Reply ok;
        ok.ok = true;
        ok.response = QJsonObject{{"ch", 1}, {"id", "pad-1"}, {"result", 42}};
        answer(ok);
        // The handler gets the "result" value alone, not the whole response around it.
        QCOMPARE(result.toInt(), 42);
        QVERIFY(!commands.busy("clock"));

        QVERIFY(commands.send("maximum", QJsonObject{{"cmd", "getMaxBr"}}, "Reading the maximum brightness", {}));
        gui::Reply failed;
        // The incident's text joins the action, the TCU, the error with its first letter in lower
        // case and the reason. The details keep the driver's wording and the command that was
        // sent.
        failed.error = "Timeout waiting for data";
        failed.reason = "the TCU did not answer R";
        answer(failed);
        QCOMPARE(incidents.size(), 1);
        const auto incident = incidents.at(0).at(0).value<gui::Incident>();
        QCOMPARE(incident.text, QString("Reading the maximum brightness failed on TCU on /dev/ttyUSB1: "
                                        "timeout waiting for data: the TCU did not answer R"));
        QCOMPARE(incident.channel, 1);
        QVERIFY(incident.details.contains("Driver: Timeout waiting for data"));
        QVERIFY(incident.details.contains("\"cmd\":\"getMaxBr\""));

        // The answer for a TCU no longer followed is dropped, busy or not.
        QVERIFY(commands.send("maximum", QJsonObject{{"cmd", "getMaxBr"}}, "Reading", [&](const QJsonValue& r) { result = r; }));
        const gui::TcuEntry other = connectedTcu(2, "/dev/ttyUSB2");
        commands.setTcu(&other);
        QVERIFY(!commands.busy("maximum"));
        answer(ok);
        QCOMPARE(result.toInt(), 42);
        answer = {};
        QVERIFY(commands.send("maximum", QJsonObject{{"cmd", "getMaxBr"}}, "Reading", {}));
        gui::Reply gone;
        gone.error = "The driver stopped";
        // A reply marked driverGone raises no incident here: the count stays at the 1 from before,
        // so a driver that stops does not add a message for each command it leaves open.
        gone.driverGone = true;
        answer(gone);
        QCOMPARE(incidents.size(), 1);
    }

    void aTcuLeftWhileItsCommandRunsStaysBusyAndItsFailureIsTold() {
        gui::TcuCommands commands;
        std::vector<gui::ReplyHandler> answers;
        std::vector<gui::ProgressHandler> progresses;
        // Handlers are collected in the order of sending, so answers.at(0) belongs to the upload
        // for the first TCU and answers.at(1) to the later download.
        commands.setSender([&](const QJsonObject&, gui::ReplyHandler r, gui::ProgressHandler p) {
            answers.push_back(std::move(r));
            progresses.push_back(std::move(p));
            return QStringLiteral("pad-%1").arg(answers.size());
        });
        QSignalSpy incidents(&commands, &gui::TcuCommands::incident);
        const gui::TcuEntry first = connectedTcu(0, "/dev/ttyUSB0");
        const gui::TcuEntry second = connectedTcu(1, "/dev/ttyUSB1");
        commands.setTcu(&first);
        int results = 0;
        int lastPercent = -1;
        QVERIFY(commands.send("scenery", QJsonObject{{"cmd", "SceneryUpload"}}, "Uploading the scenery",
                              [&](const QJsonValue&) { ++results; }, [&](int percent) { lastPercent = percent; }));
        // The other TCU is free; back on the first, its upload still runs.
        commands.setTcu(&second);
        // Busy is kept per TCU and key, so the same key is free on the second TCU while the first
        // still works.
        QVERIFY(!commands.busy("scenery"));
        // Progress for a TCU out of view is not passed on, which leaves lastPercent at -1. After
        // switching back the same handler delivers again, and 50 arrives.
        progresses.at(0)(40);
        QCOMPARE(lastPercent, -1);
        commands.setTcu(&first);
        QVERIFY(commands.busy("scenery"));
        QVERIFY(!commands.send("scenery", QJsonObject{{"cmd", "SceneryUpload"}}, "Uploading the scenery", {}));
        // The refused second upload never reached the sender; one handler is still all there is.
        QCOMPARE(answers.size(), std::size_t{1});
        progresses.at(0)(50);
        QCOMPARE(lastPercent, 50);

        // Its failure, answered while the other TCU is followed, is told.
        commands.setTcu(&second);
        gui::Reply failed;
        failed.error = "Input/output error";
        // The incident takes channel and port from the TCU the command was sent to, not from the
        // one followed when the answer arrives.
        answers.at(0)(failed);
        QCOMPARE(incidents.size(), 1);
        const auto incident = incidents.at(0).at(0).value<gui::Incident>();
        QVERIFY2(incident.text.startsWith("Uploading the scenery failed on TCU on /dev/ttyUSB0"),
                 qPrintable(incident.text));
        QCOMPARE(incident.channel, 0);
        commands.setTcu(&first);
        QVERIFY(!commands.busy("scenery"));

        // A success for a TCU not followed does not reach the widgets.
        QVERIFY(commands.send("scenery", QJsonObject{{"cmd", "SceneryDownload"}}, "Downloading the scenery",
                              [&](const QJsonValue&) { ++results; }));
        commands.setTcu(&second);
        gui::Reply ok;
        ok.ok = true;
        ok.response = QJsonObject{{"ch", 0}, {"result", QJsonArray{}}};
        answers.at(1)(ok);
        // The result handler is skipped, since the widgets now show another TCU. The command is
        // over all the same: back on the first TCU the key is free again, and no incident was
        // added.
        QCOMPARE(results, 0);
        commands.setTcu(&first);
        QVERIFY(!commands.busy("scenery"));
        QCOMPARE(incidents.size(), 1);
    }

    void failingCommandShowsTheDriversTextInTheBox() {
        Window w;
        auto* tab = tabOf<gui::BrightnessTab>(w.window);
        QVERIFY(tab);
        // The window has sent nothing so far, so the click below sends the first command, and its
        // answer has to carry the id "pad-1".
        QVERIFY(tab->readMaximumButton()->isEnabled());
        tab->readMaximumButton()->click();
        // Disabled while its command runs; the others stay usable.
        QVERIFY(!tab->readMaximumButton()->isEnabled());
        // Reading and writing the maximum block each other, since both concern the same value; the
        // fixed values are a separate matter and keep their button.
        QVERIFY(!tab->writeMaximumButton()->isEnabled());
        QVERIFY(tab->readFixedButton()->isEnabled());
        w.feed(R"({"ch":0,"exception":"Timeout waiting for data","id":"pad-1","reason":"no answer to R","tm":5})");
        QTRY_VERIFY_WITH_TIMEOUT(w.boxes.seen().size() == 1 && !w.boxes.openBox(), 10000);
        const guitest::SeenBox box = w.boxes.seen().at(0);
        QCOMPARE(box.title, QString("Error"));
        QCOMPARE(box.text, QString("Reading the maximum brightness failed on TCU 012.034 on /dev/ttyUSB0: "
                                   "timeout waiting for data: no answer to R"));
        QVERIFY(box.details.contains("Reason: no answer to R"));
        QVERIFY(tab->readMaximumButton()->isEnabled());
        // Its answer, had it come, would be no one's now: one box only.
        w.feed(R"({"ch":0,"id":"pad-1","result":50})");
        // The command was closed by its failure, so a later answer with the same id finds nothing
        // waiting. The 50 in it must not reach the editor.
        QVERIFY(w.window.queue().empty());
        QCOMPARE(w.boxes.seen().size(), 1);
        QCOMPARE(tab->maximumEdit()->value(), -1);  // still "not read"
    }

    void aGivenUpTcuCanOnlyBeRebooted() {
        // The initialisation ends here without a connect_indication for the listed port, and that
        // is what makes this TCU a given-up one.
        Window w(false);
        auto* tab = tabOf<gui::TcuTab>(w.window);
        w.window.form()->tabWidget->setCurrentWidget(tab);
        for (QPushButton* b : {tab->readIdentityButton(), tab->readClockButton(), tab->setClockButton(), tab->restartButton()})
            QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        QVERIFY(tab->rebootButton()->isEnabled());
        QVERIFY(!tabOf<gui::BrightnessTab>(w.window)->readFixedButton()->isEnabled());
        w.boxes.answer("Confirm", QMessageBox::Yes);
        tab->rebootButton()->click();
        QCOMPARE(w.boxes.count("Confirm"), 1);
        // The reboot holds its own button until the answer is in, as the other commands do,
        // although this TCU was never connected.
        QVERIFY(!tab->rebootButton()->isEnabled());
        w.feed(R"({"ch":0,"id":"pad-1","result":0})");
        QVERIFY(tab->rebootButton()->isEnabled());
        QVERIFY(tab->actionLabel()->text().startsWith("rebooted "));
    }

    // A value the TCU never gave, or another TCU's, is never written by one
    // click: the maximum brightness can be written once read or typed in,
    // and choosing another TCU forgets what the editors showed.
    void theMaximumBrightnessIsWrittenOnlyOnceKnown() {
        Window w;
        w.feed(info(R"({"event":"channels","data":[{"channel":0,"port":{"name":"/dev/ttyUSB0","desc":"CP2102"}},)"
                    R"({"channel":1,"port":{"name":"/dev/ttyUSB1","desc":"CP2102"}}]})"));
        w.feed(info(R"({"event":"connect_indication","data":{"ch":1,"rm":false,"ip":[12,35],"mac":[1,2,3,5]},"ch":1})"));
        auto* tab = tabOf<gui::BrightnessTab>(w.window);
        w.window.form()->tabWidget->setCurrentWidget(tab);
        QVERIFY(tab->readMaximumButton()->isEnabled());
        QVERIFY(!tab->writeMaximumButton()->isEnabled());
        QCOMPARE(tab->maximumEdit()->text(), QString("not read"));
        // Typing a value counts as knowing it. Until then the editor is at -1, shown as "not
        // read", and the write button stays disabled so that this placeholder cannot be sent.
        tab->maximumEdit()->setValue(40);
        QVERIFY(tab->writeMaximumButton()->isEnabled());
        tab->controlSettingEdit()->setText("045");
        w.window.selectChannel(1);
        QCOMPARE(w.window.selectedChannel(), 1);
        QVERIFY(!tab->writeMaximumButton()->isEnabled());
        // Back to -1 and an empty text. The 40 and the 045 were meant for channel 0, and one click
        // could otherwise write them to channel 1.
        QCOMPARE(tab->maximumEdit()->value(), -1);
        QVERIFY(tab->controlSettingEdit()->text().isEmpty());
    }

    void closingWithUnsavedSceneryAsks() {
        Window w;
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        QVERIFY(scenery);
        scenery->addRow();
        QVERIFY(scenery->hasUnsavedWork());
        w.boxes.answer("Unsaved changes", QMessageBox::Cancel);
        w.window.close();
        QTRY_VERIFY_WITH_TIMEOUT(w.boxes.count("Unsaved changes") == 1 && !w.boxes.openBox(), 10000);
        QVERIFY(w.window.isVisible());
        QVERIFY(w.window.driver());
        // Cancel keeps the window and its driver, and brings the tab with the unsaved work to the
        // front so the operator sees what was asked about.
        QCOMPARE(w.window.form()->tabWidget->currentWidget(), scenery);
        // Exported, the edits are safe and closing asks no more.
        QVERIFY(scenery->exportFile(w.dir.filePath("s.json")));
        QVERIFY(!scenery->hasUnsavedWork());
        w.window.close();
        QVERIFY(!w.window.isVisible());
        // Still the one box from the first attempt; the second close went through without asking.
        QCOMPARE(w.boxes.count("Unsaved changes"), 1);
        QCOMPARE(client::readSceneryFile(w.dir.filePath("s.json").toStdString()).size(), std::size_t(1));
    }

    void importRejectsABadFileAndKeepsTheTable() {
        Window w;
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        QFile file(w.dir.filePath("bad.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hour,minute,days,dom,month,grNo,br\n6,30,0x7f,1,12,5,200\n6,61x,0x7f,1,12,5,200\n");
        file.close();
        QVERIFY(!scenery->importFile(file.fileName()));
        QCOMPARE(scenery->model().rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(w.boxes.seen().size() == 1 && !w.boxes.openBox(), 10000);
        QVERIFY2(w.boxes.seen().at(0).text.contains("bad.csv:3: field minute"), qPrintable(w.boxes.seen().at(0).text));
    }

    // An export named without extension is written as the filter chosen
    // says, so that the file is one varno reads; a name with one is kept.
    void anExportNamedWithoutExtensionGetsTheFiltersOne_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("path");
        // With both kinds in the filter the first one named decides, here .csv.
        QTest::newRow("both kinds") << "/x/site" << "Scenery (*.csv *.json)" << "/x/site.csv";
        QTest::newRow("CSV") << "/x/site" << "CSV (*.csv)" << "/x/site.csv";
        QTest::newRow("JSON") << "/x/site" << "JSON (*.json)" << "/x/site.json";
        QTest::newRow("named .json under CSV") << "/x/site.json" << "CSV (*.csv)" << "/x/site.json";
        // The dot belongs to the folder, not to the file name, so the name still counts as having
        // no extension.
        QTest::newRow("a folder with a dot") << "/x.d/site" << "JSON (*.json)" << "/x.d/site.json";
    }
    void anExportNamedWithoutExtensionGetsTheFiltersOne() {
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QString, path);
        QCOMPARE(gui::SceneryTab::exportPath(chosen, filter), path);
        Window w;
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        scenery->addRow();
        // The second half tries the path for real: exportFile() is given nothing but the path, and
        // the client's reader has to find the one row in the file it wrote.
        const QString written = gui::SceneryTab::exportPath(w.dir.filePath("site"), filter);
        QVERIFY(scenery->exportFile(written));
        QCOMPARE(client::readSceneryFile(written.toStdString()).size(), std::size_t(1));
    }

    // Headers in one language; the files' field names in their tool tips.
    void sceneryColumnsAreNamedInWordsWithTheFilesFieldInTheToolTip_data() {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("English") << false
                                 << QStringList{"Hour", "Minute", "Days", "Day", "Month", "Group", "Brightness"};
        QTest::newRow("German") << true
                                << QStringList{"Stunde", "Minute", "Tage", "Tag", "Monat", "Gruppe", "Helligkeit"};
    }
    void sceneryColumnsAreNamedInWordsWithTheFilesFieldInTheToolTip() {
        QFETCH(bool, german);
        QFETCH(QStringList, headers);
        // The translation is installed before the tab is built. The English row installs nothing,
        // and its null pointer is what the comparison below expects.
        QTranslator* translator =
            german ? gui::installTranslation(*QCoreApplication::instance(), QLocale(QLocale::German)) : nullptr;
        QCOMPARE(translator != nullptr, german);
        {
            // The inner block destroys the tab before the translator is taken off, as removing a
            // translator sends language change events to the widgets that exist.
            gui::SceneryTab scenery;
            QStringList shown;
            for (int f = 0; f < scenery.table()->columnCount(); ++f) {
                shown << scenery.table()->horizontalHeaderItem(f)->text();
                const QString tip = scenery.table()->horizontalHeaderItem(f)->toolTip();
                // The tool tip ends with the field name used in the files, the same in both
                // languages, so a translated heading can still be matched to its column in a CSV
                // file.
                QVERIFY2(tip.endsWith(": " + gui::SceneryTable::fieldName(f)), qPrintable(tip));
            }
            QCOMPARE(shown, headers);
        }
        if (translator) {
            // The application object outlives this test. A translator left on it would turn the
            // texts compared in later tests German, and has to come off before it is deleted.
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    void tabsSpeakGerman() {
        QTranslator* german = gui::installTranslation(*QCoreApplication::instance(), QLocale(QLocale::German));
        QVERIFY(german);
        {
            gui::TcuTab tcu;
            QCOMPARE(tcu.setClockButton()->text(), QString("&Auf PC-Zeit stellen"));
            gui::BrightnessTab brightness;
            QCOMPARE(brightness.title(), QString("&Helligkeit"));
            // title() carries the mnemonic's ampersand, plainTitle() is the same word without it.
            QCOMPARE(brightness.plainTitle(), QString("Helligkeit"));
            QCOMPARE(brightness.fixedEdit()->specialValueText(), QString("nicht fest"));
            gui::SceneryTab scenery;
            // Checks the plural forms of the translation: 0 takes the plural and 1 the singular.
            QCOMPARE(scenery.countLabel()->text(), QString("0 Einträge"));
            scenery.addRow();
            QCOMPARE(scenery.countLabel()->text(), QString("1 Eintrag"));
            // A cell's problem in German too, the column by its German title.
            scenery.table()->item(0, 6)->setText("300");
            QVERIFY2(scenery.statusLabel()->text().startsWith(
                         "Zeile 1, Helligkeit (br): 300 liegt außerhalb von 0-255 (1 fehlerhafte Zelle)"),
                     qPrintable(scenery.statusLabel()->text()));
            scenery.table()->item(0, 0)->setText("x");
            QCOMPARE(scenery.model().problem(0, 0),
                     QString("„x“ ist keine Zahl, erwartet wird eine Dezimalzahl 0-99"));
            QCOMPARE(gui::clockDifferenceText(-30), QString("30 s hinter diesem PC"));
        }
        QCoreApplication::removeTranslator(german);
        delete german;
    }

    void theEntryCountIsNotLeftSendingWhenTheTransferIsNoLongerShown() {
        Window w;
        w.feed(info(R"({"event":"channels","data":[{"channel":0,"port":{"name":"/dev/ttyUSB0","desc":"CP2102"}},)"
                    R"({"channel":1,"port":{"name":"/dev/ttyUSB1","desc":"CP2102"}}]})"));
        w.feed(info(R"({"event":"connect_indication","data":{"ch":1,"rm":false,"ip":[12,35],"mac":[1,2,3,5]},"ch":1})"));
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        scenery->addRow();
        scenery->addRow();
        scenery->upload();
        QVERIFY(!scenery->uploadButton()->isEnabled());
        QCOMPARE(scenery->countLabel()->text(), QString("sending 2 entries"));
        // The other TCU sends nothing; back on the first, its upload runs on.
        w.window.selectChannel(1);
        QCOMPARE(w.window.selectedChannel(), 1);
        // The busy state shown is that of the TCU selected, so with channel 1 the button is free
        // and the count drops its "sending". The upload itself goes on, and selecting channel 0
        // again disables the button.
        QVERIFY(scenery->uploadButton()->isEnabled());
        QCOMPARE(scenery->countLabel()->text(), QString("2 entries"));
        w.window.selectChannel(0);
        QVERIFY(!scenery->uploadButton()->isEnabled());
        // Its id is still "pad-1": switching between the TCUs sent nothing that would have
        // replaced or repeated the upload.
        w.feed(R"({"ch":0,"id":"pad-1","result":"OK"})");
        QTRY_VERIFY_WITH_TIMEOUT(scenery->uploadButton()->isEnabled(), 10000);
        QVERIFY(scenery->statusLabel()->text().startsWith("2 entries uploaded at "));
        QCOMPARE(scenery->countLabel()->text(), QString("2 entries"));
    }

    // What runs is shown with its wait in seconds; its end replaces it, a
    // failure with its words until the next command.
    void waitingIsShownWithItsSeconds() {
        gui::TcuCommands commands;
        qint64 now = 1000;
        // Time comes from a variable in milliseconds, so the test moves it by hand and need not
        // wait.
        commands.setClock([&] { return now; });
        std::vector<gui::ReplyHandler> answers;
        commands.setSender([&](const QJsonObject&, gui::ReplyHandler r, gui::ProgressHandler) {
            answers.push_back(std::move(r));
            return QStringLiteral("pad-%1").arg(answers.size());
        });
        const gui::TcuEntry tcu = connectedTcu(0, "/dev/ttyUSB0");
        commands.setTcu(&tcu);
        QVERIFY(commands.waitingText().isEmpty());
        QVERIFY(commands.send("clock", QJsonObject{{"cmd", "getRTC"}}, "Reading the clock", {}));
        QCOMPARE(commands.waitingText(), QString("Reading the clock…"));
        now += 4200;
        // 4200 ms are shown as whole seconds, rounded down to 4. In the first second no number is
        // shown.
        QCOMPARE(commands.waitingText(), QString("Reading the clock… 4 s"));
        QVERIFY(commands.send("ip", QJsonObject{{"cmd", "getIP"}}, "Reading the network address", {}));
        // The command sent first is named with its own wait; later ones only add to the count in
        // brackets.
        QCOMPARE(commands.waitingText(), QString("Reading the clock… 4 s (1 more waiting)"));
        gui::Reply timeout;
        timeout.error = "Timeout waiting for data";
        answers.at(0)(timeout);
        // The first command is gone and the second moves up. No time has passed since it was sent,
        // so it starts without seconds and shows 2 s once the clock is moved on.
        QCOMPARE(commands.waitingText(), QString("Reading the network address…"));
        now += 2000;
        QCOMPARE(commands.waitingText(), QString("Reading the network address… 2 s"));
        QCOMPARE(commands.lastFailure(), QString("Reading the clock failed: timeout waiting for data"));
        gui::Reply ok;
        ok.ok = true;
        // The success of the other command does not wipe out the failure of the first; that text
        // stays until a new command is sent.
        answers.at(1)(ok);
        QVERIFY(commands.waitingText().isEmpty());
        // Another TCU's failure is its own.
        QCOMPARE(commands.lastFailure(), QString("Reading the clock failed: timeout waiting for data"));
        QVERIFY(commands.send("clock", QJsonObject{{"cmd", "getRTC"}}, "Reading the clock", {}));
        QVERIFY(commands.lastFailure().isEmpty());
    }

    // A new driver numbers the channels anew: what failed on channel 0 of
    // the last one is no word about the TCU on channel 0 now.
    void aNewDriverForgetsTheFailuresOfTheLast() {
        gui::TcuCommands commands;
        std::vector<gui::ReplyHandler> answers;
        commands.setSender([&](const QJsonObject&, gui::ReplyHandler r, gui::ProgressHandler) {
            answers.push_back(std::move(r));
            return QStringLiteral("pad-%1").arg(answers.size());
        });
        // Neither driver is started. They serve only as two different objects for setDriver() to
        // tell apart.
        gui::Driver first;
        gui::Driver second;
        commands.setDriver(&first);
        const gui::TcuEntry tcu = connectedTcu(0, "/dev/ttyUSB0");
        commands.setTcu(&tcu);
        QVERIFY(commands.send("clock", QJsonObject{{"cmd", "getRTC"}}, "Reading the clock", {}));
        gui::Reply gone;
        gone.error = "input/output error";
        answers.at(0)(gone);
        // An input/output error gets the hint "unplugged?" added to the driver's words.
        QCOMPARE(commands.lastFailure(), QString("Reading the clock failed: input/output error — unplugged?"));
        // Goes through a driver taken away and then a new one put in. The cast gives both list
        // elements one type, without which the range could not be deduced. The same entry is
        // followed again each time, because channel 0 is where an old failure would wrongly turn
        // up.
        for (gui::Driver* next : {static_cast<gui::Driver*>(nullptr), &second}) {
            commands.setDriver(next);
            commands.setTcu(&tcu);
            QVERIFY2(commands.lastFailure().isEmpty(), qPrintable(commands.lastFailure()));
        }
    }

    // In the window: the foot line of the tab names the TCU and what it
    // waits for; the window's list says "not answering" after a time-out.
    void theTabSaysWhatItWaitsFor() {
        Window w;
        auto* tab = tabOf<gui::TcuTab>(w.window);
        w.window.form()->tabWidget->setCurrentWidget(tab);
        QCOMPARE(tab->tcuLabel()->text(), QString("TCU 012.034 on /dev/ttyUSB0"));
        // Shown, the tab reads the TCU: identity and clock.
        QCOMPARE(tab->activityLabel()->text(), QString("Reading the network address… (3 more waiting)"));
        // Four commands are waiting: three for the identity and then the clock as "pad-4". All
        // three get the same made-up result, as only the fact that they are answered matters for
        // the line below them.
        for (const char* id : {"pad-1", "pad-2", "pad-3"})
            w.feed(QByteArray("{\"ch\":0,\"id\":\"") + id + "\",\"result\":[12,34]}");
        QCOMPARE(tab->activityLabel()->text(), QString("Reading the clock…"));
        w.boxes.answer("Error", QMessageBox::Ok);
        w.feed(R"({"ch":0,"exception":"Timeout waiting for Realtime Clock","id":"pad-4","tm":5})");
        // Just the first letter of the driver's message is put in lower case; "Realtime Clock"
        // keeps its capitals.
        QCOMPARE(tab->activityLabel()->text(), QString("Reading the clock failed: timeout waiting for Realtime Clock"));
        QCOMPARE(w.window.form()->tcuTable->item(0, 4)->text(), QString("not answering"));
        QVERIFY(tab->readClockButton()->isEnabled());
    }

    // Every confirmation names the TCU by its address and port.
    void confirmationsNameTheTcu() {
        Window w;
        w.boxes.answer("Confirm", QMessageBox::Cancel);
        auto* tcu = tabOf<gui::TcuTab>(w.window);
        tcu->restart();
        tcu->reboot();
        tabOf<gui::ProgramTab>(w.window)->clear();
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        // The added row is unsaved work, and that is why the download asks before replacing the
        // table. It makes the fourth question, after restart, reboot and clear.
        scenery->addRow();
        scenery->download();
        QTRY_VERIFY_WITH_TIMEOUT(w.boxes.count("Confirm") == 4 && !w.boxes.openBox(), 10000);
        for (const guitest::SeenBox& box : w.boxes.seen())
            QVERIFY2(box.text.contains("TCU 012.034 on /dev/ttyUSB0"), qPrintable(box.text));
        // Cancelled: nothing was sent.
        QVERIFY(!w.window.form()->logView->historyText().contains("<<TX>>"));
    }

    // A table read from one TCU goes to another only when the operator
    // says so, asked with both named.
    void anotherTcusSceneryIsSentOnlyWhenConfirmed() {
        Window w(false);
        w.twoTcus();
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        w.window.selectChannel(0);
        scenery->download();
        w.feed(R"({"ch":0,"id":"pad-1","result":[{"hour":18,"minute":0,"days":127,"dom":1,"month":12,"grNo":2,"br":200}]})");
        QTRY_COMPARE_WITH_TIMEOUT(scenery->model().rowCount(), 1, 5000);
        // The label names where the table came from, by address and serial number. It adds the
        // destination once a different TCU is selected.
        QCOMPARE(scenery->tcuLabel()->text(), QString("Scenery of TCU 012.034, serial A0001"));
        w.window.selectChannel(1);
        QCOMPARE(scenery->tcuLabel()->text(),
                 QString("Scenery of TCU 012.034, serial A0001 · sends to TCU 012.035 on /dev/ttyUSB1"));
        // On a 1024 x 600 screen, with nothing running, the line shows whole.
        w.window.form()->tabWidget->setCurrentWidget(scenery);
        w.window.resize(1024, 568);
        // The text's width in pixels is taken from the label's own font, so the check holds for
        // whatever font is in use. The layout follows the resize later, hence the wait.
        const int needed = scenery->tcuLabel()->fontMetrics().horizontalAdvance(scenery->tcuLabel()->text());
        QTRY_VERIFY2_WITH_TIMEOUT(scenery->tcuLabel()->width() >= needed,
                                  qPrintable(QString("%1 of %2 px").arg(scenery->tcuLabel()->width()).arg(needed)), 5000);
        w.boxes.answer("Confirm", QMessageBox::Cancel);
        scenery->upload();
        QTRY_VERIFY_WITH_TIMEOUT(w.boxes.count("Confirm") == 1 && !w.boxes.openBox(), 10000);
        QCOMPARE(w.boxes.seen().at(0).text,
                 QString("This scenery was read from TCU 012.034, serial A0001. Upload it to TCU 012.035 on /dev/ttyUSB1?"));
        // After Cancel the button is still free and the log holds no upload, so the question comes
        // before anything is sent.
        QVERIFY(scenery->uploadButton()->isEnabled());
        QVERIFY(!w.window.form()->logView->historyText().contains("SceneryUpload"));
        // Back on its own TCU, it goes without a question.
        w.window.selectChannel(0);
        scenery->upload();
        // Still the one question from before: the table's origin and its destination are the same
        // TCU again.
        QCOMPARE(w.boxes.count("Confirm"), 1);
        QVERIFY(!scenery->uploadButton()->isEnabled());
    }

    // An upload cut short: the bar marked failed, how far it got and why,
    // a box naming the TCU, the table unsaved; the loss may come before the
    // failure or just after it.
    void anUploadCutShortSaysHowFarAndWhy_data() {
        QTest::addColumn<QByteArray>("exception");
        QTest::addColumn<int>("lossAt");  // -1 none, 0 before the failure, 1 after it
        QTest::addColumn<QString>("why");
        // An input/output error together with a disconnect_indication is told as an unplugged TCU,
        // whichever of the two arrives first. Without the indication the driver's own message is
        // used, with its first letter in lower case.
        QTest::newRow("unplugged, loss first") << QByteArray("Input/output error") << 0 << "the TCU was unplugged";
        QTest::newRow("unplugged, loss after") << QByteArray("Input/output error") << 1 << "the TCU was unplugged";
        QTest::newRow("the driver's own words") << QByteArray("Timeout waiting for ACK") << -1
                                                << "timeout waiting for ACK";
    }
    void anUploadCutShortSaysHowFarAndWhy() {
        QFETCH(QByteArray, exception);
        QFETCH(int, lossAt);
        QFETCH(QString, why);
        Window w;
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        std::vector<client::SceneryEntry> entries;
        for (int i = 0; i < 300; ++i) entries.push_back({i % 24, i % 60, 1, 1, 1, 1 + i % 16, i % 256});
        const QString file = w.dir.filePath("big.csv");
        client::writeSceneryFile(file.toStdString(), entries);
        QVERIFY(scenery->importFile(file));
        QVERIFY(!scenery->hasUnsavedWork());
        scenery->upload();
        QCOMPARE(scenery->countLabel()->text(), QString("sending 300 entries"));
        // This first message, below 20, stands for no entry sent yet. A failure right after it is
        // reported as "0 of" the total in the tests further down.
        w.feed(R"({"ch":0,"id":"pad-1","progress":14})");
        // Sends k = 0 to 62, which is 63 messages, and the expected text says 63 entries. The last
        // percentage is 20 + 80 * 62 / 300 = 36 in whole numbers, one that k = 60 to 63 share, so
        // the percentage alone would not settle the count.
        for (int k = 0; k < 63; ++k)
            w.feed("{\"ch\":0,\"id\":\"pad-1\",\"progress\":" + QByteArray::number(20 + 80 * k / 300) + "}");
        const QByteArray loss = info(R"({"event":"disconnect_indication","data":{"ch":0,"port":"/dev/ttyUSB0",)"
                                     R"("reason":"Input/output error"},"ch":0})");
        if (lossAt == 0) w.feed(loss);
        w.feed("{\"ch\":0,\"exception\":\"" + exception + "\",\"id\":\"pad-1\",\"tm\":9}");
        // Here the failure is already in when the loss arrives, and the box must still give the
        // unplugging as the reason. Its text therefore cannot be final at the moment the failure
        // comes in.
        if (lossAt == 1) w.feed(loss);
        QTRY_VERIFY_WITH_TIMEOUT(w.boxes.count("Error") == 1 && !w.boxes.openBox(), 10000);
        QCOMPARE(w.boxes.seen().at(0).text,
                 "Upload to TCU 012.034 on /dev/ttyUSB0 failed after 63 of 300 entries: " + why);
        QVERIFY2(scenery->statusLabel()->text().startsWith("Upload failed after 63 of 300 entries: " + why),
                 qPrintable(scenery->statusLabel()->text()));
        QVERIFY(scenery->transferFailed());
        // %p is QProgressBar's placeholder for the percentage, and format() returns the pattern
        // itself, so no number is expected here.
        QCOMPARE(scenery->progressBar()->format(), QString("failed at %p%"));
        QCOMPARE(scenery->countLabel()->text(), QString("63 of 300 entries sent"));
        // The import left the table without unsaved work, as its file holds the same rows. An
        // upload that failed sets the mark, so closing the window will ask.
        QVERIFY(scenery->hasUnsavedWork());
        QCOMPARE(scenery->model().rowCount(), 300);
        // The next transfer starts clean.
        if (lossAt < 0) {
            // Tried only where no loss was fed: after one the TCU is no longer connected and there
            // is nothing to upload to.
            scenery->upload();
            QVERIFY(!scenery->transferFailed());
            QCOMPARE(scenery->progressBar()->format(), QString("%p%"));
        }
    }

    // Another TCU followed after a failed upload: the status line says
    // whose upload failed; back on that TCU, in the tab's short words.
    void aFailedUploadNamesItsTcuWhenAnotherIsFollowed() {
        Window w(false);
        w.twoTcus();
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        w.window.selectChannel(0);
        scenery->addRow();
        scenery->upload();
        w.feed(R"({"ch":0,"id":"pad-1","progress":14})");
        w.feed(R"({"ch":0,"exception":"Timeout waiting for ACK","id":"pad-1"})");
        QTRY_VERIFY_WITH_TIMEOUT(w.boxes.count("Error") == 1 && !w.boxes.openBox(), 10000);
        const QString own = "Upload failed after 0 of 1 entries: timeout waiting for ACK";
        QVERIFY2(scenery->statusLabel()->text().startsWith(own), qPrintable(scenery->statusLabel()->text()));
        w.window.selectChannel(1);
        // The short form would read as if the TCU now selected had failed, so the line switches to
        // the full form with address and port. It is put together again on every change of
        // channel, as the return to channel 0 shows.
        QVERIFY2(scenery->statusLabel()->text().startsWith(
                     "Upload to TCU 012.034 on /dev/ttyUSB0 failed after 0 of 1 entries: timeout waiting for ACK"),
                 qPrintable(scenery->statusLabel()->text()));
        w.window.selectChannel(0);
        QVERIFY2(scenery->statusLabel()->text().startsWith(own), qPrintable(scenery->statusLabel()->text()));
    }

    // A driver that ends while an upload runs ends the upload visibly too.
    void anUploadEndsWithItsDriver() {
        Window w;
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        scenery->addRow();
        scenery->upload();
        w.feed(R"({"ch":0,"id":"pad-1","progress":14})");
        w.window.detachDriver();
        // No answer was fed. Taking the driver away has to end the open upload by itself, and at
        // once, since nothing here waits for it.
        QVERIFY(scenery->transferFailed());
        QVERIFY2(scenery->statusLabel()->text().startsWith("Upload failed after 0 of 1 entries: the driver stopped"),
                 qPrintable(scenery->statusLabel()->text()));
        QCOMPARE(scenery->countLabel()->text(), QString("0 of 1 entries sent"));
    }

    // After a job the keyboard focus is where the operator left it, unless
    // the operator has gone elsewhere meanwhile.
    void theFocusStaysAfterAJob_data() {
        QTest::addColumn<bool>("movedOn");
        QTest::newRow("left alone") << false;
        QTest::newRow("the operator moved on") << true;
    }
    void theFocusStaysAfterAJob() {
        QFETCH(bool, movedOn);
        Window w;
        auto* tab = tabOf<gui::BrightnessTab>(w.window);
        w.window.form()->tabWidget->setCurrentWidget(tab);
        // QApplication::focusWidget() reports a widget only while its window is active, so the
        // window is made active before any focus is compared.
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        tab->readMaximumButton()->setFocus();
        QCOMPARE(QApplication::focusWidget(), tab->readMaximumButton());
        QTest::keyClick(tab->readMaximumButton(), Qt::Key_Space);
        QVERIFY(!tab->readMaximumButton()->isEnabled());
        // Qt takes the focus from a widget that gets disabled, so the button loses it as soon as
        // its command runs. The tab has to give it back when the answer comes.
        QVERIFY(QApplication::focusWidget() != tab->readMaximumButton());
        if (movedOn) tab->unitAddressEdit()->setFocus();
        w.feed(R"({"ch":0,"id":"pad-1","result":40})");
        QCOMPARE(tab->maximumEdit()->value(), 40);
        // The focus returns to the button unless the operator has put it elsewhere in the
        // meantime. The casts give both branches the type that focusWidget() returns.
        QCOMPARE(QApplication::focusWidget(),
                 movedOn ? static_cast<QWidget*>(tab->unitAddressEdit()) : static_cast<QWidget*>(tab->readMaximumButton()));
    }

    void uploadRefusesARowAtFaultAndMarksIt() {
        Window w;
        auto* scenery = tabOf<gui::SceneryTab>(w.window);
        scenery->addRow();
        scenery->addRow();
        scenery->table()->item(1, 6)->setText("300");
        // The cell's tool tip is the model's own message, so what the table shows and what the
        // check says cannot drift apart.
        QCOMPARE(scenery->table()->item(1, 6)->toolTip(), scenery->model().problem(1, 6));
        QVERIFY(!scenery->table()->item(1, 6)->toolTip().isEmpty());
        QVERIFY(scenery->table()->item(0, 6)->toolTip().isEmpty());
        // The whole row is marked, the cell at fault the most.
        const QColor cell = scenery->table()->item(1, 6)->background().color();
        // A cell of the same row that is itself in order: it has a background too, but not the one
        // of the cell at fault. Row 0 stays without any.
        const QColor row = scenery->table()->item(1, 0)->background().color();
        QVERIFY(scenery->table()->item(1, 0)->background().style() != Qt::NoBrush);
        QVERIFY(cell != row);
        QCOMPARE(scenery->table()->item(0, 0)->background().style(), Qt::NoBrush);
        // Correcting the value takes the marking off the whole row, not just off the edited cell.
        scenery->table()->item(1, 6)->setText("255");
        QCOMPARE(scenery->table()->item(1, 0)->background().style(), Qt::NoBrush);
        scenery->table()->item(1, 6)->setText("300");
        QVERIFY(scenery->statusLabel()->text().startsWith("Row 2, Brightness (br): 300 is out of range 0-255"));
        scenery->upload();
        // Nothing sent: the button would be busy otherwise.
        QVERIFY(scenery->uploadButton()->isEnabled());
        // The refused upload moves the current cell to the first fault, row 1 and column 6, so the
        // operator can correct it there.
        QCOMPARE(scenery->table()->currentRow(), 1);
        QCOMPARE(scenery->table()->currentColumn(), 6);
    }
};

// The slots share one QApplication, so whatever a test puts on it, such as a translator, it also
// has to take off again.
QTEST_MAIN(CommissioningTest)
#include "commissioning_test.moc"
