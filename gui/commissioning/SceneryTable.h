// The scenery as the editor holds it: rows of field texts as typed, each
// checked against the width and range of its field in the TCU's scenery
// line (a fault) and against the clock (a warning: an hour past 23 or a
// minute past 59 fits the line but is no time of day), with the editing
// operations and whether anything is unsaved. A plain class: the tab shows
// it, tests drive it without a window.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "client/Scenery.h"

namespace gui {

class SceneryTable {
public:
    static constexpr int kFields = 7;  // hour, minute, days, dom, month, grNo, br
    static constexpr int kHourField = 0;
    static constexpr int kMinuteField = 1;
    using Row = std::array<QString, kFields>;

    struct Fault {
        int row = -1;
        int field = -1;
        QString problem;
    };

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const QString& text(int row, int field) const { return rows_.at(static_cast<std::size_t>(row))[static_cast<std::size_t>(field)]; }
    void setText(int row, int field, const QString& text);
    // The problem of one cell in words of the window's language; empty when
    // the text is a valid value.
    QString problem(int row, int field) const;
    // What is odd about a valid cell ("not a time of day"); empty when nothing.
    QString warning(int row, int field) const;
    // The first cell at fault, row by row.
    std::optional<Fault> firstFault() const;
    // Every cell at fault, and every cell with a warning, row by row.
    std::vector<Fault> faults() const;
    std::vector<Fault> warnings() const;

    // A new row below row, a copy of it (a table is typed row after row,
    // most fields as in the row above). Without such a row: at the end, a
    // copy of the last row, or zeros in an empty table. Returns its index.
    int addRow(int below = -1);
    int duplicateRow(int row);
    void removeRow(int row);
    // By switching time and date (month, day, hour, minute), then group;
    // rows at fault go last, in their order.
    void sort();

    // The rows of entries (as read from the TCU or a file): nothing unsaved.
    void setEntries(const std::vector<client::SceneryEntry>& entries);
    // The entries; nothing while a row is at fault.
    std::optional<std::vector<client::SceneryEntry>> entries() const;

    // Edits since the table was last read, imported, exported or uploaded.
    bool modified() const { return modified_; }
    void markSaved() { modified_ = false; }
    // What the table holds is nowhere else for sure (an upload cut short).
    void markUnsaved() { modified_ = true; }

    static const client::SceneryField& field(int index);
    // The field's key in the files ("grNo"), as its column's tool tip names it.
    static QString fieldName(int index);
    // The field's column title in the window's language ("Group").
    static QString fieldTitle(int index);

private:
    std::optional<client::SceneryEntry> entry(const Row& row) const;

    std::vector<Row> rows_;
    bool modified_ = false;
};

}  // namespace gui
