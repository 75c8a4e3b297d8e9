// What the Units tab shows of its rows: every kind or one, and the units
// whose address holds a text (as the monitor writes it, 012.134.000.001, or
// short, 12.134.0.1); sorted on the cells' sort keys.
#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <optional>

#include "client/UnitTable.h"

namespace gui {

class UnitsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit UnitsFilter(QObject* parent = nullptr);

    // Nothing: every kind.
    void setKind(std::optional<client::UnitKind> kind);
    void setAddressText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<client::UnitKind> kind_;
    QString address_;
};

}  // namespace gui
