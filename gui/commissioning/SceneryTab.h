// The scenery tab: the scenery as an editable table (add, duplicate,
// remove, sort, each field checked, every cell at fault marked), downloaded
// from and uploaded to the TCU with a progress bar, and imported from and
// exported to the CSV and JSON files that `varno` reads and writes. The
// table knows where it came from (a TCU, a file); sending it to another TCU
// asks first, and a transfer cut short says how far it got and why.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <optional>
#include <set>

#include "gui/commissioning/CommissioningTab.h"
#include "gui/commissioning/SceneryTable.h"

namespace gui {

class SceneryTab : public CommissioningTab {
    Q_OBJECT
public:
    explicit SceneryTab(QWidget* parent = nullptr);
    QString title() const override { return tr("&Scenery"); }
    bool hasUnsavedWork() const override { return model_.modified(); }
    void tcusChanged(const TcuList& list) override;
    // F5: the scenery from the TCU (asks first when the table is unsaved).
    void readFromTcu() override { download(); }

    void download();
    // Sends the table when no field is at fault; otherwise marks the faults.
    void upload();
    // The file's kind by its extension (.csv, .json). False when it failed
    // (the problem is told in a box and the status line).
    bool importFile(const QString& path);
    bool exportFile(const QString& path);
    // The file an export named chosen in the dialog writes: a name without
    // extension gets the one of the filter chosen (.csv for the combined one).
    static QString exportPath(const QString& chosen, const QString& filter);
    void addRow();
    void duplicateRow();
    void removeRow();
    void sortRows();

    const SceneryTable& model() const { return model_; }
    QTableWidget* table() const { return table_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* countLabel() const { return count_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QPushButton* uploadButton() const { return uploadButton_; }
    QPushButton* addButton() const { return addButton_; }
    // The last transfer ended by a failure (its bar is marked).
    bool transferFailed() const { return failed_.has_value(); }

protected:
    void refreshControls() override;
    void tcuChanged() override;
    QString tcuText() const override;

private:
    // Where the table's rows came from.
    enum class Origin { None, File, Tcu };
    // A transfer that ended by a failure: how far it got and why.
    struct FailedTransfer {
        bool upload = true;
        int done = 0;    // entries sent, or read
        int total = 0;   // entries to send (upload)
        TcuRef tcu;
        QString words;   // why, in plain words
        bool driverGone = false;
        bool lost = false;  // the TCU was lost meanwhile
    };

    // May the table be replaced by what source names? Asks when it holds
    // unsaved edits.
    bool mayReplace(const QString& source);
    void fill();
    // Colours the row when a cell is at fault, that cell the most, cells
    // that are no time of day in a warning colour; each with its problem as
    // the cell's tool tip.
    void markRow(int row);
    void showState();
    void fileProblem(const QString& text);
    QString fileFilter() const;
    // A column as the messages about a cell name it: its title and its
    // field in the files, "Group (grNo)".
    static QString cellName(int field);
    void startTransfer();
    void showProgress(int percent);
    void showFailure();
    // The sentence for a failed transfer: the tab's own, or the box's that
    // names the TCU.
    QString failureText(const FailedTransfer& failed, bool forBox) const;
    // The status line's sentence for it: the box's, naming the TCU, once
    // another TCU is followed.
    QString failureLine(const FailedTransfer& failed) const;
    void setNote(const QString& note);

    SceneryTable model_;
    Origin origin_ = Origin::None;
    QString originFile_;
    TcuRef originTcu_;
    std::optional<FailedTransfer> failed_;
    // What the last transfer, import or export did, first in the status
    // line until the table is edited or another starts.
    QString note_;
    std::set<int> lostChannels_;
    QTableWidget* table_;
    QProgressBar* progress_;
    QLabel* count_;
    // The count shows a transfer of the TCU followed.
    bool transferShown_ = false;
    QLabel* status_;
    QPushButton* addButton_;
    QPushButton* duplicateButton_;
    QPushButton* removeButton_;
    QPushButton* sortButton_;
    QPushButton* downloadButton_;
    QPushButton* uploadButton_;
    QPushButton* importButton_;
    QPushButton* exportButton_;
    bool filling_ = false;
};

}  // namespace gui
