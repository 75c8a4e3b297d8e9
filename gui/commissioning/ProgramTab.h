// The program tab: the load of each group in watts as the TCU's program
// table lists it (download), writing one group, and clearing the table
// after a confirmation.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "gui/commissioning/CommissioningTab.h"
#include "gui/commissioning/TcuValues.h"

namespace gui {

class ProgramTab : public CommissioningTab {
    Q_OBJECT
public:
    explicit ProgramTab(QWidget* parent = nullptr);
    QString title() const override { return tr("&Program"); }
    // F5: the program table.
    void readFromTcu() override { download(); }

    void download();
    void writeGroup();
    // Asks first.
    void clear();

    QTableWidget* table() const { return table_; }
    QSpinBox* groupEdit() const { return group_; }
    QSpinBox* wattsEdit() const { return watts_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QPushButton* writeButton() const { return writeButton_; }
    QPushButton* clearButton() const { return clearButton_; }

protected:
    void refreshControls() override;
    void tcuChanged() override;

private:
    void showWatts(int group, long watts);

    QTableWidget* table_;
    QSpinBox* group_;
    QSpinBox* watts_;
    QLabel* status_;
    QPushButton* downloadButton_;
    QPushButton* writeButton_;
    QPushButton* clearButton_;
};

}  // namespace gui
