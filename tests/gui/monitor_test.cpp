// The monitor: frame decoding, filters, the log view and its trimming.
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "gui/Driver.h"
#include "gui/FrameDecoder.h"
#include "gui/LogTrim.h"
#include "gui/MessageQueue.h"
#include "gui/Monitor.h"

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

// The trimming rule exactly as the log applies it, one step at a time.
QString trimStepwise(QString text) {
    while (text.size() > gui::kLogLimit) {
        int p = text.indexOf(QLatin1Char('\r'));
        if (p < 0) p = text.indexOf(QLatin1Char('\n'));
        if (p >= gui::kLogTrimStep) {
            text.remove(0, p + 1);
        } else if (text.size() <= gui::kLogTrimStep) {
            break;
        } else {
            text.remove(0, gui::kLogTrimStep);
        }
    }
    return text;
}

struct MonitorFixture {
    QTimer timer;
    MessageQueue queue{&timer};
    QTextBrowser view;
    Monitor monitor{nullptr, &queue};
    MonitorFixture() { monitor.setView(&view); }
    QString lastLine() const { return view.toPlainText().section(QLatin1Char('\n'), -1); }
};

}  // namespace

class MonitorTest : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("sent, blank and sign") << frameLine("TX", 12, 34, 0, 0, "xy -12ab") << "TX" << 34 << true << -12 << false << -1;
        QTest::newRow("sent, beyond int") << frameLine("TX", 12, 34, 0, 0, "xy99999999999") << "TX" << 34 << true << -1 << false << -1;
        QTest::newRow("received from a TCU") << frameLine("RX", 12, 34, 0, 0, "xy40", "/77") << "RX" << 34 << true << 40 << true << 77;
        QTest::newRow("received, no strength") << frameLine("RX", 12, 34, 0, 0, "xy40") << "RX" << 34 << true << 40 << true << -1;
        QTest::newRow("received, empty strength") << frameLine("RX", 12, 34, 0, 0, "xy40", "/") << "RX" << 34 << true << 40 << true << -1;
        QTest::newRow("received, 25-digit strength")
            << frameLine("RX", 12, 34, 0, 0, "xy40", "/1234567890123456789012345") << "RX" << 34 << true << 40 << true << -1;
        QTest::newRow("received from a sensor") << frameLine("RX", 12, 134, 30, 7, "zz", "/120") << "RX" << 134 << true << 123 << true << 120;
        QTest::newRow("brackets inside the bracket") << frameLine("TX", 12, 34, 0, 0, "xy7][8") << "TX" << 34 << true << 7 << false << -1;
        QTest::newRow("other direction") << frameLine("EV", 12, 34, 0, 0, "xy1") << "EV" << 34 << false << -1 << false << -1;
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

    void refusesNonFrames_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("three second digits") << frameLine("TX", 12, 34, 0, 0, "xy55", {}, "123.456");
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

    void recordAsJson() {
        const auto record = gui::decodeFrame(frameLine("RX", 12, 134, 30, 7, "zz", "/120"));
        QVERIFY(record);
        const QJsonObject obj = QJsonDocument::fromJson(record->toJson()).object();
        QCOMPARE(obj.value("direction").toString(), QString("RX"));
        QCOMPARE(obj.value("ip").toArray(), QJsonArray({12, 134, 56, 78}));
        QCOMPARE(obj.value("value").toInt(), 123);
        QCOMPARE(obj.value("rssi").toInt(), 120);
        const QJsonObject sent = QJsonDocument::fromJson(gui::decodeFrame(frameLine("TX", 1, 2, 0, 0, "xy3"))->toJson()).object();
        QVERIFY(!sent.contains("rssi"));
        QCOMPARE(sent.value("value").toInt(), 3);
    }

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

    void filters() {
        QFETCH(int, filter1);
        QFETCH(int, filter2);
        QFETCH(int, ip0);
        QFETCH(int, ip1);
        QFETCH(bool, passes);
        MonitorFixture f;
        f.monitor.setFilter(filter1, filter2);
        const QString line = frameLine("RX", ip0, ip1, 30, 1, "xy1", "/50");
        f.monitor.on_monitor(line);
        QCOMPARE(f.queue.size(), passes ? std::size_t(1) : std::size_t(0));
        QCOMPARE(f.view.toPlainText().contains(line), passes);
        if (passes) {
            const Message m = f.queue.take();
            QCOMPARE(m.kind, Message::MonitorFrame);
            QCOMPARE(QJsonDocument::fromJson(m.text).object().value("ip").toArray().at(1).toInt(), ip1);
        }
    }

    void filterLine() {
        MonitorFixture f;
        f.monitor.setFilter(12, 34);
        QCOMPARE(f.lastLine(), QString("<<FILTER>>: 012.034"));
        const QString before = f.view.toPlainText();
        f.monitor.setFilter(12, 34);
        QCOMPARE(f.view.toPlainText(), before);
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

    void showsEveryLineAsPlainText() {
        QFETCH(QString, line);
        MonitorFixture f;
        f.monitor.on_monitor("first");
        f.monitor.on_monitor(line);
        QCOMPARE(f.view.toPlainText(), "first\n" + line);
        QCOMPARE(f.queue.size(), std::size_t(0));
    }

    void connectAndDisconnectNotes() {
        MonitorFixture f;
        Driver driver;
        f.monitor.attach(&driver);
        QCOMPARE(f.lastLine(), QString("EV: Connect"));
        emit driver.monitor("while attached");
        QCOMPARE(f.lastLine(), QString("while attached"));
        f.monitor.detach(&driver);
        QCOMPARE(f.lastLine(), QString("EV: Disconnect"));
        emit driver.monitor("after detach");
        QCOMPARE(f.lastLine(), QString("EV: Disconnect"));
    }

    void trimCountFollowsTheRule_data() {
        QTest::addColumn<QString>("text");
        auto lines = [](int count, int width, QChar end) {
            QString s;
            for (int i = 0; i < count; ++i) s += QString(width, QChar('a' + i % 26)) + end;
            return s;
        };
        QTest::newRow("at the limit") << QString(gui::kLogLimit, 'x');
        QTest::newRow("one over, no breaks") << QString(gui::kLogLimit + 1, 'x');
        QTest::newRow("1 MB, no breaks") << QString(1 << 20, 'x');
        QTest::newRow("short lines") << lines(300, 49, '\n');
        QTest::newRow("long lines") << lines(100, 149, '\n');
        QTest::newRow("long lines with CR") << lines(100, 149, '\r');
        QTest::newRow("huge first line") << QString(50000, 'y') + "\n" + lines(10, 30, '\n');
        QTest::newRow("early CR, later LF") << QString(50, 'c') + "\r" + QString(300, 'd') + "\n" + QString(10000, 'e');
        QTest::newRow("late CR, early LF") << QString(120, 'c') + "\n" + QString(400, 'd') + "\r" + QString(10000, 'e');
        QRandomGenerator random(7);
        for (int n = 0; n < 20; ++n) {
            QString s;
            const int length = gui::kLogLimit + random.bounded(5000);
            while (s.size() < length) {
                const int r = random.bounded(100);
                s += r < 3 ? QChar('\r') : r < 8 ? QChar('\n') : QChar('a' + r % 26);
            }
            QTest::newRow(qPrintable(QString("random %1").arg(n))) << s;
        }
    }

    void trimCountFollowsTheRule() {
        QFETCH(QString, text);
        const QString expected = trimStepwise(text);
        QCOMPARE(gui::logTrimCount(text), text.size() - expected.size());
    }

    void viewKeepsTheNewestLinesInOrder() {
        MonitorFixture f;
        QString expected;
        for (int i = 0; i < 600; ++i) {
            const QString line = QString("line %1 ").arg(i) + QString(i % 170, 'x');
            if (expected.size() > gui::kLogLimit) expected = trimStepwise(expected);
            expected += (i == 0 ? QString() : QString("\n")) + line;
            f.monitor.on_monitor(line);
        }
        QCOMPARE(f.view.toPlainText(), expected);
        QVERIFY(f.view.toPlainText().size() <= gui::kLogLimit + 200);
    }

    void hugeLineIsShownNotDecodedAndTrimmedAway() {
        MonitorFixture f;
        const QString huge = frameLine("TX", 12, 34, 0, 0, "xy5" + QString(1 << 20, 'z'));
        f.monitor.on_monitor(huge);
        QCOMPARE(f.queue.size(), std::size_t(0));
        QCOMPARE(f.view.toPlainText(), huge);
        f.monitor.on_monitor("next");
        const QString text = f.view.toPlainText();
        QVERIFY(text.endsWith("z]]\nnext"));
        QVERIFY(text.size() <= gui::kLogLimit + 5);
    }
};

QTEST_MAIN(MonitorTest)
#include "monitor_test.moc"
