/*
 * Narrows and sorts the rows of a UnitsModel for the view. The setters store a criterion and
 * filter again only when it has changed; filterAcceptsRow then wants a row to meet both. An unset
 * kind or an empty text lets every row through.
 */
#include "gui/units/UnitsFilter.h"

#include "gui/units/UnitsModel.h"

namespace gui {

UnitsFilter::UnitsFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(UnitsModel::SortRole);
    setDynamicSortFilter(true);
}

void UnitsFilter::setKind(std::optional<client::UnitKind> kind) {
    if (kind == kind_) return;
    kind_ = kind;
    invalidateFilter();
}

void UnitsFilter::setAddressText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == address_) return;
    address_ = trimmed;
    invalidateFilter();
}

bool UnitsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex cell = sourceModel()->index(sourceRow, UnitsModel::Address, sourceParent);
    if (kind_ && cell.data(UnitsModel::KindRole).toInt() != static_cast<int>(*kind_)) return false;
    if (address_.isEmpty()) return true;
    const auto* model = qobject_cast<const UnitsModel*>(sourceModel());
    if (!model) return true;
    const client::UnitAddress& a = model->unit(sourceRow).address;
    return UnitsModel::addressText(a).contains(address_) ||
           QString::fromStdString(client::addressText(a)).contains(address_);
}

}  // namespace gui
