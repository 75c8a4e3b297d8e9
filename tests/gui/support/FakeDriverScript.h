// Writes the messages the stand-in driver (FakeDriver.cpp) plays at its start:
// one JSON text a line in a file that VARNO_FAKE_SCRIPT names.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace guitest {

// The script's path in dir, or an empty text when it could not be written.
inline QString writeScript(const QTemporaryDir& dir, const QList<QByteArray>& messages) {
    const QString path = dir.filePath("script.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    for (const QByteArray& m : messages) file.write(m + "\n");
    return path;
}

}  // namespace guitest
