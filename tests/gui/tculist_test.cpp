// The TCU list as the driver's events build it, without a window: joining,
// re-sent lists, loss and return, given-up channels, and the driver's phase.
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "gui/Incident.h"
#include "gui/TcuList.h"

namespace {

QJsonArray channels(const QByteArray& json) { return QJsonDocument::fromJson(json).array(); }

QString states(const gui::TcuList& list) {
    QStringList out;
    for (const gui::TcuEntry& e : list.entries())
        out << QString::number(e.channel) + ":" + e.port + ":" + gui::tcuStateText(e.state);
    return out.join(' ');
}

}  // namespace

class TcuListTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheDriversEvents() {
        gui::TcuList list;
        QCOMPARE(list.driverState(), gui::DriverState::Starting);
        list.greeter();
        QCOMPARE(list.driverState(), gui::DriverState::SearchingPorts);
        list.channels(channels(R"([{"channel":1,"port":{"name":"/dev/ttyUSB1","desc":"d"}},
                                   {"channel":0,"port":{"name":"/dev/ttyUSB0","desc":"d"}}])"));
        QCOMPARE(list.driverState(), gui::DriverState::Initialising);
        QCOMPARE(states(list), QString("0:/dev/ttyUSB0:initialising 1:/dev/ttyUSB1:initialising"));
        list.connected(0, 12, 34, true);
        list.initDone();
        QCOMPARE(list.driverState(), gui::DriverState::Ready);
        QCOMPARE(states(list), QString("0:/dev/ttyUSB0:connected 1:/dev/ttyUSB1:given up"));
        QCOMPARE(gui::addressText(*list.find(0)), QString("012.034"));
        QCOMPARE(gui::addressText(*list.find(1)), QString());

        // Lost, then a TCU plugged in: the list comes again with the old numbers.
        QVERIFY(list.lost(0, "/dev/ttyUSB0", "Input/output error"));
        QVERIFY(!list.lost(5, "/dev/ttyUSB5", "x"));
        list.channels(channels(R"([{"channel":0,"port":{"name":"/dev/ttyUSB0"},"lost":true},
                                   {"channel":1,"port":{"name":"/dev/ttyUSB1"}},
                                   {"channel":2,"port":{"name":"/dev/ttyUSB2"}}])"));
        QCOMPARE(list.driverState(), gui::DriverState::Ready);
        QCOMPARE(states(list),
                 QString("0:/dev/ttyUSB0:lost 1:/dev/ttyUSB1:given up 2:/dev/ttyUSB2:initialising"));
        QCOMPARE(list.find(0)->lostReason, QString("Input/output error"));
        // Back with its address as before.
        list.connected(0, 12, 34, false);
        QCOMPARE(list.find(0)->state, gui::TcuState::Connected);
        QVERIFY(list.find(0)->lostReason.isEmpty());
        QVERIFY(!list.find(0)->rm);
        // A later list without a channel keeps it: numbers are never reused.
        list.channels(channels(R"([{"channel":2}])"));
        QCOMPARE(int(list.entries().size()), 3);
        QCOMPARE(list.find(2)->port, QString("/dev/ttyUSB2"));
        list.stopped();
        QCOMPARE(list.driverState(), gui::DriverState::Stopped);
        list.reset();
        QVERIFY(list.empty());
        QCOMPARE(list.driverState(), gui::DriverState::Starting);
    }

    void malformedListEntriesAreSkipped() {
        gui::TcuList list;
        list.channels(channels(R"([{"port":{"name":"x"}},{"channel":-1},"text",{"channel":3}])"));
        QCOMPARE(states(list), QString("3::initialising"));
    }

    void exceptionTextsInPlainWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::newRow("device gone") << "Input/output error" << "input/output error — unplugged?";
        QTest::newRow("no device") << "No such device" << "no such device — unplugged?";
        QTest::newRow("plain") << "Write failed" << "write failed";
        QTest::newRow("abbreviation") << "TCU did not answer" << "TCU did not answer";
        QTest::newRow("blanks") << "  Timeout waiting for prompt  " << "timeout waiting for prompt";
        QTest::newRow("empty") << "" << "unknown failure";
    }

    void exceptionTextsInPlainWords() {
        QFETCH(QString, text);
        QFETCH(QString, words);
        QCOMPARE(gui::plainWords(text), words);
    }

    void processEndsInPlainWords_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QString>("text");  // empty: no incident of its own
        using K = gui::DriverFailure::Kind;
        QTest::newRow("exit") << int(K::ProcessExit) << 15 << false << "The driver stopped (exit code 15).";
        QTest::newRow("normal exit") << int(K::ProcessExit) << 0 << false << "The driver stopped (exit code 0).";
        QTest::newRow("killed") << int(K::ProcessExit) << 9 << true << "The driver crashed (signal 9).";
        QTest::newRow("crash error") << int(K::ProcessError) << 1 << false << "";
        QTest::newRow("failed start") << int(K::ProcessError) << 0 << false << "";
        QTest::newRow("read error") << int(K::ProcessError) << 3 << false
                                    << "Lost contact with the driver: its output could not be read.";
        QTest::newRow("start failed") << int(K::StartFailed) << 0 << false << "";
        QTest::newRow("started twice") << int(K::AlreadyAttached) << 0 << false << "The driver is running already.";
    }

    void processEndsInPlainWords() {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(bool, crashed);
        QFETCH(QString, text);
        gui::DriverFailure f;
        f.kind = static_cast<gui::DriverFailure::Kind>(kind);
        f.code = code;
        f.crashed = crashed;
        f.raw = "raw line";
        const auto incident = gui::describe(f, {});
        QCOMPARE(incident.has_value(), !text.isEmpty());
        if (!incident) return;
        QCOMPARE(incident->text, text);
        QCOMPARE(incident->details, QString("raw line"));
        // The queue carries it whole.
        const gui::Incident back = gui::Incident::fromJson(incident->toJson());
        QCOMPARE(back.text, incident->text);
        QCOMPARE(back.details, incident->details);
        QCOMPARE(int(back.severity), int(incident->severity));
        QCOMPARE(back.channel, incident->channel);
    }
};

QTEST_MAIN(TcuListTest)
#include "tculist_test.moc"
