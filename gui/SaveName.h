// Where a save goes once the operator has named a file: the extension
// added when the name has none, and a question before that added extension
// replaces a file the save dialog never asked about. Shared by the log's
// save and the scenery's export.
#pragma once

#include <QString>

class QWidget;

namespace gui {

// path with "." + extension added when its file name has no extension.
QString withExtension(const QString& path, const QString& extension);

// May a save named chosen (as the dialog returned it) be written to path
// (chosen with the extension withExtension added)? True unless the
// extension was added, a file of that name exists and the operator does not
// want it replaced (asked in a box titled title).
bool mayWriteTo(QWidget* parent, const QString& title, const QString& chosen, const QString& path);

}  // namespace gui
