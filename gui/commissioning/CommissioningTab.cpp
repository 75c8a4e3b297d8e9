#include "gui/commissioning/CommissioningTab.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>

namespace gui {

CommissioningTab::CommissioningTab(QWidget* parent) : PadTab(parent), commands_(this) {
    connect(&commands_, &TcuCommands::stateChanged, this, [this] { refreshControls(); });
    connect(&commands_, &TcuCommands::incident, this, &PadTab::incident);
}

void CommissioningTab::driverChanged(Driver* driver) {
    commands_.setDriver(driver);
    if (!driver) connectedChannel_ = -1;
}

void CommissioningTab::tcusChanged(const TcuList& list) { tcuSelected(list.find(commands_.channel())); }

void CommissioningTab::tcuSelected(const TcuEntry* entry) {
    commands_.setTcu(entry);
    const int channel = entry ? entry->channel : -1;
    if (channel != channel_) {
        channel_ = channel;
        tcuChanged();
    }
    const int connected = entry && entry->state == TcuState::Connected ? entry->channel : -1;
    const bool justConnected = connected >= 0 && connected != connectedChannel_;
    connectedChannel_ = connected;
    if (connected < 0) readOnShow_ = false;
    if (!justConnected || !commands_.ready()) return;
    // Reading costs the TCU's time; a tab nobody looks at waits until shown.
    if (isVisible()) tcuConnected();
    else readOnShow_ = true;
}

void CommissioningTab::showEvent(QShowEvent* event) {
    PadTab::showEvent(event);
    if (readOnShow_ && commands_.ready()) {
        readOnShow_ = false;
        tcuConnected();
    }
}

QString CommissioningTab::readAtText(const QDateTime& when) {
    return tr("read %1").arg(when.toString(QStringLiteral("HH:mm:ss")));
}

QString CommissioningTab::writtenAtText(const QDateTime& when) {
    return tr("written %1").arg(when.toString(QStringLiteral("HH:mm:ss")));
}

void CommissioningTab::setUpGroupTable(QTableWidget* table, const QString& header, const QStringList& rowLabels) {
    table->setHorizontalHeaderLabels({header});
    table->setVerticalHeaderLabels(rowLabels);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    for (int row = 0; row < table->rowCount(); ++row) table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("–")));
}

}  // namespace gui
