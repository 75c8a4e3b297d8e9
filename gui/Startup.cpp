/*
 * Takes the program from its command line to its exit code: runVarnoPad picks and loads the
 * settings, then creates the application, and runSession shows the splash, runs the window and
 * tears it down. The window must be destroyed while the QApplication still exists.
 */
#include "gui/Startup.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <memory>

#include "gui/CommandLine.h"
#include "gui/MainWindow.h"
#include "gui/Settings.h"
#include "gui/SettingsFileName.h"
#include "gui/Splash.h"

// Outside any namespace: the resource initialiser's name is global.
static void registerResources() { Q_INIT_RESOURCE(varno); }

namespace gui {

void initResources() {
    // A function-local static is initialised once, so repeated calls register nothing again.
    static const bool once = (registerResources(), true);
    (void)once;
}

// A name from the command line wins; otherwise the file goes beside the executable only if that
// folder is writable and not a system program folder.
QString settingsFileFor(const QString& configName, const char* argv0) {
    if (!configName.isEmpty()) return configFileName(configName);
    const QString exe = runningExecutablePath(argv0);
    const bool beside = folderWritable(exe) && !systemProgramFolder(exe);
    return defaultSettingsFileName(exe, beside, qEnvironmentVariable("XDG_CONFIG_HOME"),
                                   QDir::homePath());
}

int runSession(Settings& settings, const StartupConfig& config) {
    initResources();
    auto window = std::make_unique<MainWindow>();
    window->setDriverBounds(config.driverBounds);

    auto pixmap = std::make_unique<QPixmap>(QStringLiteral(":/img/splash.png"));
    int rc = 0;
    {
        SplashKeeper keeper(*pixmap, config.splashMs);
        auto splashTimer = std::make_unique<QTimer>();
        splashTimer->setInterval(100);
        QObject::connect(splashTimer.get(), &QTimer::timeout, [&keeper, &window, &splashTimer] {
            if (keeper.check(window.get())) splashTimer->stop();
        });
        splashTimer->start();
        // The event loop is not running yet, so events are pumped here; without that the splash
        // timer would never fire.
        do {
            QCoreApplication::processEvents();
            QThread::msleep(static_cast<unsigned long>(config.splashSleepMs));
        } while (!keeper.done());

        window->setSettings(&settings);
        window->show();
        window->attachDriver();
        // A failure before the loop runs has closed the window already.
        if (window->exitCode() == 0) rc = QApplication::exec();
    }
    // The keeper was built on this pixmap and has gone with its block by now.
    pixmap.reset();
    const int windowCode = window->exitCode();
    window.reset();
    // The window's failure code outranks the event loop's result.
    return windowCode != 0 ? windowCode : rc;
}

int runVarnoPad(int argc, char* argv[], const StartupConfig& config) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.help || commandLine.version) return 0;

    const QString fileName = settingsFileFor(commandLine.configName, argc > 0 ? argv[0] : nullptr);
    Settings settings;
    qDebug() << "Start using config file" << fileName;
    try {
        settings.load(fileName);
    } catch (...) {
        // Unreadable settings do not stop the start; it goes on with no driver named.
        settings.driver.clear();
    }

    QApplication app(argc, argv);
    return runSession(settings, config);
}

}  // namespace gui
