// The GUI's settings record and its JSON file: the driver program name, the
// monitor font, the main window's geometry and state, how many lines the
// log keeps and when a radio unit counts as quiet.
#pragma once

#include <QFont>
#include <QString>

#include "gui/monitor/LogHistory.h"

namespace gui {

class Settings {
public:
    QString driver = QStringLiteral("VarnoTCU");
    QFont monitorFont;
    QString winGeometry;  // Base64 of QWidget::saveGeometry
    QString winState;     // Base64 of QMainWindow::saveState (version 0)
    QString fileName;
    int logLines = gui::kDefaultLogLines;  // lines the monitor log keeps
    // Unheard this long, a radio unit shows as quiet in the Units tab.
    int unitsQuietSeconds = kDefaultUnitsQuietSeconds;
    static constexpr int kDefaultUnitsQuietSeconds = 120;

    // Reads fileName's file. A missing file keeps the defaults and is
    // created by the next save. A file that exists but cannot be read, or is
    // not JSON, keeps the defaults in memory, is logged with its reason, and
    // is never overwritten by this run.
    void load(const QString& name);
    // Writes the record atomically (QSaveFile), so a failed write leaves the
    // old file whole. False when nothing was written (logged).
    bool save();

    // False after load found a file it must not replace.
    bool mayWrite() const { return mayWrite_; }

private:
    bool mayWrite_ = true;
};

}  // namespace gui
