// What every commissioning tab shares: its commands go to the TCU the
// window follows, their failures reach the window's box, its controls are
// refreshed whenever a command starts or ends or the TCU changes (the
// keyboard focus kept where the operator was), and one line at its foot
// names the TCU its values belong to and what a command waits for.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "gui/PadTab.h"
#include "gui/commissioning/TcuCommands.h"

class QHBoxLayout;
class QLabel;
class QTableWidget;

namespace gui {

class CommissioningTab : public PadTab {
    Q_OBJECT
public:
    explicit CommissioningTab(QWidget* parent = nullptr);

    void driverChanged(Driver* driver) override;
    void tcusChanged(const TcuList& list) override;
    void tcuSelected(const TcuEntry* entry) override;

    TcuCommands& commands() { return commands_; }
    const TcuCommands& commands() const { return commands_; }
    // The TCU the tab's values were read from (and its commands go to).
    const TcuRef& tcu() const { return tcu_; }
    // The foot line: which TCU, and what runs or how the last command failed.
    QLabel* tcuLabel() const { return tcuLabel_; }
    QLabel* activityLabel() const { return activityLabel_; }

    // "read 12:03:04" for a label beside what was read (translated).
    static QString readAtText(const QDateTime& when);
    static QString writtenAtText(const QDateTime& when);

protected:
    // The widget the tab lays its own controls out on; the foot line sits
    // below it.
    QWidget* body() const { return body_; }
    // A read-only table of one value per group, a row selected at a time,
    // each cell "–" until the TCU has given its value.
    static void setUpGroupTable(QTableWidget* table, const QString& header, const QStringList& rowLabels);
    // Enables each control after the commands' state; called on every change.
    virtual void refreshControls() = 0;
    // The TCU the tab follows has just become connected (a new selection or
    // a connection): tabs that read on connect do it here.
    // Tabs not in view read when they are next shown.
    virtual void tcuConnected() {}
    // Another TCU is followed: what was read of the last one goes.
    virtual void tcuChanged() {}
    // The left part of the foot line; by default the TCU followed.
    virtual QString tcuText() const;
    // Asks the operator, Yes or Cancel; the question names the TCU itself.
    bool confirm(const QString& question);
    // Refreshes the controls and the foot line now.
    void refresh();

    void showEvent(QShowEvent* event) override;

private:
    void showFoot();

    TcuCommands commands_;
    QWidget* body_;
    QLabel* tcuLabel_;
    QLabel* activityLabel_;
    QHBoxLayout* foot_ = nullptr;
    TcuRef tcu_;                 // whose values the tab shows
    bool readOnShow_ = false;    // connected while not in view
    int connectedChannel_ = -1;  // the channel last seen connected, -1: none
    // Where the focus was when disabling a busy control moved it away, and
    // where Qt put it: it returns once the control is free, unless the
    // operator has gone elsewhere meanwhile.
    QPointer<QWidget> focusHome_;
    QPointer<QWidget> focusMovedTo_;
};

}  // namespace gui
