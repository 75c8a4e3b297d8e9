// VarnoPad's Units tab with the real VarnoTCU and a simulated TCU that
// hears six radio units: every unit listed by address, a unit that falls
// quiet greyed, a double-click on a sensor followed on the instruments as
// the operator would follow it; the picture units.png in the build tree.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>

#include "BoxAnswerer.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/monitor/LogView.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Startup.h"
#include "gui/startup/Translations.h"
#include "gui/units/UnitsTab.h"
#include "gui/widgets/BcdWidget.h"
#include "sim/Simulator.h"
#include "sim/Site.h"

namespace {

using namespace std::chrono_literals;

// Upper bounds in milliseconds. The QTRY macros go on as soon as their condition holds, so
// generous values cost time only when a test fails.
constexpr int kInitBound = 60000;
constexpr int kFrameBound = 20000;

// The order of the members matters: the window is given a pointer to settings, so settings is
// declared first and outlives it, and the two references can be bound only once the window exists.
struct Pad {
    sim::Site site;
    QTemporaryDir dir;
    gui::Settings settings;
    gui::MainWindow window;
    guitest::BoxAnswerer boxes;
    gui::MainWindowForm& ui;
    gui::UnitsTab& units;

    Pad() : ui(*window.form()), units(*window.unitsTab()) {
        sim::Simulator& tcu = site.tcu(site.add());
        tcu.setClockOffset(0s);
        tcu.setAddress(12, 34);
        tcu.setUnits(6);
        tcu.setFramePeriod(20ms);
        tcu.emitFrames(true);
        // Has to be set before attachDriver(), which the test calls after this constructor; the
        // destructor takes it out again so that it does not outlast the Pad.
        qputenv("VARNO_SYSFS_ROOT", QByteArray::fromStdString(site.root()));
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = QStringLiteral(VARNO_TCU);
        // Quiet soon, so that a unit falls quiet within the test.
        settings.unitsQuietSeconds = 2;
        window.setSettings(&settings);
        window.resize(1024, 600);
        window.show();
    }
    ~Pad() { qunsetenv("VARNO_SYSFS_ROOT"); }
    sim::Simulator& tcu() { return site.tcu(0); }

    // Reads the model the view shows, so the result follows the view's sorting and filtering.
    QStringList addresses() const {
        QStringList out;
        const QAbstractItemModel* m = units.view()->model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, gui::UnitsModel::Address).data().toString();
        return out;
    }
    // Gives the index in the first column, from which callers step to others with
    // siblingAtColumn(); invalid when no row has the address.
    QModelIndex rowOf(const QString& address) const {
        const QAbstractItemModel* m = units.view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, gui::UnitsModel::Address).data().toString() == address) return m->index(r, 0);
        return {};
    }
    // Asks for both the model's own mark and the colour the operator sees. A missing row counts as
    // not greyed.
    bool greyed(const QString& address) const {
        const QModelIndex row = rowOf(address);
        return row.isValid() && row.data(gui::UnitsModel::QuietRole).toBool() &&
               row.data(Qt::ForegroundRole).value<QBrush>().color() ==
                   QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }
    // Joined as text, not as a number, so a leading zero stays: 034.
    QString id2() const {
        return ui.id2_1->lineEdit()->text() + ui.id2_2->lineEdit()->text() + ui.id2_3->lineEdit()->text();
    }
    bool screenshot(const QString& name) {
        QDir().mkpath(QStringLiteral(VARNO_SCREENSHOT_DIR));
        // Lets pending updates reach the widgets before the window is grabbed.
        QCoreApplication::processEvents();
        return window.grab().save(QDir(QStringLiteral(VARNO_SCREENSHOT_DIR)).filePath(name + ".png"));
    }
};

}  // namespace

class UnitsEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Resources first, then English, so that the texts compared below do not depend on the
        // machine's language.
        gui::initResources();
        QVERIFY(gui::installTranslation(*qApp, QLocale(QLocale::English)));
    }

    void theSimulatorsUnitsListedGreyedWhenQuietAndASensorFollowed() {
        Pad pad;
        pad.window.attachDriver();
        // The arrow cursor is the sign waited for here that the window is no longer busy with the
        // start.
        QTRY_VERIFY_WITH_TIMEOUT(pad.window.driver() && pad.window.cursor().shape() == Qt::ArrowCursor, kInitBound);
        pad.ui.tabWidget->setCurrentWidget(&pad.units);

        // In the order the rows must appear. The sensors carry the TCU's second number plus 100:
        // 34 gives 134.
        const QStringList all{"012.034.000.001", "012.034.000.002", "012.034.000.003",
                              "012.134.000.001", "012.134.000.002", "012.134.000.003"};
        QTRY_COMPARE_WITH_TIMEOUT(pad.addresses(), all, kFrameBound);
        QCOMPARE(pad.ui.tabWidget->tabText(pad.ui.tabWidget->indexOf(&pad.units)), QString("U&nits (6)"));
        for (const QString& address : all) {
            const QModelIndex row = pad.rowOf(address);
            QCOMPARE(row.siblingAtColumn(gui::UnitsModel::Kind).data().toString(),
                     QString(address.startsWith("012.134") ? "Sensor" : "Unit"));
            bool number = false;
            // An empty text converts to 0, which would pass the bound; number is read after the
            // conversion and catches it.
            QVERIFY(row.siblingAtColumn(gui::UnitsModel::Signal).data().toString().toInt(&number) <= 10 && number);
            QVERIFY(!pad.greyed(address));
        }

        // A unit falls quiet: past the setting its row turns grey, the others
        // stay as they are heard on.
        QVERIFY(pad.tcu().setUnitQuiet({12, 34, 0, 3}, true));
        // The setting is 2 s here, far below the bound of this wait.
        QTRY_VERIFY_WITH_TIMEOUT(pad.greyed("012.034.000.003"), kFrameBound);
        for (const QString& address : all)
            if (address != "012.034.000.003") QVERIFY2(!pad.greyed(address), qPrintable(address));
        // Falling quiet greys a row but must not remove it.
        QCOMPARE(pad.addresses(), all);
        QVERIFY(pad.screenshot("units"));

        // The operator follows another sensor on the digits, then picks the
        // TCU's own back by a double-click on its row.
        QTest::mouseClick(pad.ui.id2_3->upButton(), Qt::LeftButton);
        // One step up on the last digit: 034 becomes 035.
        QCOMPARE(pad.id2(), QString("035"));
        QTRY_VERIFY_WITH_TIMEOUT(pad.ui.logView->historyText().contains("<<FILTER>>: 012.035"), kFrameBound);
        QTableView* view = pad.units.view();
        // visualRect() speaks in the viewport's coordinates, so the clicks go to the viewport and
        // not to the view.
        const QPoint at = view->visualRect(pad.rowOf("012.134.000.002").siblingAtColumn(gui::UnitsModel::Kind)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        // The sensor's 134 comes back to the digits as 034, with the 100 taken off.
        QCOMPARE(pad.id2(), QString("034"));
        const QString log = pad.ui.logView->historyText();
        // The log may hold an earlier 034 from the start, so its last mention must come after that
        // of 035. The wait above made sure 035 is there; a missing 034 gives -1 and fails.
        QVERIFY2(log.lastIndexOf("<<FILTER>>: 012.034") > log.lastIndexOf("<<FILTER>>: 012.035"), qPrintable(log.right(500)));
        // Any message box during the run would have been noted here, so an unexpected one fails
        // the test.
        QVERIFY2(pad.boxes.seen().isEmpty(), qPrintable(pad.boxes.titles()));
    }
};

QTEST_MAIN(UnitsEndToEndTest)
#include "units_endtoend_test.moc"
