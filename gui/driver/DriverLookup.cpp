#include "gui/driver/DriverLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace gui {

namespace {

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

}  // namespace

QString resolveDriverProgram(const QString& name, const QString& applicationDir, const QString& searchPath) {
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return name;
    if (!applicationDir.isEmpty()) {
        const QString beside = QDir(applicationDir).filePath(name);
        if (isExecutableFile(beside)) return beside;
    }
    if (searchPath.isEmpty()) return name;
    const QStringList dirs = searchPath.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    for (const QString& dir : dirs) {
        // An empty entry means the current directory, as the shell has it.
        const QString candidate = QDir(dir.isEmpty() ? QStringLiteral(".") : dir).filePath(name);
        if (isExecutableFile(candidate)) return candidate;
    }
    return name;
}

}  // namespace gui
