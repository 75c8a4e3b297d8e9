// The Units tab on its own, fed with decoded frame lines on a clock of the
// test's: rows and title, values in the instruments' words, quiet rows
// greyed, the filters and the sorting, a sensor chosen by a double-click,
// updates batched, the CSV export, the bound's one note.
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "German.h"
#include "gui/TcuList.h"
#include "gui/monitor/FrameDecoder.h"
#include "gui/startup/Startup.h"
#include "gui/startup/Translations.h"
#include "gui/units/UnitsTab.h"

namespace {

using namespace std::chrono_literals;

// A frame line of the TCU's monitor: a unit (second number 34) with its
// brightness raw value, or a sensor (134) with its reading, and a raw signal
// strength (-1: none).
gui::FrameRecord frame(int ip1, int ip2, int ip3, int raw, int rssi) {
    const bool sensor = ip1 >= 100;
    const QString line = QStringLiteral("12.345: RX[0]: [#RX/10:20/05 02 08/012.%1.%2.%3 000 000.000.000.000.000.000.%4.%5[GI%6]%7]")
                             .arg(ip1, 3, 10, QLatin1Char('0'))
                             .arg(ip2, 3, 10, QLatin1Char('0'))
                             .arg(ip3, 3, 10, QLatin1Char('0'))
                             .arg(sensor ? raw / 4 : 0, 3, 10, QLatin1Char('0'))
                             .arg(sensor ? raw % 4 : 0, 3, 10, QLatin1Char('0'))
                             .arg(raw, 3, 10, QLatin1Char('0'))
                             .arg(rssi >= 0 ? QStringLiteral("/%1").arg(rssi) : QString());
    const auto record = gui::decodeFrame(line);
    // QVERIFY returns without a value and cannot be used in a function that returns a record, so a
    // line that does not decode ends the whole program.
    if (!record) qFatal("no frame: %s", qPrintable(line));
    return *record;
}

// A tab with TCU 012.034 on channel 0 selected and a clock that stands still until a test moves
// now. The start, 1,800,000,000 s, is 2027-01-15 08:00:00 UTC, the time the CSV test expects.
struct Tab {
    gui::UnitsTab tab;
    client::WallClock::time_point now = client::WallClock::time_point(std::chrono::seconds(1'800'000'000));

    Tab() {
        // The lambda reads now through this, so a test only has to change t.now. It also means
        // that a Tab must stay where it was built.
        tab.setClock([this] { return now; });
        gui::TcuEntry entry;
        entry.channel = 0;
        entry.hasAddress = true;
        entry.address1 = 12;
        entry.address2 = 34;
        tab.tcuSelected(&entry);
        tab.resize(900, 500);
        // Shown, because the double-click test needs rows laid out at real positions.
        tab.show();
    }
    // The column's texts top to bottom, as the view shows them.
    QStringList column(int c) const {
        QStringList out;
        const QAbstractItemModel* m = tab.view()->model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
        return out;
    }
    // The first column's index of the row with this address, or an invalid one when a filter hides
    // it or it was never there.
    QModelIndex rowOf(const QString& address) const {
        const QAbstractItemModel* m = tab.view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, gui::UnitsModel::Address).data().toString() == address) return m->index(r, 0);
        return {};
    }
    // Without such a row, data() gives an empty QVariant and the result is false; that a unit is
    // not greyed does not prove that it is listed.
    bool greyed(const QString& address) const {
        const QModelIndex row = rowOf(address);
        return row.data(gui::UnitsModel::QuietRole).toBool() &&
               row.data(Qt::ForegroundRole).value<QBrush>().color() ==
                   QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }
};

}  // namespace

class UnitsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        gui::initResources();
        // The texts as an English-speaking operator reads them.
        QVERIFY(gui::installTranslation(*qApp, QLocale(QLocale::English)));
    }

    void rowsTitleValuesAndTheOwnFramesLeftOut() {
        Tab t;
        QCOMPARE(t.tab.title(), QString("U&nits (0)"));
        // Made after the Tab, so it counts only title changes that the frames below cause.
        QSignalSpy retitled(&t.tab, &gui::PadTab::titleChanged);
        t.tab.hear(0, frame(134, 0, 1, 60, 100));   // sensor, reading -35, -71 dBm
        t.tab.hear(0, frame(34, 0, 2, 128, 150));   // unit at 50 %, -45 dBm
        t.tab.hear(0, frame(34, 0, 1, 255, -1));    // unit without a signal strength
        t.tab.hear(0, frame(134, 0, 1, 100, 234));  // the sensor again: +52, 0 dBm
        gui::FrameRecord own = frame(34, 0, 1, 23, -1);
        own.direction = QStringLiteral("TX");
        t.tab.hear(0, own);                         // the TCU's own: no unit
        t.tab.hear(3, frame(34, 9, 9, 1, 1));       // another TCU's
        // hear() only fills the table; without this call the rows and the title would wait for the
        // timer.
        t.tab.refreshNow();
        QCOMPARE(t.tab.title(), QString("U&nits (3)"));
        QVERIFY(retitled.count() >= 1);
        QCOMPARE(t.column(gui::UnitsModel::Address), (QStringList{"012.034.000.001", "012.034.000.002", "012.134.000.001"}));
        QCOMPARE(t.column(gui::UnitsModel::Kind), (QStringList{"Unit", "Unit", "Sensor"}));
        // The sensor shows its latest reading, +52 from the second frame, and not the -35 before
        // it.
        QCOMPARE(t.column(gui::UnitsModel::Value), (QStringList{"100%", "50%", "Too bright: +52%"}));
        // A missing strength stays blank, which must differ from 0, a real reading of the sensor's
        // second frame.
        QCOMPARE(t.column(gui::UnitsModel::Signal), (QStringList{"", "-45", "0"}));
        QCOMPARE(t.column(gui::UnitsModel::Lowest), (QStringList{"", "-45", "-71"}));
        // The sensor's two strengths, -71 and 0, give -35.5; the mean is over all its frames, not
        // just the last.
        QCOMPARE(t.column(gui::UnitsModel::Mean), (QStringList{"", "-45.0", "-35.5"}));
        // The first unit stays at 1 although the TCU's own frame had the same address: a counted
        // TX frame would make it 2.
        QCOMPARE(t.column(gui::UnitsModel::Frames), (QStringList{"1", "1", "2"}));
        QVERIFY(t.tab.footLabel()->text().contains("3 units, 0 of them quiet"));
        // The unit heard on channel 3 is kept in that channel's table, though the tab shows only
        // the selected TCU's.
        QCOMPARE(t.tab.units().find(3)->size(), 1u);
    }

    void aUnitUnheardPastTheSettingTurnsGreyAndBackWhenHeard() {
        Tab t;
        // The times that follow: the unit is heard at 0 s and the sensor at 10 s, with refreshes
        // at 10 s and 30 s.
        t.tab.setQuietAfter(30s);
        t.tab.hear(0, frame(34, 0, 1, 100, 150));
        t.now += 10s;
        t.tab.hear(0, frame(134, 0, 1, 76, 150));
        t.tab.refreshNow();
        QVERIFY(!t.greyed("012.034.000.001"));
        t.now += 20s;  // the unit 30 s unheard, the sensor 20 s
        // No frame came in between: a refresh alone has to work out the ages anew from the clock.
        t.tab.refreshNow();
        // Exactly 30 s unheard already counts as quiet, so the limit itself belongs to the quiet
        // side.
        QVERIFY(t.greyed("012.034.000.001"));
        QVERIFY(!t.greyed("012.134.000.001"));
        QCOMPARE(t.rowOf("012.034.000.001").siblingAtColumn(gui::UnitsModel::LastSeen).data().toString(),
                 QString("30 s ago"));
        QVERIFY(t.tab.footLabel()->text().contains("2 units, 1 of them quiet"));
        t.tab.hear(0, frame(34, 0, 1, 100, 150));
        t.tab.refreshNow();
        QVERIFY(!t.greyed("012.034.000.001"));
        // Never removed for being quiet.
        QCOMPARE(t.tab.title(), QString("U&nits (2)"));
    }

    void filtersByKindAndAddressAndSortsByAnyColumn() {
        Tab t;
        t.tab.hear(0, frame(34, 0, 1, 10, 200));
        t.tab.hear(0, frame(34, 1, 7, 20, 120));
        t.tab.hear(0, frame(134, 0, 1, 76, 160));
        t.tab.hear(0, frame(134, 0, 2, 76, 100));
        t.tab.refreshNow();
        // The box's entries by index: 0 everything, 1 units, 2 sensors. A filter takes effect at
        // once, with no refresh in between.
        t.tab.kindBox()->setCurrentIndex(2);
        QCOMPARE(t.column(gui::UnitsModel::Address), (QStringList{"012.134.000.001", "012.134.000.002"}));
        t.tab.kindBox()->setCurrentIndex(1);
        QCOMPARE(t.column(gui::UnitsModel::Address), (QStringList{"012.034.000.001", "012.034.001.007"}));
        t.tab.kindBox()->setCurrentIndex(0);
        // As the monitor writes it, or short.
        for (const char* text : {"001.007", "34.1.7"}) {
            // Part of an address is enough, and leading zeros may be left out: 34.1.7 has to find
            // 012.034.001.007.
            t.tab.addressEdit()->setText(text);
            QCOMPARE(t.column(gui::UnitsModel::Address), QStringList{"012.034.001.007"});
        }
        t.tab.addressEdit()->clear();
        QCOMPARE(t.column(gui::UnitsModel::Address).size(), 4);
        // The field's clear button fades out and hides; its animation ends
        // (and is deleted) before the test does.
        if (auto* clearButton = t.tab.addressEdit()->findChild<QToolButton*>()) {
            QTRY_VERIFY_WITH_TIMEOUT(!clearButton->isVisible(), 5000);
            // An object marked by deleteLater() goes only when its event is delivered, and plain
            // event processing inside a test may leave it waiting, so it is sent by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Strongest first, on the numbers, not the texts.
        t.tab.view()->sortByColumn(gui::UnitsModel::Signal, Qt::DescendingOrder);
        // As texts, "-71" would sort above "-18"; as numbers, -18 is the strongest and comes
        // first.
        QCOMPARE(t.column(gui::UnitsModel::Signal), (QStringList{"-18", "-39", "-61", "-71"}));
        // Sorted rows stay sorted as frames change them.
        t.tab.hear(0, frame(34, 1, 7, 20, 250));
        t.tab.refreshNow();
        QCOMPARE(t.column(gui::UnitsModel::Address).first(), QString("012.034.001.007"));
    }

    void aDoubleClickOnASensorChoosesItsSecondNumber() {
        Tab t;
        t.tab.hear(0, frame(34, 0, 1, 10, 200));
        t.tab.hear(0, frame(156, 0, 1, 76, 160));
        t.tab.refreshNow();
        QSignalSpy chosen(&t.tab, &gui::UnitsTab::sensorChosen);
        QTableView* view = t.tab.view();
        // The unit's row comes first and must give no signal, so the single signal counted below
        // can only be the sensor's.
        for (const char* address : {"012.034.000.001", "012.156.000.001"}) {
            const QModelIndex row = t.rowOf(address);
            QVERIFY(row.isValid());
            const QPoint at = view->visualRect(row.siblingAtColumn(gui::UnitsModel::Kind)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(chosen.count(), 1);
        // The second number without the sensors' 100: 156 gives 56.
        QCOMPARE(chosen.at(0).at(0).toInt(), 56);
    }

    void framesAreTakenAtOnceAndShownInBatches() {
        Tab t;
        // Shows whatever the set-up left pending, so that the count taken next has a settled
        // start.
        t.tab.refreshNow();
        const int before = t.tab.refreshes();
        // Makes 100 addresses, not 1000: i % 100 already fixes i % 10, so 37 and 137 both give 7
        // and 38. Each address is heard 50 times.
        for (int i = 0; i < 5000; ++i) t.tab.hear(0, frame(34, i % 10, i % 100 + 1, i % 256, 100 + i % 100));
        // Taken into the table at once, shown by one update later.
        QCOMPARE(t.tab.units().find(0)->size(), 100u);
        // No event loop has run since the first frame, so a timer had no chance to fire; an update
        // now would mean that hear() refreshes by itself.
        QCOMPARE(t.tab.refreshes(), before);
        QCOMPARE(t.tab.model().rowCount(), 0);
        // This wait runs the event loop and lets the batch through; the count after it shows that
        // one update carried all 5000 frames.
        QTRY_COMPARE_WITH_TIMEOUT(t.tab.model().rowCount(), 100, 5000);
        QCOMPARE(t.tab.refreshes(), before + 1);
        QCOMPARE(gui::UnitsTab::kRefreshMs, 250);
    }

    void exportsTheRowsShownInTheirOrder() {
        Tab t;
        t.tab.hear(0, frame(34, 0, 2, 128, 150));
        t.tab.hear(0, frame(134, 0, 1, 60, 100));
        t.tab.hear(0, frame(34, 0, 1, 255, -1));
        t.tab.refreshNow();
        // Hides the sensor, and the next line turns the order round, so the file shows whether the
        // export follows the view or the table.
        t.tab.kindBox()->setCurrentIndex(1);
        t.tab.view()->sortByColumn(gui::UnitsModel::Address, Qt::DescendingOrder);
        QTemporaryDir dir;
        const QString path = dir.filePath("units.csv");
        QString proposed;
        // Takes the place of the file dialog: it notes the name proposed and answers with a path
        // in the test's own folder.
        t.tab.setFileChooser([&](const QString& name) {
            proposed = name;
            return path;
        });
        QTest::mouseClick(t.tab.exportButton(), Qt::LeftButton);
        QVERIFY2(proposed.startsWith("units-") && proposed.endsWith(".csv"), qPrintable(proposed));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Addresses are written without padding and times in UTC. The unit without a signal
        // strength has three empty fields, not zeros, and first and last seen are equal, as each
        // was heard once on a clock that stood still.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QString("address,kind,value,value_text,rssi_dbm,rssi_min_dbm,rssi_mean_dbm,frames,first_seen,last_seen,quiet\n"
                         "12.34.0.2,unit,50,50%,-45,-45,-45.0,1,2027-01-15T08:00:00.000Z,2027-01-15T08:00:00.000Z,false\n"
                         "12.34.0.1,unit,100,100%,,,,1,2027-01-15T08:00:00.000Z,2027-01-15T08:00:00.000Z,false\n"));
        // A file that cannot be written is told, not lost.
        QStringList incidents;
        connect(&t.tab, &gui::PadTab::incident, this, [&](const gui::Incident& i) { incidents << i.text; });
        // The folder does not exist, so opening the file for writing fails, and that must arrive
        // as one incident naming the path.
        t.tab.setFileChooser([&](const QString&) { return dir.filePath("no/such/folder/units.csv"); });
        QTest::mouseClick(t.tab.exportButton(), Qt::LeftButton);
        QCOMPARE(incidents.size(), 1);
        QVERIFY2(incidents[0].contains("no/such/folder/units.csv"), qPrintable(incidents[0]));
    }

    void theBoundKeepsTheNewestWithOneNote() {
        Tab t;
        QSignalSpy notes(&t.tab, &gui::UnitsTab::monitorNote);
        for (int i = 0; i < 4100; ++i) {
            // Each unit gets its own time, so which one is the oldest is never a tie.
            t.now += 1ms;
            t.tab.hear(0, frame(34, i / 99, i % 99 + 1, 1, 150));
        }
        t.tab.refreshNow();
        QCOMPARE(t.tab.title(), QString("U&nits (4096)"));
        // Four units were dropped, yet the note must come once and not with each of them.
        QCOMPARE(notes.count(), 1);
        QCOMPARE(notes.at(0).at(1).toInt(), 0);
        QVERIFY(notes.at(0).at(0).toString().contains("4096"));
        // The first four heard are the ones that went.
        QVERIFY(!t.rowOf("012.034.000.004").isValid());
        QVERIFY(t.rowOf("012.034.000.005").isValid());
    }

    void germanTexts() {
        // Declared before the Tab, so the translation is in place when the tab makes its texts and
        // is removed only after the tab is gone. Qt searches the translator installed last first,
        // so German wins over the English of initTestCase().
        guitest::German german;
        // Fails here with a clear cause when the translation is missing, before the texts below
        // come out in English.
        QVERIFY(german.installed());
        Tab t;
        t.tab.hear(0, frame(134, 0, 1, 60, 100));
        t.tab.hear(0, frame(34, 0, 1, 128, 150));
        t.now += 5s;
        t.tab.refreshNow();
        QCOMPARE(t.tab.title(), QString::fromUtf8("Fun&kgeräte (2)"));
        QCOMPARE(t.column(gui::UnitsModel::Kind), (QStringList{QString::fromUtf8("Gerät"), "Sensor"}));
        QCOMPARE(t.column(gui::UnitsModel::Value), (QStringList{"50%", "Zu dunkel: -35%"}));
        QCOMPARE(t.column(gui::UnitsModel::LastSeen), (QStringList{"vor 5 s", "vor 5 s"}));
        // The column headings are translated by the model and not the rows, so they are checked on
        // their own.
        QCOMPARE(t.tab.view()->model()->headerData(gui::UnitsModel::Frames, Qt::Horizontal).toString(), QString("Telegramme"));
    }
};

// Gives the test its own main() with an application object; the .moc file below is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(UnitsTest)
#include "units_test.moc"
