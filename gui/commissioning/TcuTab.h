// The TCU tab: the TCU's identity (network address, radio address, mode),
// its clock with the difference to this PC, setting it to this PC's time,
// and restart and reboot, each after a confirmation.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <optional>

#include "gui/commissioning/CommissioningTab.h"
#include "gui/commissioning/TcuIdentity.h"

namespace gui {

class TcuTab : public CommissioningTab {
    Q_OBJECT
public:
    explicit TcuTab(QWidget* parent = nullptr);
    QString title() const override { return tr("&TCU"); }
    // F5: the identity and the clock.
    void readFromTcu() override {
        readIdentity();
        readClock();
    }

    void readIdentity();
    void readClock();
    void setClockToPc();
    // Each asks first; the confirmed command is sent.
    void restart();
    void reboot();

    QLabel* ipLabel() const { return ip_; }
    QLabel* macLabel() const { return mac_; }
    QLabel* modeLabel() const { return mode_; }
    QLabel* identityReadLabel() const { return identityRead_; }
    QLabel* clockLabel() const { return clock_; }
    QLabel* differenceLabel() const { return difference_; }
    QLabel* clockReadLabel() const { return clockRead_; }
    QLabel* actionLabel() const { return action_; }
    QPushButton* readIdentityButton() const { return readIdentityButton_; }
    QPushButton* readClockButton() const { return readClockButton_; }
    QPushButton* setClockButton() const { return setClockButton_; }
    QPushButton* restartButton() const { return restartButton_; }
    QPushButton* rebootButton() const { return rebootButton_; }
    const std::optional<TcuClockReading>& clockReading() const { return clockReading_; }

protected:
    void refreshControls() override;
    void tcuConnected() override;
    void tcuChanged() override;

private:
    void showIdentityRead();

    QLabel* ip_;
    QLabel* mac_;
    QLabel* mode_;
    QLabel* identityRead_;
    QLabel* clock_;
    QLabel* difference_;
    QLabel* clockRead_;
    QLabel* action_;
    QPushButton* readIdentityButton_;
    QPushButton* readClockButton_;
    QPushButton* setClockButton_;
    QPushButton* restartButton_;
    QPushButton* rebootButton_;
    std::optional<TcuClockReading> clockReading_;
};

}  // namespace gui
