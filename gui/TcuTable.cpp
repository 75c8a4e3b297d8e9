/*
 * Fills the table from a TcuList and reports the operator's choice of a row as a channel. Each
 * cell carries its row's channel as user data, so rows and channels can be matched without the
 * list at hand. While showList works, filling_ mutes the selection handler; otherwise each refresh
 * would look like a choice by the operator.
 */
#include "gui/TcuTable.h"

#include <QHeaderView>

namespace gui {

namespace {

// The order must match the header labels in retranslate() and the texts in showList(). ColumnCount
// comes last and so equals the number of columns, 5.
enum Column { ChannelColumn, PortColumn, AddressColumn, ModeColumn, StateColumn, ColumnCount };

QString modeText(const TcuEntry& e) {
    // rm is false until the TCU connects, so without this test an unconnected one would be shown
    // in mode D.
    if (!e.hasAddress) return QString();
    // The TCU names its radio mode by these letters in its menu.
    return e.rm ? QStringLiteral("R") : QStringLiteral("D");
}

}  // namespace

TcuTable::TcuTable(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("tcuTable"));
    setColumnCount(ColumnCount);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    // Rows as tight as the other tables', so that three TCUs fit the top
    // row of a 1024 x 600 window without scrolling.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setAlternatingRowColors(true);
    // Comes after setColumnCount, as Qt labels only columns that exist.
    retranslate();
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        if (filling_) return;
        const QList<QTableWidgetItem*> items = selectedItems();
        // Clearing the selection raises the signal too, but it chooses no TCU.
        if (items.isEmpty()) return;
        const int channel = channelAt(items.first()->row());
        if (channel >= 0) emit channelChosen(channel);
    });
}

void TcuTable::retranslate() {
    setHorizontalHeaderLabels({tr("Channel"), tr("Port"), tr("Address"), tr("Mode"), tr("State")});
}

void TcuTable::showList(const TcuList& list, int selected) {
    filling_ = true;
    // Rows that remain keep their cells, surplus ones are deleted with theirs, and new ones start
    // without any, hence the null test below.
    setRowCount(static_cast<int>(list.entries().size()));
    int row = 0;
    for (const TcuEntry& e : list.entries()) {
        const QString texts[ColumnCount] = {QString::number(e.channel), e.port, addressText(e), modeText(e),
                                            tcuStateText(e)};
        for (int c = 0; c < ColumnCount; ++c) {
            QTableWidgetItem* cell = item(row, c);
            if (!cell) {
                cell = new QTableWidgetItem();
                setItem(row, c, cell);
            }
            cell->setText(texts[c]);
            cell->setData(Qt::UserRole, e.channel);
            if (c == PortColumn)
                cell->setToolTip(e.serial.isEmpty() ? e.description : tr("%1, serial %2").arg(e.description, e.serial));
            if (c == ModeColumn) cell->setToolTip(e.rm ? tr("radio mode R") : tr("radio mode D"));
        }
        ++row;
    }
    clearSelection();
    // A channel's row shifts when a lower channel joins, so it is looked up after the filling. A
    // channel not in the table leaves nothing selected.
    const int target = rowOf(selected);
    if (target >= 0) selectRow(target);
    filling_ = false;
}

int TcuTable::channelAt(int row) const {
    const QTableWidgetItem* cell = item(row, ChannelColumn);
    // item() gives null for a row outside the table.
    return cell ? cell->data(Qt::UserRole).toInt() : -1;
}

int TcuTable::rowOf(int channel) const {
    for (int r = 0; r < rowCount(); ++r)
        if (channelAt(r) == channel) return r;
    return -1;
}

}  // namespace gui
