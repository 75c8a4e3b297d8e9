// Where the settings file lives.
#pragma once

#include <QString>

namespace gui {

// A configuration name given with -c: used unchanged when it has a "." with
// at least one character after it anywhere in the text, else ".cnf" is
// appended.
QString configFileName(const QString& configName);

// The file beside the program: the executable's path cut at the last "." of
// its file name (directories do not count), then ".cnf".
QString besideProgramFileName(const QString& executablePath);

// The default file: beside the program when its folder is writable, else
// VarnoPad/VarnoPad.cnf under configHome ($XDG_CONFIG_HOME), or under
// home/.config when configHome is empty or not absolute.
QString defaultSettingsFileName(const QString& executablePath, bool folderWritable,
                                const QString& configHome, const QString& home);

// Whether the executable lies in the system's own folders (/usr, /bin,
// /sbin), which belong to the package manager: an installed program keeps
// its settings in the user's configuration folder even when run by root.
bool systemProgramFolder(const QString& executablePath);

// The absolute path of the running executable (argv0 when the system does
// not tell), and whether its folder is writable.
QString runningExecutablePath(const char* argv0);
bool folderWritable(const QString& filePath);

}  // namespace gui
