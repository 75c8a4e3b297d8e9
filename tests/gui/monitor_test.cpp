// The monitor: frame decoding on every channel, filters, and the log: its
// entries, its bound, pause, filters, search, save and scrolling.
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBlock>

#include "BoxAnswerer.h"

#include "gui/driver/Driver.h"
#include "gui/monitor/FrameDecoder.h"
#include "gui/monitor/LogEntry.h"
#include "gui/monitor/LogView.h"
#include "gui/MessageQueue.h"
#include "gui/monitor/Monitor.h"

namespace {

// A frame line as the driver's link reports it, with the time-stamp prefix
// the client adds.
QString frameLine(const QString& direction, int ip0, int ip1, int g18, int g19, const QString& bracket,
                  const QString& tail = QString(), const QString& stamp = QStringLiteral("05.007"))
{
    return QStringLiteral("%1: RX[0]: [#%2/12:34/0A 1B 2C/%3.%4.056.078 001 002.003.004.005.006.007.%5.%6[%7]%8]")
        .arg(stamp, direction)
        .arg(ip0, 3, 10, QLatin1Char('0'))
        .arg(ip1, 3, 10, QLatin1Char('0'))
        .arg(g18, 3, 10, QLatin1Char('0'))
        .arg(g19, 3, 10, QLatin1Char('0'))
        .arg(bracket, tail);
}

// Members are built in the order they are declared and destroyed in reverse: the queue gets the
// timer, the monitor gets the queue, and the monitor goes before the view and the queue whose
// addresses it was given. Keep that order when adding members.
struct MonitorFixture {
    QTimer timer;
    gui::MessageQueue queue{&timer};
    gui::LogView view;
    gui::Monitor monitor{nullptr, &queue};
    // The fixed size keeps the window far too low for a few hundred lines, which the scrolling
    // test relies on to get a scroll bar with a range.
    MonitorFixture() {
        monitor.setView(&view);
        view.resize(600, 300);
    }
    // Gives the raw text of the newest kept entry, without the wall-clock time that the shown line
    // starts with. It reads the history, so no flush() is needed first. An empty history gives an
    // empty string, because back() on an empty container is undefined.
    QString lastLine() const {
        return view.history().entries().empty() ? QString() : view.history().entries().back().text;
    }
    // Joins the kept lines with line breaks. Like lastLine() it sees a line as soon as addLine()
    // returns, while the text area has to wait for a flush or a batch.
    QString text() const { return view.historyText(); }
};

}  // namespace

