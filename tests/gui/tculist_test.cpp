// The TCU list as the driver's events build it, without a window: joining,
// re-sent lists, loss and return, given-up channels, and the driver's phase.
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "gui/Incident.h"
#include "gui/TcuList.h"

namespace {

// Text that does not parse as a JSON array gives an empty array and no failure here, so a slip in
// a test's JSON shows only in the comparisons after it.
QJsonArray channels(const QByteArray& json) { return QJsonDocument::fromJson(json).array(); }

// One word an entry, channel:port:state, in the order entries() gives them. Comparing the joined
// text therefore checks order, ports and states at once; an entry without a port shows two colons
// in a row.
QString states(const gui::TcuList& list) {
    QStringList out;
    for (const gui::TcuEntry& e : list.entries())
        out << QString::number(e.channel) + ":" + e.port + ":" + gui::tcuStateText(e.state);
    return out.join(' ');
}

}  // namespace

// The slots share no state: each that needs a TcuList builds its own. A slot ending in _data fills
// the table for the slot of the same name, which QtTest runs once for each row.
class TcuListTest : public QObject {
    Q_OBJECT
private slots:
    // Walks one list through a driver's whole run. The phase goes Starting, SearchingPorts with
    // greeter(), Initialising with the first channels(), Ready with initDone(), then Stopped, and
    // back to Starting with reset().
    void followsTheDriversEvents() {
        gui::TcuList list;
        QCOMPARE(list.driverState(), gui::DriverState::Starting);
        list.greeter();
        QCOMPARE(list.driverState(), gui::DriverState::SearchingPorts);
        // Channel 1 is given before channel 0 on purpose: the comparison below expects the entries
        // ordered by channel, not by arrival.
        list.channels(channels(R"([{"channel":1,"port":{"name":"/dev/ttyUSB1","desc":"d"}},
                                   {"channel":0,"port":{"name":"/dev/ttyUSB0","desc":"d"}}])"));
        QCOMPARE(list.driverState(), gui::DriverState::Initialising);
        QCOMPARE(states(list), QString("0:/dev/ttyUSB0:initialising 1:/dev/ttyUSB1:initialising"));
        list.connected(0, 12, 34, true);
        // Channel 1 has not connected by now, so the end of initialising turns it from
        // initialising to given up, while channel 0 stays connected.
        list.initDone();
        QCOMPARE(list.driverState(), gui::DriverState::Ready);
        QCOMPARE(states(list), QString("0:/dev/ttyUSB0:connected 1:/dev/ttyUSB1:given up"));
        // Each half of the address is padded to three digits, 12 and 34 giving 012.034. Channel 1
        // never connected, so it has no address and its text is empty.
        QCOMPARE(gui::addressText(*list.find(0)), QString("012.034"));
        QCOMPARE(gui::addressText(*list.find(1)), QString());

        // Lost, then a TCU plugged in: the list comes again with the old numbers.
        QVERIFY(list.lost(0, "/dev/ttyUSB0", "Input/output error"));
        // The result tells whether the channel is known: there is no channel 5, so the call
        // reports false.
        QVERIFY(!list.lost(5, "/dev/ttyUSB5", "x"));
        // The re-sent list is merged, not taken as new. Channel 0 stays lost and keeps the reason
        // that lost() gave, which this JSON does not carry; channel 1 stays given up; only channel
        // 2 is new and starts as initialising. The phase must stay Ready and not fall back to
        // Initialising.
        list.channels(channels(R"([{"channel":0,"port":{"name":"/dev/ttyUSB0"},"lost":true},
                                   {"channel":1,"port":{"name":"/dev/ttyUSB1"}},
                                   {"channel":2,"port":{"name":"/dev/ttyUSB2"}}])"));
        QCOMPARE(list.driverState(), gui::DriverState::Ready);
        QCOMPARE(states(list),
                 QString("0:/dev/ttyUSB0:lost 1:/dev/ttyUSB1:given up 2:/dev/ttyUSB2:initialising"));
        QCOMPARE(list.find(0)->lostReason, QString("Input/output error"));
        // Back with its address as before.
        list.connected(0, 12, 34, false);
        // Connecting again has to undo what lost() left behind: the state and the reason. The flag
        // passed last is false this time, and rm follows it.
        QCOMPARE(list.find(0)->state, gui::TcuState::Connected);
        QVERIFY(list.find(0)->lostReason.isEmpty());
        QVERIFY(!list.find(0)->rm);
        // A later list without a channel keeps it: numbers are never reused.
        list.channels(channels(R"([{"channel":2}])"));
        QCOMPARE(int(list.entries().size()), 3);
        // The last list named channel 2 without a port, which must not blank the port known from
        // before.
        QCOMPARE(list.find(2)->port, QString("/dev/ttyUSB2"));
        list.stopped();
        QCOMPARE(list.driverState(), gui::DriverState::Stopped);
        // Stopping changes the phase; it is reset() that has to leave the list empty and ready for
        // another start.
        list.reset();
        QVERIFY(list.empty());
        QCOMPARE(list.driverState(), gui::DriverState::Starting);
    }

