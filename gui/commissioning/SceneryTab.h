// The scenery tab: the scenery as an editable table (add, duplicate,
// remove, sort, each field checked, the cell at fault marked), downloaded
// from and uploaded to the TCU with a progress bar, and imported from and
// exported to the CSV and JSON files that `varno` reads and writes.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "gui/commissioning/CommissioningTab.h"
#include "gui/commissioning/SceneryTable.h"

namespace gui {

class SceneryTab : public CommissioningTab {
    Q_OBJECT
public:
    explicit SceneryTab(QWidget* parent = nullptr);
    QString title() const override { return tr("Scenery"); }
    bool hasUnsavedWork() const override { return model_.modified(); }

    void download();
    // Sends the table when no field is at fault; otherwise marks the fault.
    void upload();
    // The file's kind by its extension (.csv, .json). False when it failed
    // (the problem is told in a box and the status line).
    bool importFile(const QString& path);
    bool exportFile(const QString& path);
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

protected:
    void refreshControls() override;
    void tcuChanged() override;

private:
    // May the table be replaced? Asks when it holds unsaved edits.
    bool mayReplace();
    void fill();
    // Colours the row when a cell is at fault, that cell the most, with
    // the problem as the cell's tool tip.
    void markRow(int row);
    void showState();
    void fileProblem(const QString& text);
    QString fileFilter() const;

    SceneryTable model_;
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
