// The scenery as the editor holds it: rows of field texts as typed, each
// checked against the width and range of its field in the TCU's scenery
// line, with the editing operations and whether anything is unsaved. A plain
// class: the tab shows it, tests drive it without a window.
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
    using Row = std::array<QString, kFields>;

    struct Fault {
        int row = -1;
        int field = -1;
        QString problem;
    };

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const QString& text(int row, int field) const { return rows_.at(static_cast<std::size_t>(row))[static_cast<std::size_t>(field)]; }
    void setText(int row, int field, const QString& text);
    // The problem of one cell in words; empty when the text is a valid value.
    QString problem(int row, int field) const;
    // The first cell at fault, row by row.
    std::optional<Fault> firstFault() const;

    // A new row at the end (the first valid row's copy when asked, else zeros).
    int addRow();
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

    static const client::SceneryField& field(int index);
    // The field's column title: its key in the files ("grNo").
    static QString fieldName(int index);

private:
    std::optional<client::SceneryEntry> entry(const Row& row) const;

    std::vector<Row> rows_;
    bool modified_ = false;
};

}  // namespace gui
