/*
 * Works out which settings file a run uses. A name given on the command line goes through
 * configFileName alone; otherwise the executable's path is found first, its folder is tested, and
 * defaultSettingsFileName chooses between that folder and the user's configuration folder. Apart
 * from the path lookup and the writability test, the functions only work on text.
 */
#include "gui/startup/SettingsFileName.h"

#include <QDir>
#include <QFileInfo>

#include "common/System.h"

namespace gui {

QString configFileName(const QString& configName) {
    const int dot = configName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot + 1 < configName.size()) return configName;
    return configName + QStringLiteral(".cnf");
}

QString besideProgramFileName(const QString& executablePath) {
    const int slash = executablePath.lastIndexOf(QLatin1Char('/'));
    const int dot = executablePath.lastIndexOf(QLatin1Char('.'));
    // In /opt/pad-1.2/pad the last dot is at 10 and the last slash at 12, so nothing is cut and
    // the stem is the whole path.
    const QString stem = dot > slash ? executablePath.left(dot) : executablePath;
    return stem + QStringLiteral(".cnf");
}

QString defaultSettingsFileName(const QString& executablePath, bool writable, const QString& configHome,
                                const QString& home) {
    if (writable) return besideProgramFileName(executablePath);
    const QString base = !configHome.isEmpty() && QDir::isAbsolutePath(configHome)
                             ? configHome
                             : home + QStringLiteral("/.config");
    return base + QStringLiteral("/VarnoPad/VarnoPad.cnf");
}

bool systemProgramFolder(const QString& executablePath) {
    for (const char* folder : {"/usr/", "/bin/", "/sbin/"})
        if (executablePath.startsWith(QLatin1String(folder))) return true;
    return false;
}

QString runningExecutablePath(const char* argv0) {
    const std::string own = common::executablePath();
    // canonicalFilePath resolves symbolic links and is empty for a file that does not exist; argv0
    // decides then.
    const QString self = own.empty() ? QString() : QFileInfo(QFile::decodeName(own.c_str())).canonicalFilePath();
    if (!self.isEmpty()) return self;
    return QFileInfo(QString::fromLocal8Bit(argv0 ? argv0 : "")).absoluteFilePath();
}

bool folderWritable(const QString& filePath) {
    const QByteArray dir = QFile::encodeName(QFileInfo(filePath).absolutePath());
    return common::folderWritable(dir.toStdString());
}

}  // namespace gui
