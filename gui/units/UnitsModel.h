// The rows of the Units tab: one TCU's radio units as a table model, a row
// per unit with the readings the operator knows from the instruments, quiet
// units greyed. Rows stay where they are between updates, so the view keeps
// its selection and scroll position while frames pour in.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "client/UnitTable.h"

namespace gui {

class UnitsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Address, Kind, Value, Signal, Lowest, Mean, Frames, FirstSeen, LastSeen, ColumnCount };
    // A cell's sort key (numbers, times, the address's key).
    static constexpr int SortRole = Qt::UserRole;
    // On every cell of a row: the unit's client::UnitKind as an int.
    static constexpr int KindRole = Qt::UserRole + 1;
    // On every cell of a row: whether the unit is quiet.
    static constexpr int QuietRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    // The table as it stands at now: known rows updated in place, new units
    // added at the end, rows of units the table no longer has removed.
    // Null: no rows.
    void show(const client::UnitTable* table, client::WallClock::time_point now);
    void clear();

    const client::Unit& unit(int row) const { return rows_[static_cast<std::size_t>(row)].unit; }
    bool quiet(int row) const { return rows_[static_cast<std::size_t>(row)].quiet; }
    int quietCount() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "012.134.000.001", as the monitor's frame lines write it.
    static QString addressText(const client::UnitAddress& address);
    // "62%" for a unit; "Too dark: -35%", "OK: 0%", "Too bright: +52%" for a
    // sensor, in the instruments' words; empty until a value was read.
    static QString valueText(const client::Unit& unit);
    static QString kindText(client::UnitKind kind);
    // "14:03:07" today, else "2026-12-30 14:03".
    static QString timeText(client::WallClock::time_point at, client::WallClock::time_point now);
    // "3 s ago", "4 min ago", "2 h ago".
    static QString agoText(client::WallClock::time_point at, client::WallClock::time_point now);

private:
    struct Row {
        client::Unit unit;
        bool quiet = false;
    };
    QString text(const Row& row, int column) const;
    QVariant sortKey(const Row& row, int column) const;

    std::vector<Row> rows_;
    std::unordered_map<std::uint64_t, int> index_;  // address key -> row
    client::WallClock::time_point now_{};
};

}  // namespace gui