    // The port of a TCU is the latest connect_indication's; its serial the
    // list's; a timed-out command marks it "not answering" until any answer.
    void portSerialAndAnswering() {
        gui::TcuList list;
        list.channels(channels(R"([{"channel":0,"port":{"name":"/dev/ttyUSB0","desc":"d","serial":"0042"}}])"));
        QCOMPARE(list.find(0)->serial, QString("0042"));
        // The longer form of connected() also brings a port and a radio address. The port replaces
        // the one from the list, ttyUSB0 becoming ttyUSB3.
        list.connected(0, 12, 34, false, "/dev/ttyUSB3", "01-02-03-04");
        QCOMPARE(list.find(0)->port, QString("/dev/ttyUSB3"));
        QCOMPARE(list.find(0)->mac, QString("01-02-03-04"));
        // A list re-sent later without a port change keeps the latest one.
        list.connected(0, 12, 34, false);
        // The shorter call carries no port, and that must not be read as an empty one: ttyUSB3
        // stays.
        QCOMPARE(list.find(0)->port, QString("/dev/ttyUSB3"));

        // Returns true only when the flag really changed, so that a caller can redraw on true
        // alone.
        QVERIFY(list.setAnswering(0, false));
        // Called with the whole entry, not just its state as in states(), because the flag lies
        // beside the state: the TCU is still Connected underneath.
        QCOMPARE(gui::tcuStateText(*list.find(0)), QString("not answering"));
        QVERIFY(!list.setAnswering(0, false));  // no change, nothing to redraw
        // An unknown channel changes nothing, so the answer is false here too.
        QVERIFY(!list.setAnswering(7, true));
        QVERIFY(list.setAnswering(0, true));
        QCOMPARE(gui::tcuStateText(*list.find(0)), QString("connected"));
        // A TCU that comes back (re)connected answers again.
        list.setAnswering(0, false);
        list.connected(0, 12, 34, false);
        QVERIFY(!list.find(0)->notAnswering);
        // Lost wins over not answering.
        list.setAnswering(0, false);
        QVERIFY(list.lost(0, "/dev/ttyUSB3", "Input/output error"));
        // The flag was set before the loss, so this checks the precedence between the two, not
        // just the text for a lost TCU.
        QCOMPARE(gui::tcuStateText(*list.find(0)), QString("lost"));
    }

