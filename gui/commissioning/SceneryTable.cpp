/*
 * Keeps the rows as strings and parses them anew whenever values are needed, so half-typed text
 * can stay in the table. problem(), warning() and entry() pass the trimmed cell to
 * client::checkSceneryField, and the fault lists, sort() and entries() build on those three. One
 * index picks a cell in a Row, its descriptor in client::sceneryFields() and its title, so all
 * three must keep the same order. Edits that change something set modified_, and setEntries()
 * clears it.
 */
#include "gui/commissioning/SceneryTable.h"

#include <QCoreApplication>
#include <algorithm>
#include <tuple>

#include "client/SceneryFile.h"

namespace gui {

namespace {

// An entry's place in time order: when it switches, then which group.
std::tuple<int, int, int, int, int, int, int> order(const client::SceneryEntry& e) {
    // Tuples compare from left to right, so 31 January (1, 31) comes before 1 February (2, 1), and
    // days and br decide only between entries equal in time and group.
    return {e.month, e.dom, e.hour, e.minute, e.grNo, e.days, e.br};
}

}  // namespace

const client::SceneryField& SceneryTable::field(int index) {
    return client::sceneryFields().at(static_cast<std::size_t>(index));
}

QString SceneryTable::fieldName(int index) { return QString::fromLatin1(field(index).name); }

QString SceneryTable::fieldTitle(int index) {
    // The macro only marks the words for the translation tools. The lookup happens at each call,
    // so a title follows the translator installed at that moment.
    static const char* const titles[kFields] = {
        QT_TRANSLATE_NOOP("gui::SceneryTable", "Hour"),  QT_TRANSLATE_NOOP("gui::SceneryTable", "Minute"),
        QT_TRANSLATE_NOOP("gui::SceneryTable", "Days"),  QT_TRANSLATE_NOOP("gui::SceneryTable", "Day"),
        QT_TRANSLATE_NOOP("gui::SceneryTable", "Month"), QT_TRANSLATE_NOOP("gui::SceneryTable", "Group"),
        QT_TRANSLATE_NOOP("gui::SceneryTable", "Brightness")};
    return QCoreApplication::translate("gui::SceneryTable", titles[static_cast<std::size_t>(index)]);
}

void SceneryTable::setText(int row, int field, const QString& text) {
    QString& cell = rows_.at(static_cast<std::size_t>(row))[static_cast<std::size_t>(field)];
    // Writing back the same text is no edit. The raw text is compared, so "7" replaced by " 7"
    // counts as one although both parse alike.
    if (cell == text) return;
    cell = text;
    modified_ = true;
}

QString SceneryTable::problem(int row, int f) const {
    int value = 0;
    const QString typed = text(row, f).trimmed();
    const client::SceneryField& which = field(f);
    // The check is the files' (and varno's); the words are the window's language.
    const QString range = QString::fromStdString(client::sceneryFieldRange(which));
    switch (client::checkSceneryField(which, typed.toStdString(), value)) {
    case client::SceneryFieldProblem::None:
        return QString();
    case client::SceneryFieldProblem::Empty:
        return which.hex ? QCoreApplication::translate("gui::SceneryTable",
                                                       "empty, expected 0x followed by hexadecimal digits, or decimal, %1")
                               .arg(range)
                         : QCoreApplication::translate("gui::SceneryTable", "empty, expected a decimal number %1").arg(range);
    case client::SceneryFieldProblem::NotANumber:
        // Both texts go in through one arg() call, which fills the places in a single pass: a
        // typed "%2" stays as typed instead of being replaced by the range.
        return which.hex ? QCoreApplication::translate(
                               "gui::SceneryTable",
                               "\"%1\" is not a number, expected 0x followed by hexadecimal digits, or decimal, %2")
                               .arg(typed, range)
                         : QCoreApplication::translate("gui::SceneryTable",
                                                       "\"%1\" is not a number, expected a decimal number %2")
                               .arg(typed, range);
    case client::SceneryFieldProblem::OutOfRange:
        break;
    }
    return QCoreApplication::translate("gui::SceneryTable", "%1 is out of range %2").arg(typed, range);
}

QString SceneryTable::warning(int row, int f) const {
    if (f != kHourField && f != kMinuteField) return QString();
    int value = 0;
    // A cell at fault already has its problem(), so only a value that passes is held against the
    // clock: hour 23 and minute 59 are fine, hour 24 and minute 60 get the warning if the field's
    // range admits them.
    if (client::checkSceneryField(field(f), text(row, f).trimmed().toStdString(), value) !=
        client::SceneryFieldProblem::None)
        return QString();
    if ((f == kHourField && value > 23) || (f == kMinuteField && value > 59))
        return QCoreApplication::translate("gui::SceneryTable", "not a time of day");
    return QString();
}

std::vector<SceneryTable::Fault> SceneryTable::faults() const {
    std::vector<Fault> out;
    for (int r = 0; r < rowCount(); ++r)
        for (int f = 0; f < kFields; ++f) {
            const QString p = problem(r, f);
            if (!p.isEmpty()) out.push_back(Fault{r, f, p});
        }
    return out;
}

std::vector<SceneryTable::Fault> SceneryTable::warnings() const {
    std::vector<Fault> out;
    for (int r = 0; r < rowCount(); ++r)
        for (int f : {kHourField, kMinuteField}) {
            const QString w = warning(r, f);
            if (!w.isEmpty()) out.push_back(Fault{r, f, w});
        }
    return out;
}

std::optional<SceneryTable::Fault> SceneryTable::firstFault() const {
    for (int r = 0; r < rowCount(); ++r)
        for (int f = 0; f < kFields; ++f) {
            const QString p = problem(r, f);
            if (!p.isEmpty()) return Fault{r, f, p};
        }
    return std::nullopt;
}

std::optional<client::SceneryEntry> SceneryTable::entry(const Row& row) const {
    client::SceneryEntry e;
    for (int f = 0; f < kFields; ++f) {
        // The check writes the number straight into the entry through the field's member pointer.
        // One fault drops the whole entry, so a half-filled one is not returned.
        if (client::checkSceneryField(field(f), row[static_cast<std::size_t>(f)].trimmed().toStdString(),
                                      e.*field(f).member) != client::SceneryFieldProblem::None)
            return std::nullopt;
    }
    return e;
}

int SceneryTable::addRow(int below) {
    // A row that does not exist stands for the last one. With three rows, -1 becomes 2 and the
    // copy lands at index 3; in an empty table it stays -1 and the zeros go in at index 0.
    if (below < 0 || below >= rowCount()) below = rowCount() - 1;
    Row row;
    if (below >= 0) {
        row = rows_.at(static_cast<std::size_t>(below));
    } else {
        for (int f = 0; f < kFields; ++f)
            row[static_cast<std::size_t>(f)] = QString::fromStdString(client::sceneryFieldText(field(f), 0));
    }
    rows_.insert(rows_.begin() + (below + 1), row);
    modified_ = true;
    return below + 1;
}

int SceneryTable::duplicateRow(int row) {
    // Copied by value, since the insertion can move the vector's storage and would leave a
    // reference into it dangling.
    const Row copy = rows_.at(static_cast<std::size_t>(row));
    rows_.insert(rows_.begin() + row + 1, copy);
    modified_ = true;
    return row + 1;
}

void SceneryTable::removeRow(int row) {
    rows_.erase(rows_.begin() + row);
    modified_ = true;
}

void SceneryTable::sort() {
    // Kept to tell whether any row moved: sorting a table already in order leaves modified_ as it
    // was.
    const std::vector<Row> before = rows_;
    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row& a, const Row& b) {
        const auto ea = entry(a), eb = entry(b);
        // A valid row goes before a faulty one and two faulty ones count as equal. That keeps the
        // comparison consistent, as the sort requires, and leaves the faulty rows in their order.
        if (!ea || !eb) return ea.has_value() && !eb.has_value();
        return order(*ea) < order(*eb);
    });
    if (rows_ != before) modified_ = true;
}

void SceneryTable::setEntries(const std::vector<client::SceneryEntry>& entries) {
    rows_.clear();
    rows_.reserve(entries.size());
    for (const client::SceneryEntry& e : entries) {
        Row row;
        for (int f = 0; f < kFields; ++f)
            row[static_cast<std::size_t>(f)] = QString::fromStdString(client::sceneryFieldText(field(f), e.*field(f).member));
        rows_.push_back(row);
    }
    modified_ = false;
}

std::optional<std::vector<client::SceneryEntry>> SceneryTable::entries() const {
    std::vector<client::SceneryEntry> out;
    out.reserve(rows_.size());
    for (const Row& row : rows_) {
        const auto e = entry(row);
        // One faulty row withholds the whole list, so a partial scenery cannot pass for the full
        // one. An empty table gives an empty list, not nullopt.
        if (!e) return std::nullopt;
        out.push_back(*e);
    }
    return out;
}

}  // namespace gui
