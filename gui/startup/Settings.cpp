/*
 * Reads the settings from a JSON file into the object's fields and writes them back to the same
 * file. load must come first, since it sets the file name and decides whether save may write. A
 * file that exists but cannot be read or parsed blocks saving, so its contents are not replaced by
 * defaults.
 */
#include "gui/startup/Settings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

namespace gui {

namespace {
// The smallest log the settings file may ask for.
constexpr int kMinLogLines = 100;
}  // namespace

void Settings::load(const QString& name) {
    fileName = name;
    mayWrite_ = true;

    QFile file(fileName);
    // A missing file leaves the fields as they are and writing allowed, so the first save creates
    // it.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "Settings file" << fileName << "cannot be read:" << file.errorString()
                   << "- using defaults, the file is left as it is";
        mayWrite_ = false;
        return;
    }
    QByteArray text = file.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a partial
    // read from a full one.
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "Settings file" << fileName << "cannot be read:" << file.errorString()
                   << "- using defaults, the file is left as it is";
        mayWrite_ = false;
        return;
    }
    // The text ends at the first zero byte; anything after it would make the JSON parse fail.
    const int nul = text.indexOf('\0');
    if (nul >= 0) text.truncate(nul);

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (doc.isNull()) {
        qWarning() << "Settings file" << fileName << "is not JSON:" << parseError.errorString()
                   << "- using defaults, the file is left as it is";
        mayWrite_ = false;
        return;
    }

    const QJsonObject obj = doc.object();
    driver = obj.value(QStringLiteral("driver")).toString();
    // Parsed into a copy, so monitorFont changes only when the string is a valid font description.
    QFont font = monitorFont;
    if (font.fromString(obj.value(QStringLiteral("monitorfont")).toString())) monitorFont = font;
    winGeometry = obj.value(QStringLiteral("winGeometry")).toString();
    winState = obj.value(QStringLiteral("winState")).toString();
    // A count too small to be useful, or none, keeps the default.
    const int lines = obj.value(QStringLiteral("monitorlines")).toInt(0);
    // 100 is kept, 99 gives the default. A missing or non-numeric value reads as 0 and so does
    // too.
    logLines = lines >= kMinLogLines ? lines : kDefaultLogLines;
    // Seconds from one up to a day; anything else keeps the default.
    const int quiet = obj.value(QStringLiteral("unitsquietseconds")).toInt(0);
    unitsQuietSeconds = quiet >= 1 && quiet <= 86400 ? quiet : kDefaultUnitsQuietSeconds;
}

bool Settings::save() {
    if (!mayWrite_) {
        qWarning() << "Settings file" << fileName << "not written: it could not be read at start";
        return false;
    }
    if (fileName.isEmpty()) return false;

    QJsonObject obj;
    obj.insert(QStringLiteral("driver"), driver);
    obj.insert(QStringLiteral("monitorfont"), monitorFont.toString());
    obj.insert(QStringLiteral("winGeometry"), winGeometry);
    obj.insert(QStringLiteral("winState"), winState);
    obj.insert(QStringLiteral("monitorlines"), logLines);
    obj.insert(QStringLiteral("unitsquietseconds"), unitsQuietSeconds);
    const QByteArray bytes = QJsonDocument(obj).toJson(QJsonDocument::Indented);

    const QFileInfo info(fileName);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath())) {
        qWarning() << "Settings file" << fileName << "not written: cannot make its folder";
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // the previous settings intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning() << "Settings file" << fileName << "not written:" << file.errorString();
        return false;
    }
    // A short write skips the commit, and the unfinished file is discarded when the object goes.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning() << "Settings file" << fileName << "not written:" << file.errorString();
        return false;
    }
    return true;
}

}  // namespace gui
