// What every commissioning tab shares: its commands go to the TCU the
// window follows, their failures reach the window's box, and its controls
// are refreshed whenever a command starts or ends or the TCU changes.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "gui/PadTab.h"
#include "gui/commissioning/TcuCommands.h"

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

    // "read 12:03:04" for a label beside what was read (translated).
    static QString readAtText(const QDateTime& when);
    static QString writtenAtText(const QDateTime& when);

protected:
    // A read-only table of one value per group, a row selected at a time,
    // each cell "–" until the TCU has given its value.
    static void setUpGroupTable(QTableWidget* table, const QString& header, const QStringList& rowLabels);
    // Enables each control after the commands' state; called on every change.
    virtual void refreshControls() = 0;
    // The TCU the tab follows has just become connected (a new selection or
    // a connection): tabs that read on connect do it here.
    // Tabs not in view read when they are next shown.
    virtual void tcuConnected() {}
    // Another TCU is followed (or none): what was read of the last one goes.
    virtual void tcuChanged() {}

    void showEvent(QShowEvent* event) override;

private:
    TcuCommands commands_;
    bool readOnShow_ = false;    // connected while not in view
    int connectedChannel_ = -1;  // the channel last seen connected, -1: none
    int channel_ = -1;           // the channel followed, -1: none
};

}  // namespace gui
