/*
 * Holds a copy of one unit table's rows and serves them to a view as texts, sort keys, colours and
 * tooltips. Data comes in through show, which compares the table with rows_, updates known rows,
 * appends new ones and starts over when a unit has vanished. index_ maps an address key to its row
 * number and stays valid because rows are only appended or cleared together, never removed singly.
 * data picks the role and hands the cell to text or sortKey; relative times are worked out against
 * now_, the moment given to the last show.
 */
#include "gui/units/UnitsModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QPalette>
#include <chrono>

#include "client/UnitJson.h"

namespace gui {

namespace {

qint64 millis(client::WallClock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

}  // namespace

void UnitsModel::show(const client::UnitTable* table, client::WallClock::time_point now) {
    now_ = now;
    if (!table || table->empty()) {
        clear();
        return;
    }
    // Units dropped from the table (its bound): the rows are laid anew.
    bool gone = false;
    for (const Row& row : rows_)
        if (!table->find(row.unit.address)) gone = true;
    // One missing unit clears everything. index_ is then empty, so the pass below takes each
    // remaining unit as new and appends it in the table's order.
    if (gone) clear();

    // New units are gathered first because beginInsertRows needs the final range before rows_
    // grows: with 5 rows and 2 new units it announces rows 5 to 6.
    std::vector<Row> added;
    table->forEach([&](const client::Unit& unit) {
        const auto it = index_.find(client::addressKey(unit.address));
        if (it == index_.end()) {
            added.push_back({unit, table->quiet(unit, now)});
        } else {
            Row& row = rows_[static_cast<std::size_t>(it->second)];
            row.unit = unit;
            row.quiet = table->quiet(unit, now);
        }
    });
    // Unchanged rows are announced too, since their "ago" texts move with now_. This goes out
    // before the insertion, while rowCount still counts the old rows alone.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    if (!added.empty()) {
        const int first = rowCount();
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
        for (Row& row : added) {
            // Before the push_back, rowCount is the number of the row this unit is about to take.
            // The key is read before the row is moved from.
            index_.emplace(client::addressKey(row.unit.address), rowCount());
            rows_.push_back(std::move(row));
        }
        endInsertRows();
    }
}

void UnitsModel::clear() {
    // An empty model sends no reset, so repeated calls without units leave the view undisturbed.
    if (rows_.empty()) return;
    beginResetModel();
    rows_.clear();
    index_.clear();
    endResetModel();
}

int UnitsModel::quietCount() const {
    int n = 0;
    for (const Row& row : rows_) n += row.quiet ? 1 : 0;
    return n;
}

int UnitsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int UnitsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant UnitsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return text(row, index.column());
    case SortRole: return sortKey(row, index.column());
    case KindRole: return static_cast<int>(row.unit.kind);
    case QuietRole: return row.quiet;
    case Qt::ForegroundRole:
        if (row.quiet) return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::ToolTipRole:
        if (row.quiet) return tr("Quiet: not heard since %1").arg(timeText(row.unit.lastSeen, now_));
        if (row.unit.kind == client::UnitKind::Sensor) return tr("Double-click to follow this sensor");
        return {};
    case Qt::TextAlignmentRole:
        // The range test relies on the order of Column, where Signal, Lowest, Mean and Frames
        // stand together.
        if (index.column() >= Signal && index.column() <= Frames) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QString UnitsModel::text(const Row& row, int column) const {
    const client::Unit& u = row.unit;
    switch (column) {
    case Address: return addressText(u.address);
    case Kind: return kindText(u.kind);
    case Value: return valueText(u);
    case Signal: return u.hasSignal ? QString::number(u.signalDbm) : QString();
    case Lowest: return u.hasSignal ? QString::number(u.lowestDbm) : QString();
    case Mean: return u.hasSignal ? QString::number(client::roundedMean(u), 'f', 1) : QString();
    case Frames: return QString::number(static_cast<qulonglong>(u.frames));
    case FirstSeen: return timeText(u.firstSeen, now_);
    case LastSeen: return agoText(u.lastSeen, now_);
    default: return {};
    }
}

// Gives numbers instead of the shown text, so that 9 frames sort below 10 and -100 dBm below -70.
// Where a reading may be missing, both branches yield a double, which keeps the cells of a column
// comparable. The times count milliseconds and so separate units whose shown times are the same.
QVariant UnitsModel::sortKey(const Row& row, int column) const {
    const client::Unit& u = row.unit;
    // Units without a reading sort below every reading.
    constexpr double kNone = -1e9;
    switch (column) {
    case Address: return static_cast<qulonglong>(client::addressKey(u.address));
    case Kind: return static_cast<int>(u.kind);
    case Value: return u.hasValue ? u.value : kNone;
    case Signal: return u.hasSignal ? u.signalDbm : kNone;
    case Lowest: return u.hasSignal ? u.lowestDbm : kNone;
    case Mean: return u.hasSignal ? u.meanDbm() : kNone;
    case Frames: return static_cast<qulonglong>(u.frames);
    case FirstSeen: return millis(u.firstSeen);
    case LastSeen: return millis(u.lastSeen);
    default: return {};
    }
}

QVariant UnitsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section == Mean)
        return tr("The mean signal strength of the last 20 frames");
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Address: return tr("Address");
    case Kind: return tr("Kind");
    case Value: return tr("Value");
    // Two lines each, so that the columns stay as narrow as their numbers.
    case Signal: return tr("Signal\n(dBm)");
    case Lowest: return tr("Lowest\n(dBm)");
    case Mean: return tr("Mean\n(dBm)");
    case Frames: return tr("Frames");
    case FirstSeen: return tr("First\nseen");
    case LastSeen: return tr("Last\nseen");
    default: return {};
    }
}