    // The rule behind the rows: when both sides have a serial of their own, the serials alone
    // decide, so 0042 against 0043 differ even with equal radio addresses. When either serial is
    // missing or is 0001, the radio addresses decide.
    void aTcuIsKnownByItsSerialElseItsRadioAddress_data() {
        QTest::addColumn<QString>("serialA");
        QTest::addColumn<QString>("macA");
        QTest::addColumn<QString>("serialB");
        QTest::addColumn<QString>("macB");
        QTest::addColumn<bool>("same");
        QTest::newRow("same serial, other radio address") << "0042" << "01-02-03-04" << "0042" << "09-09-09-09" << true;
        QTest::newRow("other serial, same radio address") << "0042" << "01-02-03-04" << "0043" << "01-02-03-04" << false;
        QTest::newRow("no serials, same radio address") << "" << "01-02-03-04" << "" << "01-02-03-04" << true;
        QTest::newRow("one serial, same radio address") << "0042" << "01-02-03-04" << "" << "01-02-03-04" << true;
        QTest::newRow("no serials, other radio address") << "" << "01-02-03-04" << "" << "01-02-03-05" << false;
        // Many bridges keep the factory's serial: it tells no TCU apart.
        QTest::newRow("factory serials, other radio address") << "0001" << "01-02-03-04" << "0001" << "01-02-03-05" << false;
        QTest::newRow("factory serials, same radio address") << "0001" << "01-02-03-04" << "0001" << "01-02-03-04" << true;
        QTest::newRow("factory serial and own serial, same radio address") << "0001" << "01-02-03-04" << "0042" << "01-02-03-04" << true;
        // Equal but empty texts are no match: two TCUs of which nothing is known must not be taken
        // for one.
        QTest::newRow("nothing known") << "" << "" << "" << "" << false;
    }
    void aTcuIsKnownByItsSerialElseItsRadioAddress() {
        QFETCH(QString, serialA);
        QFETCH(QString, macA);
        QFETCH(QString, serialB);
        QFETCH(QString, macB);
        QFETCH(bool, same);
        gui::TcuEntry a;
        a.channel = 0;
        a.serial = serialA;
        a.mac = macA;
        gui::TcuEntry b;
        // The channels differ in every row, so that a match can only come from the serial or the
        // radio address.
        b.channel = 3;
        b.serial = serialB;
        b.mac = macB;
        QCOMPARE(gui::TcuRef::of(a).sameTcu(b), same);
        // The comparison has to give the same answer from either side, also where only one of them
        // has a serial.
        QCOMPARE(gui::TcuRef::of(b).sameTcu(a), same);
    }

    // title() falls back from the address to the channel and adds only a serial that tells TCUs
    // apart, leaving out 0001. where() prefers the port, and names the channel when there is none.
    void aTcuIsNamedByAddressSerialAndPort_data() {
        QTest::addColumn<bool>("hasAddress");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("where");
        QTest::newRow("all known") << true << "0042" << "/dev/ttyUSB0" << "TCU 012.034, serial 0042" << "TCU 012.034 on /dev/ttyUSB0";
        QTest::newRow("no serial") << true << "" << "/dev/ttyUSB0" << "TCU 012.034" << "TCU 012.034 on /dev/ttyUSB0";
        QTest::newRow("factory serial") << true << "0001" << "/dev/ttyUSB0" << "TCU 012.034" << "TCU 012.034 on /dev/ttyUSB0";
        QTest::newRow("not connected yet") << false << "0042" << "/dev/ttyUSB0" << "TCU on channel 2, serial 0042" << "TCU on /dev/ttyUSB0";
        QTest::newRow("no port") << true << "" << "" << "TCU 012.034" << "TCU 012.034 on channel 2";
    }
    void aTcuIsNamedByAddressSerialAndPort() {
        QFETCH(bool, hasAddress);
        QFETCH(QString, serial);
        QFETCH(QString, port);
        QFETCH(QString, title);
        QFETCH(QString, where);
        gui::TcuEntry e;
        e.channel = 2;
        // The numbers 12 and 34 are filled in for each row; hasAddress alone decides whether they
        // may be shown, as the row "not connected yet" checks.
        e.hasAddress = hasAddress;
        e.address1 = 12;
        e.address2 = 34;
        e.serial = serial;
        e.port = port;
        QCOMPARE(gui::TcuRef::of(e).title(), title);
        QCOMPARE(gui::TcuRef::of(e).where(), where);
    }

    void malformedListEntriesAreSkipped() {
        gui::TcuList list;
        // One entry without a channel, one with a negative channel and one that is no object, then
        // a good one. The bad ones must not stop the reading of the last.
        list.channels(channels(R"([{"port":{"name":"x"}},{"channel":-1},"text",{"channel":3}])"));
        QCOMPARE(states(list), QString("3::initialising"));
    }

    // The text is trimmed and its first letter made small, unless it begins with an abbreviation
    // such as TCU. The two device errors get a hint added, and an empty text still gives words to
    // show.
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

    // The numbers of the ProcessError rows are those of QProcess::ProcessError: 0 FailedToStart, 1
    // Crashed, 3 ReadError. The first two must give no incident; a crash is told by the
    // ProcessExit row with crashed set, where the code is read as a signal.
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
        // An empty text in the table stands for no incident at all, not for an incident with an
        // empty text.
        QCOMPARE(incident.has_value(), !text.isEmpty());
        // Rows without an incident end here, as the lines below read through the optional.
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

// The .moc file has to be included below because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_MAIN(TcuListTest)
#include "tculist_test.moc"
