#include "gui/startup/Startup.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "common/VersionOption.h"
#include "gui/startup/CommandLine.h"
#include "gui/startup/DisplayCheck.h"
#include "gui/MainWindow.h"
#include "gui/startup/Settings.h"
#include "gui/startup/SettingsFileName.h"
#include "gui/startup/Splash.h"
#include "gui/startup/Translations.h"

// Outside any namespace: the resource initialiser's name is global.
static void registerResources() {
    Q_INIT_RESOURCE(varno);
    Q_INIT_RESOURCE(i18n);
}

namespace gui {

void initResources() {
    static const bool once = (registerResources(), true);
    (void)once;
}

QString settingsFileFor(const QString& configName, const char* argv0) {
    if (!configName.isEmpty()) return configFileName(configName);
    const QString exe = runningExecutablePath(argv0);
    const bool beside = folderWritable(exe) && !systemProgramFolder(exe);
    return defaultSettingsFileName(exe, beside, qEnvironmentVariable("XDG_CONFIG_HOME"),
                                   QDir::homePath());
}

namespace {

// How often the splash checks whether its minimum time is up.
constexpr int kSplashCheckMs = 100;

// The version is the one --version prints.
QString splashMessage() {
    return QCoreApplication::translate("Startup", "VarnoPad %1").arg(QString::fromLatin1(common::versionText())) +
           QStringLiteral("\n") + QCoreApplication::translate("Startup", "Starting driver…");
}

}  // namespace

int runSession(Settings& settings, const StartupConfig& config) {
    initResources();
    auto window = std::make_unique<MainWindow>();
    window->setDriverBounds(config.driverBounds);
    window->setDriverUse(config.driverUse, config.hubPath);

    auto pixmap = std::make_unique<QPixmap>(QStringLiteral(":/img/splash.png"));
    int rc = 0;
    {
        SplashKeeper keeper(*pixmap, config.splashMs, splashMessage());
        // The splash is painted before anything else can block the thread.
        QCoreApplication::processEvents();
        // The window comes up under the splash and the driver starts while the
        // splash is on top, so the splash gives way to a painted window, not to
        // an empty screen.
        window->setSettings(&settings);
        window->show();
        if (keeper.splash()) keeper.splash()->raise();
        window->attachDriver();
        auto splashTimer = std::make_unique<QTimer>();
        splashTimer->setInterval(kSplashCheckMs);
        QObject::connect(splashTimer.get(), &QTimer::timeout, [&keeper, &window, &splashTimer] {
            if (keeper.check(window.get())) splashTimer->stop();
        });
        splashTimer->start();
        // A failure before the loop runs has closed the window already.
        if (window->exitCode() == 0) rc = QApplication::exec();
    }
    pixmap.reset();
    const int windowCode = window->exitCode();
    window.reset();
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
        settings.driver.clear();
    }

    if (!canOpenWindows(argc, argv)) {
        std::fprintf(stderr, "%s\n", kNoDisplayText);
        return 1;
    }
    QApplication app(argc, argv);
    installTranslation(app);
    using Use = client::DriverOptions::Use;
    StartupConfig session = config;
    session.driverUse = commandLine.noHub ? Use::Own : commandLine.hub.isEmpty() ? Use::HubIfRunning : Use::Hub;
    session.hubPath = commandLine.hub;
    return runSession(settings, session);
}

}  // namespace gui