QString UnitsModel::addressText(const client::UnitAddress& a) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a[0], 3, 10, QLatin1Char('0'))
        .arg(a[1], 3, 10, QLatin1Char('0'))
        .arg(a[2], 3, 10, QLatin1Char('0'))
        .arg(a[3], 3, 10, QLatin1Char('0'));
}

// A sensor's format is looked up under gui::BrSensor by its exact source text, so the padding
// blanks must stay in the literals; trimmed removes them only after the lookup. A value of 52
// rated TooBright becomes "Too bright: +52%" in English, its plus sign coming from the format,
// while -35 rated TooDark brings its own minus.
QString UnitsModel::valueText(const client::Unit& unit) {
    if (!unit.hasValue) return {};
    if (unit.kind == client::UnitKind::Unit) return QStringLiteral("%1%").arg(unit.value);
    // The sensor row's own formats, so both say the same in either language.
    const char* format = "OK: %v%";
    switch (unit.brightness()) {
    case client::Brightness::TooDark: format = "  Zu dunkel: %v%"; break;
    case client::Brightness::Ok: break;
    case client::Brightness::TooBright: format = "Zu hell: +%v%  "; break;
    }
    return QCoreApplication::translate("gui::BrSensor", format)
        .replace(QStringLiteral("%v"), QString::number(unit.value))
        .trimmed();
}

QString UnitsModel::kindText(client::UnitKind kind) {
    return kind == client::UnitKind::Sensor ? tr("Sensor") : tr("Unit");
}

// The days compared are local calendar dates, not spans of 24 hours: at 00:01 a unit heard at
// 23:59 is already shown with its date.
QString UnitsModel::timeText(client::WallClock::time_point at, client::WallClock::time_point now) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(millis(at));
    if (when.date() == QDateTime::fromMSecsSinceEpoch(millis(now)).date()) return when.toString(QStringLiteral("HH:mm:ss"));
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Seconds run up to two minutes, minutes up to two hours and hours up to two days, so each coarser
// step starts at 2. Divisions round down: 119 s stays "119 s ago", 120 s is "2 min ago", 7199 s is
// "119 min ago" and 7200 s is "2 h ago". A time later than now, as after the clock was set back,
// counts as 0 s.
QString UnitsModel::agoText(client::WallClock::time_point at, client::WallClock::time_point now) {
    const long long s = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(now - at).count());
    if (s < 120) return tr("%1 s ago").arg(s);
    if (s < 2 * 3600) return tr("%1 min ago").arg(s / 60);
    if (s < 2 * 86400) return tr("%1 h ago").arg(s / 3600);
    return tr("%1 d ago").arg(s / 86400);
}

}  // namespace gui
