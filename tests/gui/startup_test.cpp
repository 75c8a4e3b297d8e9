// Start-up: the help text and the refusal without a display, the splash, the
// translations, and whole sessions run in this process from the settings
// record to the end of the event loop.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "BoxAnswerer.h"
#include "FakeDriverScript.h"
#include "LogCapture.h"
#include "common/EventId.h"
#include "common/VersionOption.h"
#include "gui/startup/DisplayCheck.h"
#include "gui/MainWindow.h"
#include "gui/TcuList.h"
#include "gui/startup/Translations.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Splash.h"
#include "gui/startup/Startup.h"

namespace {

// 300 ms keeps the session tests short, yet leaves the 20 ms watcher in
// sessionRunsUntilTheWindowCloses about fifteen looks at the splash.
gui::StartupConfig quickStart() {
    gui::StartupConfig config;
    config.splashMs = 300;
    return config;
}

// Null when no main window is on screen; one that exists but is hidden does not count. The session
// tests use this because runSession hands back only an exit code, not its window.
gui::MainWindow* visibleMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<gui::MainWindow*>(w))
            if (window->isVisible()) return window;
    return nullptr;
}

using guitest::writeScript;

// Wraps one event in the envelope of a driver message: info("{\"event\":\"init_done\"}") gives an
// object with the id and, under "info", that event. The inner text is pasted in unescaped, so it
// must already be valid JSON, and it must stay on one line because the fake driver reads its
// script line by line.
QByteArray info(const QByteArray& inner) {
    return "{\"id\":\"" + QByteArray(common::kEventIdText) + "\",\"info\":" + inner + "}";
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { gui::initResources(); }
    // Runs after every test and every data row, also after a failed one, so that no later fake
    // driver inherits a script path whose temporary directory is already gone.
    void cleanup() { qunsetenv("VARNO_FAKE_SCRIPT"); }

    void helpWithoutADisplay() {
        QProcess pad;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All three must go: a test run is often itself started with QT_QPA_PLATFORM=offscreen,
        // and a child that inherited it would have a platform to open windows on.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        pad.setProcessEnvironment(env);
        pad.start(VARNO_PAD, {"-h"});
        QVERIFY(pad.waitForFinished(30000));
        QCOMPARE(pad.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pad.exitCode(), 0);
        // The help goes to standard error; standard output must stay empty.
        QCOMPARE(pad.readAllStandardOutput(), QByteArray());
        const QByteArray err = pad.readAllStandardError();
        // Looks for the block inside the output, so other lines around it do no harm. The usage
        // line must name the program by the same VARNO_PAD text it was started with.
        QVERIFY2(err.contains("Usage: " VARNO_PAD "\n"
                              "\t-c <Configuration name> .. Use configuration name\n"
                              "\t-h ....................... Print help (this message)\n"
                              "\t--hub <Socket path> ...... Use the varnod serving this socket\n"
                              "\t--no-hub ................. Start an own driver even when varnod runs\n"
                              "\t--version ................ Print the version and exit\n"),
                 err.constData());
    }

    void noDisplayEndsWithCode1() {
        QProcess pad;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        pad.setProcessEnvironment(env);
        pad.start(VARNO_PAD, QStringList());
        QVERIFY(pad.waitForFinished(30000));
        // An abort inside Qt would show up here as a crash exit, before the code is compared.
        QCOMPARE(pad.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pad.exitCode(), 1);
        const QByteArray err = pad.readAllStandardError();
        QVERIFY2(err.contains("VarnoPad needs a display (DISPLAY or WAYLAND_DISPLAY); `varno` works in a console\n"),
                 err.constData());
        // "Reinstalling" comes from Qt's own fatal message about a platform plugin that cannot
        // start. Its absence shows that the program refused by itself before Qt got that far.
        QVERIFY2(!err.contains("Reinstalling"), err.constData());
    }

    // Each row sets at most one source of a display, so a true result can be traced to that source
    // alone. The last row shows that having extra arguments is not enough: it takes -platform.
    void displayCheck_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("can");
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << QStringList{"pad"} << false;
        QTest::newRow("X display") << QByteArray(":0") << QByteArray() << QByteArray() << QStringList{"pad"} << true;
        QTest::newRow("Wayland") << QByteArray() << QByteArray("wayland-0") << QByteArray() << QStringList{"pad"}
                                 << true;
        QTest::newRow("offscreen for tests") << QByteArray() << QByteArray() << QByteArray("offscreen")
                                             << QStringList{"pad"} << true;
        QTest::newRow("platform argument") << QByteArray() << QByteArray() << QByteArray()
                                           << QStringList{"pad", "-platform", "offscreen"} << true;
        QTest::newRow("other arguments") << QByteArray() << QByteArray() << QByteArray()
                                         << QStringList{"pad", "-c", "site"} << false;
    }

    void displayCheck() {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, platform);
        QFETCH(QStringList, args);
        QFETCH(bool, can);
        // The byte arrays own the argument text and have to outlive the call. The pointers are
        // taken in a second loop, once the vector no longer grows, and through non-const
        // references because argv needs writable char*.
        std::vector<QByteArray> bytes;
        for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes) argv.push_back(b.data());
        QCOMPARE(gui::canOpenWindows(display, wayland, platform, int(argv.size()), argv.data()), can);
    }

    // The source texts are partly German and partly English, so both languages need translations:
    // "&Instrumente" stays as it is in German and becomes "&Instruments" in English, while "E&xit"
    // is the other way round. The Austrian row checks that the language decides and not the
    // country, the French row that other languages read English.
    void translationsFollowTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German exit") << QLocale(QLocale::German, QLocale::Germany) << "gui::MainWindow" << "E&xit" << "&Beenden";
        QTest::newRow("German tab keeps its text") << QLocale(QLocale::German, QLocale::Austria) << "gui::MainWindow"
                                                   << "&Instrumente" << "&Instrumente";
        QTest::newRow("German state") << QLocale(QLocale::German) << "TcuList" << "connected" << "verbunden";
        QTest::newRow("German log control") << QLocale(QLocale::German) << "gui::LogView" << "P&ause" << "&Anhalten";
        QTest::newRow("German list column") << QLocale(QLocale::German) << "gui::TcuTable" << "Port" << "Anschluss";
        QTest::newRow("German incident") << QLocale(QLocale::German) << "Incident"
                                         << "The driver stopped (exit code %1)." << "Der Treiber wurde beendet (Exit-Code %1).";
        QTest::newRow("English tab") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "gui::MainWindow"
                                     << "&Instrumente" << "&Instruments";
        QTest::newRow("English sensor") << QLocale(QLocale::English) << "gui::BrSensor" << "  Zu dunkel: %v%"
                                        << "  Too dark: %v%";
        QTest::newRow("English keeps English") << QLocale(QLocale::English) << "gui::MainWindow" << "E&xit" << "E&xit";
        QTest::newRow("French reads English") << QLocale(QLocale::French) << "gui::BrSensor" << "Zu hell: +%v%  "
                                              << "Too bright: +%v%  ";
        // Qt's own words too: the buttons of every box, the file dialog.
        QTest::newRow("German standard button") << QLocale(QLocale::German) << "QPlatformTheme" << "Cancel"
                                                << "Abbrechen";
        QTest::newRow("German file dialog") << QLocale(QLocale::German) << "QFileDialog" << "File &name:"
                                            << "Datei&name:";
        QTest::newRow("English standard button") << QLocale(QLocale::English) << "QPlatformTheme" << "Cancel"
                                                 << "Cancel";
    }

    void translationsFollowTheLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, shown);
        // The caller owns the translator. It is removed and deleted before the first comparison,
        // because a failing QCOMPARE returns at once and would leave it installed for the
        // following rows.
        QTranslator* translator = gui::installTranslation(*QCoreApplication::instance(), locale);
        QVERIFY(translator);
        const QString text = QCoreApplication::translate(qPrintable(context), qPrintable(source));
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QCOMPARE(text, shown);
        // Without a translation the source text shows.
        QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), source);
    }

    void splashComesBackWhenClickedAway() {
        guitest::LogCapture log;
        const QPixmap pixmap(":/img/splash.png");
        QVERIFY(!pixmap.isNull());
        QWidget window;
        // A minute is far longer than the test runs, so only the click can take the splash away.
        gui::SplashKeeper keeper(pixmap, 60000);
        QVERIFY(keeper.splash()->isShown());
        QTest::mouseClick(keeper.splash(), Qt::LeftButton);
        QVERIFY(!keeper.splash()->isShown());
        // False means that the splash is not finished yet. The same call puts the hidden splash
        // back up, which the log line and isShown confirm.
        QVERIFY(!keeper.check(&window));
        QVERIFY(log.contains("ReOpen splash"));
        QVERIFY(keeper.splash()->isShown());
        // Without this the line logged by the first check would still be found below.
        log.clear();
        QVERIFY(!keeper.check(&window));  // still up: nothing to do
        QVERIFY(!log.contains("ReOpen splash"));
    }

    void splashShowsTheVersionAndWhatHappens() {
        const QString text = QString("VarnoPad %1\nStarting driver…").arg(common::versionText());
        gui::SplashKeeper keeper(QPixmap(":/img/splash.png"), 60000, text);
        QCOMPARE(keeper.splash()->message(), text);
        // QPixmap::save does not create missing directories.
        QDir().mkpath(VARNO_SCREENSHOT_DIR);
        QVERIFY(keeper.splash()->grab().save(QDir(VARNO_SCREENSHOT_DIR).filePath("splash.png")));
        // Shown again after a click, it says the same.
        QTest::mouseClick(keeper.splash(), Qt::LeftButton);
        QWidget window;
        QVERIFY(!keeper.check(&window));
        QCOMPARE(keeper.splash()->message(), text);
    }

    void splashEndsAfterItsTime() {
        QWidget window;
        // With no time to show, the very first check ends the splash: it returns true, and
        // splash() is null from then on.
        gui::SplashKeeper keeper(QPixmap(":/img/splash.png"), 0);
        QVERIFY(keeper.check(&window));
        QVERIFY(keeper.done());
        QVERIFY(!keeper.splash());
    }

    void sessionRunsUntilTheWindowCloses() {
        QTemporaryDir dir;
        // The smallest start the test needs: a greeting, one channel with no details, then the end
        // of the initialisation. The variable reaches the driver through the environment the child
        // process inherits.
        qputenv("VARNO_FAKE_SCRIPT",
                writeScript(dir, {info("{\"event\":\"greeter\"}"), info("{\"event\":\"channels\",\"data\":[{}]}"),
                                  info("{\"event\":\"init_done\"}")})
                    .toLocal8Bit());
        gui::Settings settings;
        // The fresh directory holds no such file yet; the session has to write it, which is
        // checked at the end.
        settings.load(dir.filePath("pad.cnf"));
        settings.driver = VARNO_FAKE_DRIVER;
        bool sawSplash = false;
        bool sawSplashOverWindow = false;
        bool sawGap = false;
        QString message;
        bool sawAttached = false;
        // runSession blocks until the session is over, so everything to be seen in between is
        // noted by this timer, which fires inside the session's event loop. The lambda writes to
        // the locals above by reference; they outlive the call.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            gui::Splash* splash = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<gui::Splash*>(w); s && s->isVisible()) splash = s;
            if (splash) {
                sawSplash = true;
                message = splash->message();
                if (visibleMainWindow()) sawSplashOverWindow = true;
            } else if (sawSplash && !sawAttached && !visibleMainWindow()) {
                sawGap = true;  // nothing on screen between the splash and the window
            }
            // The window is left alone while the splash is up, so the session cannot end before
            // the handover from splash to window has been watched.
            if (splash) return;
            gui::MainWindow* window = visibleMainWindow();
            if (!window || !window->driver()) return;
            if (!window->form() || window->cursor().shape() != Qt::ArrowCursor) return;  // until init_done
            // Set before closing, so that a tick after the window has gone is not mistaken for a
            // gap between splash and window.
            sawAttached = true;
            window->close();
        });
        watcher.start(20);
        const int rc = gui::runSession(settings, quickStart());
        QCOMPARE(rc, 0);
        QVERIFY(sawSplash);
        // The version --version prints.
        QCOMPARE(message, QString("VarnoPad %1\nStarting driver…").arg(common::versionText()));
        // The window was up under the splash: the splash gives way to it.
        QVERIFY(sawSplashOverWindow);
        QVERIFY(!sawGap);
        QVERIFY(sawAttached);
        QVERIFY(QFile::exists(dir.filePath("pad.cnf")));
        // A second, empty Settings object is loaded, so the geometry can only come from the file.
        gui::Settings saved;
        saved.load(dir.filePath("pad.cnf"));
        QVERIFY(!saved.winGeometry.isEmpty());
    }

    void failuresEndTheSessionWithCode1_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QString>("box");
        // The expected text is the driver's path, the failed step and, on a second line, the
        // system's reason for a file that does not exist.
        QTest::newRow("missing driver") << "/nonexistent/VarnoTCU" << QByteArray()
                                        << "/nonexistent/VarnoTCU: Unable to attach driver\nNo such file or directory";
        QTest::newRow("no driver configured") << "" << QByteArray() << "No driver configured";
    }

    void failuresEndTheSessionWithCode1() {
        QFETCH(QString, driver);
        QFETCH(QByteArray, channels);
        QFETCH(QString, box);
        QTemporaryDir dir;
        if (!channels.isEmpty())
            qputenv("VARNO_FAKE_SCRIPT",
                    writeScript(dir, {info("{\"event\":\"channels\",\"data\":" + channels + "}")}).toLocal8Bit());
        gui::Settings settings;
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = driver;
        // Must exist before runSession: the error box blocks in its own event loop, and only this
        // object's timer can press its button there.
        guitest::BoxAnswerer boxes;
        const int rc = gui::runSession(settings, quickStart());
        QCOMPARE(rc, 1);
        // Checked before at(0), since a failure here leaves the test and an empty list is never
        // indexed.
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().at(0).text, box);
        QVERIFY(!visibleMainWindow());
    }
};

// Creates the QApplication that the widgets, translators and timers of all tests rely on.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