// Qt Test calls the private slots one after another. A slot with a partner named with "_data" runs
// once for every row of that partner, and QFETCH finds a column by its name and type, so both must
// change together. Slots build their own objects, so no log or filter carries over from one row to
// the next.
class MonitorTest : public QObject {
    Q_OBJECT
private slots:
    // For a second address part below 100 the value is the number after the first two characters
    // of the bracket: "xy55" gives 55. A value or strength that can't be read is expected as -1
    // with its flag still set. Where a flag is false, the -1 beside it only fills the column and
    // isn't compared.
    void decodesFrames_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<int>("ip1");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("hasRssi");
        QTest::addColumn<int>("rssi");
        QTest::newRow("sent") << frameLine("TX", 12, 34, 0, 0, "xy55") << "TX" << 34 << true << 55 << false << -1;
        QTest::newRow("sent, short bracket") << frameLine("TX", 12, 34, 0, 0, "x") << "TX" << 34 << true << -1 << false << -1;
        QTest::newRow("sent, no digits") << frameLine("TX", 12, 34, 0, 0, "xyab") << "TX" << 34 << true << -1 << false << -1;
        // The number may have a blank and a sign before it and ends at the first character that
        // isn't a digit, so " -12ab" reads as -12.
        QTest::newRow("sent, blank and sign") << frameLine("TX", 12, 34, 0, 0, "xy -12ab") << "TX" << 34 << true << -12 << false << -1;
        // A number too large for an int must come out as -1 and not as a wrapped or clipped value.
        QTest::newRow("sent, beyond int") << frameLine("TX", 12, 34, 0, 0, "xy99999999999") << "TX" << 34 << true << -1 << false << -1;
        QTest::newRow("received from a TCU") << frameLine("RX", 12, 34, 0, 0, "xy40", "/77") << "RX" << 34 << true << 40 << true << 77;
        QTest::newRow("received, no strength") << frameLine("RX", 12, 34, 0, 0, "xy40") << "RX" << 34 << true << 40 << true << -1;
        QTest::newRow("received, empty strength") << frameLine("RX", 12, 34, 0, 0, "xy40", "/") << "RX" << 34 << true << 40 << true << -1;
        QTest::newRow("received, 25-digit strength")
            << frameLine("RX", 12, 34, 0, 0, "xy40", "/1234567890123456789012345") << "RX" << 34 << true << 40 << true << -1;
        // With 134 as the second address part the bracket's "zz" plays no role, and the value
        // comes from the two groups before it. The 123 fits 30 * 4 plus the low two bits of 7,
        // which are 3; the wall-clock test below uses 30 and 4 and expects 120.
        QTest::newRow("received from a sensor") << frameLine("RX", 12, 134, 30, 7, "zz", "/120") << "RX" << 134 << true << 123 << true << 120;
        // The frame ends in "[xy7][8]]", so the text inside the bracket holds brackets itself. The
        // line must still decode, with the number stopping at 7.
        QTest::newRow("brackets inside the bracket") << frameLine("TX", 12, 34, 0, 0, "xy7][8") << "TX" << 34 << true << 7 << false << -1;
        QTest::newRow("other direction") << frameLine("EV", 12, 34, 0, 0, "xy1") << "EV" << 34 << false << -1 << false << -1;
        // Blanks and tabs after the closing bracket are allowed; the refusal test below shows that
        // other text there is not.
        QTest::newRow("trailing blanks") << frameLine("TX", 12, 34, 0, 0, "xy9") + "  \t" << "TX" << 34 << true << 9 << false << -1;
    }

    void decodesFrames() {
        QFETCH(QString, line);
        QFETCH(QString, direction);
        QFETCH(int, ip1);
        QFETCH(bool, hasValue);
        QFETCH(int, value);
        QFETCH(bool, hasRssi);
        QFETCH(int, rssi);
        const auto record = gui::decodeFrame(line);
        // On failure QVERIFY2 leaves the slot, so the lines below never dereference an empty
        // optional. The first, third and fourth address parts are compared with constants because
        // the rows all pass 12 and frameLine() hard-codes 56 and 78.
        QVERIFY2(record.has_value(), qPrintable(line));
        QCOMPARE(record->direction, direction);
        QCOMPARE(record->ip[0], 12);
        QCOMPARE(record->ip[1], ip1);
        QCOMPARE(record->ip[2], 56);
        QCOMPARE(record->ip[3], 78);
        QCOMPARE(record->hasValue, hasValue);
        if (hasValue) QCOMPARE(record->value, value);
        QCOMPARE(record->hasRssi, hasRssi);
        if (hasRssi) QCOMPARE(record->rssi, rssi);
    }

    // The rows built from frameLine() differ from an accepted line in one detail, so a failing row
    // names the part of the pattern that became too loose.
    void refusesNonFrames_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("three second digits") << frameLine("TX", 12, 34, 0, 0, "xy55", {}, "123.456");
        // mid(8) cuts off exactly "05.007: ", which is eight characters long, and leaves the rest
        // of the line untouched.
        QTest::newRow("no time stamp") << frameLine("TX", 12, 34, 0, 0, "xy55").mid(8);
        QTest::newRow("lower-case hex") << frameLine("TX", 12, 34, 0, 0, "xy55").replace("0A 1B", "0a 1B");
        QTest::newRow("radio channel 1") << frameLine("TX", 12, 34, 0, 0, "xy55").replace("RX[0]", "RX[1]");
        QTest::newRow("tagged response") << QString("<<RX>>: {\"ch\":0}");
        QTest::newRow("text after the frame") << frameLine("TX", 12, 34, 0, 0, "xy55") + " x";
        QTest::newRow("empty") << QString();
    }

    void refusesNonFrames() {
        QFETCH(QString, line);
        QVERIFY(!gui::decodeFrame(line).has_value());
    }

    // Tests both sides of the length limit. The line with "xy5" is 92 characters long, so with a
    // limit of 1024 the padding is 932: that line must decode, and one more character must make it
    // fail. The filler is the letter z, so the value still ends after the 5.
    void decodesOnlyLinesUpTo1024Characters() {
        const QString base = frameLine("TX", 12, 34, 0, 0, "xy5");
        const int pad = gui::kMaxFrameLineLength - base.size();
        QString fits = frameLine("TX", 12, 34, 0, 0, "xy5" + QString(pad, 'z'));
        QCOMPARE(fits.size(), gui::kMaxFrameLineLength);
        QVERIFY(gui::decodeFrame(fits).has_value());
        QCOMPARE(gui::decodeFrame(fits)->value, 5);
        QVERIFY(!gui::decodeFrame(frameLine("TX", 12, 34, 0, 0, "xy5" + QString(pad + 1, 'z'))).has_value());
        // A huge frame-shaped line neither decodes nor exhausts the stack.
        QVERIFY(!gui::decodeFrame(frameLine("TX", 12, 34, 0, 0, "xy5" + QString(1 << 20, 'z'))).has_value());
    }

    // The JSON goes to other code through the message queue, so key names and types matter: the
    // address is an array of four numbers, not text. Should toJson() yield something that doesn't
    // parse, fromJson() gives a null document with an empty object, and the comparisons fail
    // instead of crashing.
    void recordAsJson() {
        const auto record = gui::decodeFrame(frameLine("RX", 12, 134, 30, 7, "zz", "/120"));
        QVERIFY(record);
        const QJsonObject obj = QJsonDocument::fromJson(record->toJson()).object();
        QCOMPARE(obj.value("direction").toString(), QString("RX"));
        QCOMPARE(obj.value("ip").toArray(), QJsonArray({12, 134, 56, 78}));
        QCOMPARE(obj.value("value").toInt(), 123);
        QCOMPARE(obj.value("rssi").toInt(), 120);
        const QJsonObject sent = QJsonDocument::fromJson(gui::decodeFrame(frameLine("TX", 1, 2, 0, 0, "xy3"))->toJson()).object();
        // A sent frame has no strength, and its key must be left out altogether rather than
        // written as -1.
        QVERIFY(!sent.contains("rssi"));
        QCOMPARE(sent.value("value").toInt(), 3);
    }

    // A 0 switches that half of the filter off. The second half is matched against the last two
    // decimal digits of the address part, so 34 lets through 34, 134 and 234. A filter of 134 can
    // therefore match nothing, not even an address part of 134, as the last row shows.
    void filters_data() {
        QTest::addColumn<int>("filter1");
        QTest::addColumn<int>("filter2");
        QTest::addColumn<int>("ip0");
        QTest::addColumn<int>("ip1");
        QTest::addColumn<bool>("passes");
        QTest::newRow("off") << 0 << 0 << 99 << 98 << true;
        QTest::newRow("first matches") << 12 << 0 << 12 << 77 << true;
        QTest::newRow("first differs") << 12 << 0 << 13 << 34 << false;
        QTest::newRow("both match") << 12 << 34 << 12 << 34 << true;
        QTest::newRow("sensor of the TCU") << 12 << 34 << 12 << 134 << true;
        QTest::newRow("second differs") << 12 << 34 << 12 << 35 << false;
        QTest::newRow("second only") << 0 << 34 << 99 << 234 << true;
        QTest::newRow("filter above 99") << 0 << 134 << 12 << 134 << false;
    }

    // The filter decides two things at once: whether the frame is posted to the queue and whether
    // the line enters the log. The text is searched with contains() and not compared whole, since
    // setFilter() adds a line of its own when the filter changes.
    void filters() {
        QFETCH(int, filter1);
        QFETCH(int, filter2);
        QFETCH(int, ip0);
        QFETCH(int, ip1);
        QFETCH(bool, passes);
        MonitorFixture f;
        f.monitor.setFilter(filter1, filter2);
        const QString line = frameLine("RX", ip0, ip1, 30, 1, "xy1", "/50");
        f.monitor.addLine(line);
        QCOMPARE(f.queue.size(), passes ? std::size_t(1) : std::size_t(0));
        QCOMPARE(f.text().contains(line), passes);
        if (passes) {
            // Taken only after the size comparison has shown that one message is waiting.
            const gui::Message m = f.queue.take();
            QCOMPARE(m.kind, gui::Message::MonitorFrame);
            QCOMPARE(QJsonDocument::fromJson(m.text).object().value("ip").toArray().at(1).toInt(), ip1);
        }
    }

    // A change of filter is noted in the log with both halves padded to three digits. Setting the
    // same pair again must add nothing, which is why the whole text is compared before and after.
    void filterLine() {
        MonitorFixture f;
        f.monitor.setFilter(12, 34);
        QCOMPARE(f.lastLine(), QString("<<FILTER>>: 012.034"));
        const QString before = f.text();
        f.monitor.setFilter(12, 34);
        QCOMPARE(f.text(), before);
        f.monitor.setFilter(0, 0);
        QCOMPARE(f.lastLine(), QString("<<FILTER>>: 000.000"));
    }

    void showsEveryLineAsPlainText_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("markup") << QString("<b>bold</b> &amp; <i>x</i>");
        QTest::newRow("rich-text marker") << QString("<!DOCTYPE HTML><html><body><p>TCU</p></body></html>");
        QTest::newRow("tagged response") << QString("<<RX>>: {\"ch\":0,\"id\":\"7\"}");
        QTest::newRow("blanks inside") << QString("a   b\tc");
    }

    // The line goes in as the second one, so the comparison also covers the line break between
    // entries. Tags, entities, tabs and runs of blanks must come back unchanged, and since none of
    // the rows is a frame, nothing may reach the queue.
    void showsEveryLineAsPlainText() {
        QFETCH(QString, line);
        MonitorFixture f;
        f.monitor.addLine("first");
        f.monitor.addLine(line);
        QCOMPARE(f.text(), "first\n" + line);
        QCOMPARE(f.queue.size(), std::size_t(0));
    }

    void connectAndDisconnectNotes() {
        MonitorFixture f;
        gui::Driver driver;
        f.monitor.attach(&driver);
        QCOMPARE(f.lastLine(), QString("EV: Connect"));
        // The signal is emitted in the thread of the monitor, so it is delivered before emit
        // returns and the log can be read at once.
        emit driver.monitor("while attached");
        QCOMPARE(f.lastLine(), QString("while attached"));
        f.monitor.detach(&driver);
        QCOMPARE(f.lastLine(), QString("EV: Disconnect"));
        // The last line must stay the disconnect note; if detach() left the connection in place,
        // this text would replace it.
        emit driver.monitor("after detach");
        QCOMPARE(f.lastLine(), QString("EV: Disconnect"));
    }

    // A frame is posted only when its channel is the selected one, and a selection of -1 posts
    // none. The log is independent of that choice, so the checks on the entry hold for the
    // unposted rows too.
    void framesOfEveryChannelAreDecoded_data() {
        QTest::addColumn<int>("lineChannel");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("posted");
        QTest::newRow("channel 0 selected") << 0 << 0 << true;
        QTest::newRow("channel 1 selected") << 1 << 1 << true;
        QTest::newRow("channel 12 selected") << 12 << 12 << true;
        QTest::newRow("channel 1, 0 selected") << 1 << 0 << false;
        QTest::newRow("channel 0, 1 selected") << 0 << 1 << false;
        QTest::newRow("none selected") << 0 << -1 << false;
    }

    void framesOfEveryChannelAreDecoded() {
        QFETCH(int, lineChannel);
        QFETCH(int, selected);
        QFETCH(bool, posted);
        MonitorFixture f;
        f.monitor.setChannel(selected);
        // The search for "RX[0]" hits the line prefix even in this TX frame, because frameLine()
        // writes that prefix for both directions.
        const QString line =
            frameLine("TX", 12, 34, 0, 0, "xy128").replace("RX[0]", QString("RX[%1]").arg(lineChannel));
        f.monitor.addLine(line, lineChannel);
        QCOMPARE(f.queue.size(), posted ? std::size_t(1) : std::size_t(0));
        if (posted) {
            const QJsonObject obj = QJsonDocument::fromJson(f.queue.take().text).object();
            QCOMPARE(obj.value("ch").toInt(), lineChannel);
            QCOMPARE(obj.value("value").toInt(), 128);
        }
        // Shown and decoded whichever TCU is followed.
        const gui::LogEntry& entry = f.view.history().entries().back();
        QCOMPARE(entry.kind, gui::LogKind::Frame);
        QCOMPARE(entry.channel, lineChannel);
        QCOMPARE(entry.decoded, QString("sent by the TCU 012.034.056.078, value 128"));
    }

    // When the client gives -1, the channel is read from the text: "TX[1]" gives 1. A line that
    // names no channel keeps what the client gave, so the exception stays on 1 and the process
    // lines stay on -1. A frame line starts with "RX[0]" too, yet must be classed as a frame and
    // not as received text.
    void entriesKnowTheirKindAndChannel_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("channel");  // as the client gives it
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("entryChannel");
        QTest::newRow("sent text") << "05.007: TX[1]: [?]" << -1 << int(gui::LogKind::TX) << 1;
        QTest::newRow("received text") << "05.007: RX[3]: [:]" << 3 << int(gui::LogKind::RX) << 3;
        QTest::newRow("link event") << "05.007: EV[0]: Connect" << 0 << int(gui::LogKind::EV) << 0;
        QTest::newRow("link error") << "05.007: ER[2]: Read failed" << 2 << int(gui::LogKind::ER) << 2;
        QTest::newRow("exception") << "<<EXCEPTION>>: 05.007: Input/output error" << 1 << int(gui::LogKind::ER) << 1;
        QTest::newRow("process error") << "<<ERROR>>Driver error: x, [Error 1]" << -1 << int(gui::LogKind::ER) << -1;
        QTest::newRow("process event") << "<<EVENT>>Driver started" << -1 << int(gui::LogKind::EV) << -1;
        QTest::newRow("information") << "05.007: <<INFO>>: {}" << -1 << int(gui::LogKind::EV) << -1;
        QTest::newRow("command") << "<<TX>>{\"cmd\":\"quit\"}" << -1 << int(gui::LogKind::TX) << -1;
        QTest::newRow("response") << "05.007: <<RX>>: {\"ch\":0}" << 0 << int(gui::LogKind::RX) << 0;
        QTest::newRow("frame") << frameLine("RX", 12, 134, 30, 1, "zz", "/99") << 0 << int(gui::LogKind::Frame) << 0;
    }

    void entriesKnowTheirKindAndChannel() {
        QFETCH(QString, line);
        QFETCH(int, channel);
        QFETCH(int, kind);
        QFETCH(int, entryChannel);
        MonitorFixture f;
        f.monitor.addLine(line, channel);
        QCOMPARE(int(f.view.history().entries().back().kind), kind);
        QCOMPARE(f.view.history().entries().back().channel, entryChannel);
    }

    // A stamp holds only seconds and milliseconds, as 5007 for "05.007", so the minute must come
    // from the clock. At 200 ms into a minute a stamp of 59900 would lie almost a minute ahead; it
    // belongs to the minute before and gives minute - 100. A stamp just 400 ms ahead of the clock
    // stays in the current minute.
    void stampsBecomeWallClockTimes_data() {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("tm");
        QTest::addColumn<qint64>("expected");
        const qint64 minute = 1798718400000;  // a whole minute
        QTest::newRow("same second") << minute + 5100 << 5007 << minute + 5007;
        QTest::newRow("start of the minute") << minute + 10 << 0 << minute;
        QTest::newRow("stamp from the minute before") << minute + 200 << 59900 << minute - 100;
        QTest::newRow("clock read a little early") << minute + 5000 << 5400 << minute + 5400;
    }

    void stampsBecomeWallClockTimes() {
        QFETCH(qint64, now);
        QFETCH(int, tm);
        QFETCH(qint64, expected);
        QCOMPARE(gui::wallTimeOfStamp(now, tm), expected);
    }

    void lineShowsTheWallClockAndTheDecodedFrame() {
        MonitorFixture f;
        const QDateTime at(QDate(2026, 12, 31), QTime(10, 11, 12, 345));
        // A fixed clock makes the shown time predictable: at 10:11:12.345 the stamp "12.300" falls
        // in the same minute and becomes 10:11:12.300.
        f.monitor.setClock([&] { return at.toMSecsSinceEpoch(); });
        f.monitor.addLine(frameLine("RX", 12, 134, 30, 4, "zz", "/234", "12.300"), 0);
        const QString shown = gui::formatEntry(f.view.history().entries().back());
        QVERIFY2(shown.startsWith("10:11:12.300  RX[0]: [#RX/"), qPrintable(shown));
        // The decoded words follow the raw line after an arrow. The value is 30 * 4 plus the low
        // two bits of 4, which are 0, so 120; the signal is the 234 from the tail.
        QVERIFY2(shown.endsWith("   \u2192 from the sensor 012.134.056.078, value 120, signal 234"), qPrintable(shown));
        f.view.flush();
        QCOMPARE(f.view.shownText(), shown);
    }

    void historyKeepsTheNewestLines() {
        MonitorFixture f;
        f.view.setLimit(100);
        for (int i = 0; i < 250; ++i) f.monitor.addLine(QString("line %1").arg(i));
        f.view.flush();
        QCOMPARE(int(f.view.history().entries().size()), 100);
        QCOMPARE(f.view.history().entries().front().text, QString("line 150"));
        QCOMPARE(f.lastLine(), QString("line 249"));
        QCOMPARE(f.view.textArea()->document()->blockCount(), 100);
        QVERIFY(f.view.shownText().endsWith("line 249"));
        QVERIFY(!f.view.shownText().contains("line 149"));
    }

    void hugeLineIsShownNotDecoded() {
        MonitorFixture f;
        const QString huge = frameLine("TX", 12, 34, 0, 0, "xy5" + QString(1 << 20, 'z'));
        f.monitor.addLine(huge);
        QCOMPARE(f.queue.size(), std::size_t(0));
        QCOMPARE(f.text(), huge);
        // The line is over the decoding limit, so its kind comes from the "RX[0]" prefix alone,
        // although the text inside says TX.
        QCOMPARE(f.view.history().entries().back().kind, gui::LogKind::RX);
    }

    // A line of a megabyte (a scenery's upload command) is shown cut with
    // its length, so that laying it out holds nothing up; kept and saved whole.
    void aHugeLineIsShownCutAndSavedWhole() {
        MonitorFixture f;
        const QString huge = "<<TX>>{\"data\":\"" + QString(1 << 20, 'z') + "\"}";
        f.monitor.addLine(huge);
        f.view.flush();
        const QString shown = f.view.shownText();
        QVERIFY2(shown.size() < 3000, qPrintable(QString::number(shown.size())));
        // The count covers the line as it is laid out: the 14 extra characters are the time, such
        // as "10:11:12.300" with its 12, and two blanks. Here huge has 1048593 characters, so the
        // note says 1048607.
        QVERIFY2(shown.endsWith(QString("… (%1 characters)").arg(huge.size() + 14)), qPrintable(shown.right(40)));
        QTemporaryDir dir;
        QString error;
        // saveTo() returns the number of lines written, one here.
        QCOMPARE(f.view.saveTo(dir.filePath("log"), gui::LogView::Lines::Kept, &error), 1);
        QFile file(dir.filePath("log"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(huge));
    }

    void pauseHoldsTheViewAndResumeCatchesUp() {
        MonitorFixture f;
        f.monitor.addLine("before");
        f.view.flush();
        // A click on the button, not a call to a setter, so its wiring and its changing label are
        // tested too.
        f.view.pauseButton()->click();
        QVERIFY(f.view.isPaused());
        QCOMPARE(f.view.pauseButton()->text(), QString("Res&ume"));
        f.monitor.addLine("while paused");
        f.view.flush();
        QVERIFY(f.view.shownText().endsWith("before"));
        QVERIFY(!f.view.shownText().contains("while paused"));
        // No flush() follows this click: resuming itself must bring in the lines that were held
        // back.
        f.view.pauseButton()->click();
        QVERIFY(!f.view.isPaused());
        QVERIFY(f.view.shownText().endsWith("while paused"));
        QCOMPARE(f.view.pauseButton()->text(), QString("P&ause"));
    }

    void linesReachTheViewInBatches() {
        MonitorFixture f;
        f.view.show();
        for (int i = 0; i < 50; ++i) f.monitor.addLine(QString("line %1").arg(i));
        // Nothing is laid out per line; one batch brings all of them.
        QCOMPARE(f.view.shownText(), QString());
        // The loop above never returned to the event loop, so no batch could arrive before the
        // check for empty text. This wait runs the event loop and lets the batch come by itself,
        // without flush().
        QTRY_VERIFY_WITH_TIMEOUT(f.view.shownText().endsWith("line 49"), 5000);
        QCOMPARE(f.view.textArea()->document()->blockCount(), 50);
        // Out of view the lines wait, and come when it is shown again.
        f.view.hide();
        for (int i = 50; i < 80; ++i) f.monitor.addLine(QString("line %1").arg(i));
        f.view.show();
        QTRY_VERIFY_WITH_TIMEOUT(f.view.shownText().endsWith("line 79"), 5000);
        QCOMPARE(f.view.textArea()->document()->blockCount(), 80);
    }

    void filtersChooseTheShownLines() {
        MonitorFixture f;
        // With no channel followed, the frame added below isn't posted; this test is about the
        // view alone.
        f.monitor.setChannel(-1);
        f.monitor.addLine("05.007: TX[0]: [?]", 0);
        f.monitor.addLine("05.008: RX[1]: [:]", 1);
        f.monitor.addLine("<<EXCEPTION>>: 05.009: Input/output error", 1);
        f.monitor.addLine(frameLine("TX", 12, 34, 0, 0, "xy7"), 0);
        f.view.flush();
        // Empty parts are skipped because splitting an empty text would otherwise give one part
        // and count as one line.
        auto shown = [&] { return f.view.shownText().split('\n', Qt::SkipEmptyParts).size(); };
        QCOMPARE(shown(), 4);

        // The box is searched by the channel number stored with the item, not by its label. The
        // changed filter rebuilds the text at once, with no flush() before the count. Channel 1
        // has the received line and the exception, so two remain.
        f.view.channelBox()->setCurrentIndex(f.view.channelBox()->findData(1));
        QCOMPARE(f.view.filter().channel, 1);
        QCOMPARE(shown(), 2);
        QVERIFY(f.view.shownText().contains("RX[1]") && f.view.shownText().contains("Input/output error"));

        f.view.kindBox(gui::LogKind::ER)->setChecked(false);
        QCOMPARE(shown(), 1);
        QVERIFY(f.view.shownText().contains("RX[1]"));

        // Index 0 is the entry for all channels, so with errors back on and frames off, three of
        // the four lines remain.
        f.view.channelBox()->setCurrentIndex(0);
        f.view.kindBox(gui::LogKind::ER)->setChecked(true);
        f.view.kindBox(gui::LogKind::Frame)->setChecked(false);
        QCOMPARE(shown(), 3);
        QVERIFY(!f.view.shownText().contains("[#TX/"));

        // The search matches the raw line and the decoded words, in any case.
        f.view.kindBox(gui::LogKind::Frame)->setChecked(true);
        // These words occur only in the decoded part, "value 7", since the raw line has "xy7". The
        // capitals show that case is ignored.
        f.view.searchField()->setText("VALUE 7");
        QCOMPARE(shown(), 1);
        QVERIFY(f.view.shownText().contains("[#TX/"));
        f.view.searchField()->setText("output");
        QCOMPARE(shown(), 1);
        QVERIFY(f.view.shownText().contains("Input/output error"));
        // A later line that matches joins; one that does not stays out.
        f.monitor.addLine("<<EXCEPTION>>: 05.010: output again", 1);
        f.monitor.addLine("05.011: TX[0]: [x]", 0);
        f.view.flush();
        QCOMPARE(shown(), 2);
    }

    void saveWritesTheShownLines() {
        MonitorFixture f;
        const QDateTime at(QDate(2026, 12, 31), QTime(8, 9, 10, 11));
        f.monitor.setClock([&] { return at.toMSecsSinceEpoch(); });
        f.monitor.addLine("<<EVENT>>Driver started");
        f.monitor.addLine("05.007: TX[0]: [?]", 0);
        // The lines were never flushed, yet the save below must apply the search to them and write
        // just the matching one.
        f.view.searchField()->setText("TX[0]");
        QTemporaryDir dir;
        QString error;
        QCOMPARE(f.view.saveTo(dir.filePath("log.txt"), gui::LogView::Lines::Shown, &error), 1);
        QFile file(dir.filePath("log.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the line in its shown form, with the stamp 05.007 completed to 08:09 from
        // the fixed clock, and a line break after it.
        QCOMPARE(file.readAll(), QByteArray("08:09:05.007  TX[0]: [?]\n"));
        // Failure is told by a negative count and a filled error text; a count of 0 would not mean
        // failure.
        QVERIFY(f.view.saveTo(dir.filePath("no/such/folder/log.txt"), gui::LogView::Lines::Shown, &error) < 0);
        QVERIFY(!error.isEmpty());
    }

    // The search narrows the lines, paused or not, highlights every match
    // and counts them; while paused, only the lines that came before.
    void searchWorksWhilePausedHighlightsAndCounts() {
        MonitorFixture f;
        f.view.show();
        f.monitor.addLine("05.001: TX[0]: [?] ack");
        f.monitor.addLine("05.002: RX[0]: [ACK]");
        f.monitor.addLine("05.003: RX[0]: [:] nothing");
        f.view.flush();
        f.view.pauseButton()->click();
        // Arrives during the pause and matches the search as well, so it would be the third match
        // if searching took in the held lines.
        f.monitor.addLine("05.004: RX[0]: [ACK] later");
        f.view.searchField()->setText("ack");
        QCOMPARE(f.view.shownText().split('\n').size(), 2);
        QVERIFY(!f.view.shownText().contains("later"));
        QCOMPARE(f.view.matchCount(), 2);
        QCOMPARE(f.view.matchLabel()->text(), QString("2 matches"));
        // The highlights are extra selections, one for each match, so the text in the document
        // stays as it was.
        QCOMPARE(f.view.textArea()->extraSelections().size(), 2);
        for (const QTextEdit::ExtraSelection& s : f.view.textArea()->extraSelections())
            QCOMPARE(s.cursor.selectedText().toLower(), QString("ack"));
        f.view.searchField()->setText("nothing");
        QCOMPARE(f.view.matchCount(), 1);
        f.view.searchField()->setText("absent");
        QCOMPARE(f.view.shownText(), QString());
        QCOMPARE(f.view.matchLabel()->text(), QString("no match"));
        // Resumed: what came meanwhile joins, still highlighted.
        f.view.searchField()->setText("ack");
        f.view.pauseButton()->click();
        QCOMPARE(f.view.matchCount(), 3);
        // Without a search there is no count to show: the label must be empty, not "no match", and
        // no highlight may remain.
        f.view.searchField()->clear();
        QVERIFY(f.view.matchLabel()->text().isEmpty());
        QVERIFY(f.view.textArea()->extraSelections().isEmpty());
    }

    // Save writes every kept line under a proposed name (the extension
    // added when none is given); a filter that hides lines asks which.
    void saveWritesEveryKeptLineUnderAProposedName_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("choice");  // the question's button; empty: no question
        QTest::addColumn<int>("lines");
        // With an empty search nothing is hidden, so no question may come up. The other rows
        // search for "TX", which one of the three lines contains, and the button labels carry
        // these counts.
        QTest::newRow("nothing hidden") << "" << "" << 3;
        QTest::newRow("hidden, all kept") << "TX" << "&All 3 lines" << 3;
        QTest::newRow("hidden, only shown") << "TX" << "&Only the 1 lines shown" << 1;
    }
    void saveWritesEveryKeptLineUnderAProposedName() {
        QFETCH(QString, search);
        QFETCH(QString, choice);
        QFETCH(int, lines);
        MonitorFixture f;
        guitest::BoxAnswerer boxes;
        // Clicks the button whose label equals the row's choice. The labels include the & of the
        // shortcut, so a changed wording leaves the question unanswered here.
        boxes.whileOpen([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == choice) b->click();
            return false;
        });
        f.monitor.addLine("<<EVENT>>Driver started");
        f.monitor.addLine("05.007: TX[0]: [?]", 0);
        f.monitor.addLine("05.008: RX[0]: [:]", 0);
        f.view.searchField()->setText(search);
        QTemporaryDir dir;
        QString proposed;
        // Stands in for the file dialog: it records the proposed name and returns a path with no
        // extension, which save() must complete to "site.log".
        f.view.setFileChooser([&](const QString& name) {
            proposed = name;
            return dir.filePath("site");
        });
        // A spy records only what is emitted after it is made, so it must exist before save().
        QSignalSpy saved(&f.view, &gui::LogView::saved);
        f.view.save();
        QCOMPARE(boxes.count("Save the log"), choice.isEmpty() ? 0 : 1);
        // The leading slash demands a folder before the name; the digits are the date and the
        // time, checked by length only since the clock is running.
        QVERIFY2(QRegularExpression("/varno-\\d{8}-\\d{6}\\.log$").match(proposed).hasMatch(), qPrintable(proposed));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), dir.filePath("site.log"));
        QCOMPARE(saved.at(0).at(1).toInt(), lines);
        QFile file(dir.filePath("site.log"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A line ends with one break, the last one included, so counting breaks counts the lines.
        QCOMPARE(QString::fromUtf8(file.readAll()).count('\n'), lines);
        // A name with an extension stays as given.
        QCOMPARE(gui::LogView::withLogExtension("/x/log.txt"), QString("/x/log.txt"));
        QCOMPARE(gui::LogView::proposedFileName(QDateTime(QDate(2026, 12, 31), QTime(8, 9, 10))),
                 QString("varno-20261231-080910.log"));
    }

    // The dialog asks before it replaces the name typed in; the name with
    // ".log" added is another file, and replacing that one is asked too.
    void theAddedExtensionNeverReplacesAFileUnasked_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("replace") << int(QMessageBox::Yes) << true;
        QTest::newRow("keep") << int(QMessageBox::No) << false;
    }
    void theAddedExtensionNeverReplacesAFileUnasked() {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        MonitorFixture f;
        guitest::BoxAnswerer boxes;
        boxes.answer("Save the log", QMessageBox::StandardButton(answer));
        f.monitor.addLine("05.007: TX[0]: [?]", 0);
        QTemporaryDir dir;
        // The file has the name that arises once ".log" is added, while the chooser below returns
        // plain "site". Closing it writes the text to disk before save() runs and lets the same
        // object be opened again for reading.
        QFile earlier(dir.filePath("site.log"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier log\n");
        earlier.close();
        f.view.setFileChooser([&](const QString&) { return dir.filePath("site"); });
        QSignalSpy saved(&f.view, &gui::LogView::saved);
        f.view.save();
        // No filter hides a line here, so the one box seen is the question about replacing the
        // file.
        QCOMPARE(boxes.count("Save the log"), 1);
        QVERIFY(boxes.seen().at(0).text.contains("site.log already exists"));
        QCOMPARE(saved.count(), replaced ? 1 : 0);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        // Covers both answers: after No the old bytes must be intact, after Yes they must be gone.
        QCOMPARE(earlier.readAll() == "an earlier log\n", !replaced);
    }

    // Out of view while lines came in, the log shows its newest lines when
    // it is shown again; scrolled up before, it stays where it was.
    void afterATabSwitchTheNewestLinesShow_data() {
        QTest::addColumn<bool>("scrolledUp");
        QTest::newRow("following") << false;
        QTest::newRow("scrolled up") << true;
    }
    void afterATabSwitchTheNewestLinesShow() {
        QFETCH(bool, scrolledUp);
        QTimer timer;
        gui::MessageQueue queue{&timer};
        QTabWidget tabs;
        // The tab widget takes ownership of the view, so the fixture with its view as a member
        // doesn't fit here. The monitor is declared after the tabs and is thus destroyed before
        // the view it was given.
        auto* view = new gui::LogView;
        auto* other = new QWidget;
        tabs.addTab(view, "log");
        tabs.addTab(other, "other");
        tabs.resize(600, 300);
        tabs.show();
        gui::Monitor monitor{nullptr, &queue};
        monitor.setView(view);
        for (int i = 0; i < 200; ++i) monitor.addLine(QString("line %1").arg(i));
        view->flush();
        QScrollBar* bar = view->textArea()->verticalScrollBar();
        // The range of the scroll bar depends on the layout, which may need a turn of the event
        // loop; setting 5 while the maximum is still 0 would be clipped to 0.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 5000);
        if (scrolledUp) bar->setValue(5);
        tabs.setCurrentWidget(other);
        for (int i = 0; i < 300; ++i) monitor.addLine(QString("more %1").arg(i));
        // Flushes while the other tab is in front, so the lines come in for a view that is not
        // visible.
        view->flush();
        tabs.setCurrentWidget(view);
        // Lets the events of the tab change take effect before the position is read.
        QCoreApplication::processEvents();
        if (scrolledUp) {
            QCOMPARE(bar->value(), 5);
        } else {
            QCOMPARE(bar->value(), bar->maximum());
            // Looks up the text near the lower edge of the viewport, because a scroll bar at its
            // maximum doesn't prove that the last line is really in sight.
            const QString last = view->textArea()
                                     ->cursorForPosition(QPoint(5, view->textArea()->viewport()->height() - 5))
                                     .block()
                                     .text();
            QVERIFY2(last.contains("more 299"), qPrintable(last));
        }
    }

    void clearEmptiesHistoryAndView() {
        MonitorFixture f;
        f.monitor.addLine("one");
        f.view.flush();
        // Clearing acts on the history and the text area together and at once, with no flush()
        // before the checks.
        f.view.clearButton()->click();
        QVERIFY(f.view.history().entries().empty());
        QCOMPARE(f.view.shownText(), QString());
        f.monitor.addLine("two");
        f.view.flush();
        // Only the end is compared, because the shown line starts with the current time.
        QCOMPARE(f.view.shownText().right(3), QString("two"));
    }

    void viewFollowsUnlessScrolledUp() {
        MonitorFixture f;
        f.view.show();
        for (int i = 0; i < 300; ++i) f.monitor.addLine(QString("line %1").arg(i));
        f.view.flush();
        QScrollBar* bar = f.view.textArea()->verticalScrollBar();
        // Without a range the value and the maximum would both be 0, and the comparisons below
        // would pass without showing anything.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        f.monitor.addLine("next");
        f.view.flush();
        QCOMPARE(bar->value(), bar->maximum());
        // Scrolled up, the operator's place stays while lines come in.
        bar->setValue(10);
        for (int i = 0; i < 50; ++i) f.monitor.addLine(QString("more %1").arg(i));
        f.view.flush();
        QCOMPARE(bar->value(), 10);
        // Shows that 10 isn't the bottom of the range, so the view stayed there because the reader
        // had scrolled up.
        QVERIFY(bar->maximum() > 10);
    }
};

// Creates the application object that the widgets need and runs the slots. The moc output is
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(MonitorTest)
#include "monitor_test.moc"
