/*
 * Converts Qt strings to std::string for the client's lookup and converts the answer back, so the
 * search rule itself stays in client/DriverLookup.
 */
#include "gui/driver/DriverLookup.h"

#include "client/DriverLookup.h"

namespace gui {

QString resolveDriverProgram(const QString& name, const QString& applicationDir, const QString& searchPath) {
    return QString::fromStdString(
        client::resolveDriverProgram(name.toStdString(), applicationDir.toStdString(), searchPath.toStdString()));
}

QString findDriverProgram(const QString& name) {
    return QString::fromStdString(client::findDriverProgram(name.toStdString()));
}

}  // namespace gui
