// The brightness tab: the sixteen groups' fixed values (read all, write
// one), the maximum brightness and the control setting (read and write),
// the brightness of one unit by its address, and the debug output.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <array>

#include "gui/commissioning/CommissioningTab.h"
#include "gui/commissioning/TcuValues.h"

namespace gui {

// Buttons, the read-all key and other callers enter through the same public actions. These do not
// test whether their button is enabled, so a direct caller has to respect ready() and busy()
// itself.
class BrightnessTab : public CommissioningTab {
    Q_OBJECT
public:
    explicit BrightnessTab(QWidget* parent = nullptr);
    QString title() const override { return tr("&Brightness"); }
    // F5: the fixed values, the maximum and the control setting.
    void readFromTcu() override {
        // The three reads use different keys, so none of them makes another's buttons busy. The
        // unit and the debug output have no read command here.
        readFixed();
        readMaximum();
        readControlSetting();
    }

    void readFixed();
    // The group and percent of the editors (-1: not fixed).
    void writeFixed();
    // Replaces what stands in the editor, an unsaved change included.
    void readMaximum();
    void writeMaximum();
    void readControlSetting();
    void writeControlSetting();
    // Takes the address and value from the editors; an unusable address is reported in unitLabel()
    // and nothing is sent.
    void setUnitBrightness();
    void setDebug(bool on);

    // The widgets handed out still belong to the tab. Changing a value through them raises the
    // same signals as the operator's input.
    QTableWidget* fixedTable() const { return fixedTable_; }
    QSpinBox* groupEdit() const { return group_; }
    QSpinBox* fixedEdit() const { return fixedValue_; }
    QSpinBox* maximumEdit() const { return maximum_; }
    QLineEdit* controlSettingEdit() const { return controlSetting_; }
    QLineEdit* unitAddressEdit() const { return unitAddress_; }
    QSpinBox* unitValueEdit() const { return unitValue_; }
    QLabel* fixedReadLabel() const { return fixedRead_; }
    QLabel* maximumReadLabel() const { return maximumRead_; }
    QLabel* controlSettingReadLabel() const { return controlSettingRead_; }
    QLabel* unitLabel() const { return unitStatus_; }
    QLabel* debugLabel() const { return debugStatus_; }
    QPushButton* readFixedButton() const { return readFixedButton_; }
    QPushButton* writeFixedButton() const { return writeFixedButton_; }
    QPushButton* readMaximumButton() const { return readMaximumButton_; }
    QPushButton* writeMaximumButton() const { return writeMaximumButton_; }
    QPushButton* readControlSettingButton() const { return readCsButton_; }
    QPushButton* writeControlSettingButton() const { return writeCsButton_; }
    QPushButton* unitButton() const { return unitButton_; }
    QPushButton* debugOnButton() const { return debugOnButton_; }
    QPushButton* debugOffButton() const { return debugOffButton_; }

protected:
    // Runs from the constructor, from tcuChanged and on each change of the maximum. It may only
    // enable or disable buttons: changing maximum_ in it would call it again.
    void refreshControls() override;
    // Only clears; the new TCU's values appear once a read is asked for.
    void tcuChanged() override;

private:
    // Shows a value without sending it; the group counts from 1, and a percent of -1 means not
    // fixed.
    void showFixed(int group, int percent);
    void problem(QLabel* where, const QString& text);

    // All of these are created in the constructor and deleted by their Qt parents, so the class
    // needs no destructor and the pointers hold for the tab's life.
    QTableWidget* fixedTable_;
    QSpinBox* group_;
    QSpinBox* fixedValue_;
    QSpinBox* maximum_;
    QLineEdit* controlSetting_;
    QLineEdit* unitAddress_;
    QSpinBox* unitValue_;
    QLabel* fixedRead_;
    QLabel* maximumRead_;
    QLabel* controlSettingRead_;
    QLabel* unitStatus_;
    QLabel* debugStatus_;
    QPushButton* readFixedButton_;
    QPushButton* writeFixedButton_;
    QPushButton* readMaximumButton_;
    QPushButton* writeMaximumButton_;
    QPushButton* readCsButton_;
    QPushButton* writeCsButton_;
    QPushButton* unitButton_;
    QPushButton* debugOnButton_;
    QPushButton* debugOffButton_;
};

}  // namespace gui
