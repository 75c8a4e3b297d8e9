// Start-up: the help text without a display, the splash, and whole sessions
// run in this process from the settings record to the end of the event loop.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "BoxAnswerer.h"
#include "LogCapture.h"
#include "common/EventId.h"
#include "gui/MainWindow.h"
#include "gui/Settings.h"
#include "gui/Splash.h"
#include "gui/Startup.h"

namespace {

gui::StartupConfig quickStart() {
    gui::StartupConfig config;
    config.splashMs = 300;
    config.splashSleepMs = 20;
    return config;
}

MainWindow* visibleMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(w))
            if (window->isVisible()) return window;
    return nullptr;
}

QString writeScript(const QTemporaryDir& dir, const QList<QByteArray>& messages) {
    const QString path = dir.filePath("script.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    for (const QByteArray& m : messages) file.write(m + "\n");
    return path;
}

QByteArray info(const QByteArray& inner) {
    return "{\"id\":\"" + QByteArray(common::kEventIdText) + "\",\"info\":" + inner + "}";
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { gui::initResources(); }
    void cleanup() { qunsetenv("VARNO_FAKE_SCRIPT"); }

    void helpWithoutADisplay() {
        QProcess pad;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        pad.setProcessEnvironment(env);
        pad.start(VARNO_PAD, {"-h"});
        QVERIFY(pad.waitForFinished(30000));
        QCOMPARE(pad.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pad.exitCode(), 0);
        QCOMPARE(pad.readAllStandardOutput(), QByteArray());
        const QByteArray err = pad.readAllStandardError();
        QVERIFY2(err.contains("Usage: " VARNO_PAD "\n"
                              "\t-c <Configuration name> .. Use configuration name\n"
                              "\t-h ....................... Print help (this message)\n"
                              "\t--version ................ Print the version and exit\n"),
                 err.constData());
    }

    void splashComesBackWhenClickedAway() {
        guitest::LogCapture log;
        const QPixmap pixmap(":/img/splash.png");
        QVERIFY(!pixmap.isNull());
        QWidget window;
        SplashKeeper keeper(pixmap, 60000);
        QVERIFY(keeper.splash()->isShown());
        QTest::mouseClick(keeper.splash(), Qt::LeftButton);
        QVERIFY(!keeper.splash()->isShown());
        QVERIFY(!keeper.check(&window));
        QVERIFY(log.contains("ReOpen splash"));
        QVERIFY(keeper.splash()->isShown());
        log.clear();
        QVERIFY(!keeper.check(&window));  // still up: nothing to do
        QVERIFY(!log.contains("ReOpen splash"));
    }

    void splashEndsAfterItsTime() {
        QWidget window;
        SplashKeeper keeper(QPixmap(":/img/splash.png"), 0);
        QVERIFY(keeper.check(&window));
        QVERIFY(keeper.done());
        QVERIFY(!keeper.splash());
    }

    void sessionRunsUntilTheWindowCloses() {
        QTemporaryDir dir;
        qputenv("VARNO_FAKE_SCRIPT",
                writeScript(dir, {info("{\"event\":\"greeter\"}"), info("{\"event\":\"channels\",\"data\":[{}]}"),
                                  info("{\"event\":\"init_done\"}")})
                    .toLocal8Bit());
        Settings settings;
        settings.load(dir.filePath("pad.cnf"));
        settings.driver = VARNO_FAKE_DRIVER;
        bool sawSplashFirst = false;
        bool sawAttached = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<Splash*>(w) && w->isVisible() && !visibleMainWindow()) sawSplashFirst = true;
            MainWindow* window = visibleMainWindow();
            if (!window || !window->driver()) return;
            if (!window->form() || window->cursor().shape() != Qt::ArrowCursor) return;  // until init_done
            sawAttached = true;
            window->close();
        });
        watcher.start(20);
        const int rc = gui::runSession(settings, quickStart());
        QCOMPARE(rc, 0);
        QVERIFY(sawSplashFirst);
        QVERIFY(sawAttached);
        QVERIFY(QFile::exists(dir.filePath("pad.cnf")));
        Settings saved;
        saved.load(dir.filePath("pad.cnf"));
        QVERIFY(!saved.winGeometry.isEmpty());
    }

    void failuresEndTheSessionWithCode1_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QString>("box");
        QTest::newRow("missing driver") << "/nonexistent/VarnoTCU" << QByteArray()
                                        << "/nonexistent/VarnoTCU: Unable to attach driver\nNo such file or directory";
        QTest::newRow("no driver configured") << "" << QByteArray() << "No driver configured";
        QTest::newRow("no receiver") << VARNO_FAKE_DRIVER << QByteArray("[]") << "No receiver connected";
        QTest::newRow("two receivers") << VARNO_FAKE_DRIVER << QByteArray("[{},{}]")
                                       << "More than one receiver connected";
    }

    void failuresEndTheSessionWithCode1() {
        QFETCH(QString, driver);
        QFETCH(QByteArray, channels);
        QFETCH(QString, box);
        QTemporaryDir dir;
        if (!channels.isEmpty())
            qputenv("VARNO_FAKE_SCRIPT",
                    writeScript(dir, {info("{\"event\":\"channels\",\"data\":" + channels + "}")}).toLocal8Bit());
        Settings settings;
        settings.fileName = dir.filePath("pad.cnf");
        settings.driver = driver;
        guitest::BoxAnswerer boxes;
        const int rc = gui::runSession(settings, quickStart());
        QCOMPARE(rc, 1);
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().at(0).text, box);
        QVERIFY(!visibleMainWindow());
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
