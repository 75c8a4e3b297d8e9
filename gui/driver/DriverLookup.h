// Which executable a configured driver name means, by the client's rule: a
// name with a directory part is used as given; a bare name is looked for
// beside VarnoPad first, then on the search path, so the driver that ships
// with the GUI wins. Qt's strings over client/DriverLookup.
#pragma once

#include <QString>

namespace gui {

// applicationDir: the folder of the running VarnoPad; searchPath: the PATH
// value (colon-separated). Returns the name unchanged when nothing is found,
// so the process start fails with the system's reason.
QString resolveDriverProgram(const QString& name, const QString& applicationDir, const QString& searchPath);

// resolveDriverProgram for the running VarnoPad and its PATH.
QString findDriverProgram(const QString& name);

}  // namespace gui
