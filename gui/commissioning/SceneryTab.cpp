/*
 * Edits a scenery table and moves it between the TCU, CSV or JSON files and the screen. The model
 * holds the entries: an edited cell goes into it through itemChanged, while the row buttons, a
 * download and an import change the model first and then call fill to rewrite the widget.
 * showState gathers the note, faults, warnings, last failure and unsaved changes into the status
 * text and ends in refresh, which sets the buttons and the foot line. Transfers run under the key
 * "scenery"; a failed one is kept in failed_ so that it can be worded again when the TCU is lost
 * or another is followed.
 */
#include "gui/commissioning/SceneryTab.h"

#include <algorithm>

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QVBoxLayout>

#include "client/SceneryFile.h"
#include "gui/SaveName.h"

namespace gui {

namespace {

// The cell at fault, and the rest of its row.
const QColor kFaultColour(0xef, 0x9a, 0x9a);
const QColor kFaultRowColour(0xff, 0xeb, 0xee);
// A value the line takes that is no time of day.
const QColor kWarningColour(0xff, 0xe0, 0x82);
// The bar of a transfer cut short.
const char* const kFailedBarSheet =
    "QProgressBar { text-align: center; } QProgressBar::chunk { background-color: #c62828; }";

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")); }

}  // namespace

SceneryTab::SceneryTab(QWidget* parent)
    : CommissioningTab(parent),
      table_(new QTableWidget(0, SceneryTable::kFields)),
      progress_(new QProgressBar),
      count_(new QLabel),
      status_(new QLabel),
      addButton_(new QPushButton(tr("&Add"))),
      duplicateButton_(new QPushButton(tr("Dup&licate"))),
      removeButton_(new QPushButton(tr("Remo&ve"))),
      sortButton_(new QPushButton(tr("S&ort"))),
      downloadButton_(new QPushButton(tr("&Download"))),
      uploadButton_(new QPushButton(tr("&Upload"))),
      importButton_(new QPushButton(tr("Impo&rt…"))),
      exportButton_(new QPushButton(tr("&Export…"))) {
    setObjectName(QStringLiteral("sceneryTab"));
    // Each column in words of one language; the field's name in the files
    // in its tool tip.
    for (int f = 0; f < SceneryTable::kFields; ++f) {
        auto* header = new QTableWidgetItem(SceneryTable::fieldTitle(f));
        header->setToolTip(tr("File field: %1").arg(SceneryTable::fieldName(f)));
        table_->setHorizontalHeaderItem(f, header);
    }
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setToolTip(tr("Hour, minute, day of month, month: two digits (an hour past 23 or a minute past 59 is "
                          "marked as no time of day); days: the TCU's day selection byte, 0x00-0xff; group 0-999; "
                          "brightness 0-255"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    // The status can hold several lines, and a failure text can be long.
    status_->setWordWrap(true);

    auto* edit = new QHBoxLayout;
    for (QPushButton* b : {addButton_, duplicateButton_, removeButton_, sortButton_}) edit->addWidget(b);
    edit->addStretch();
    for (QPushButton* b : {importButton_, exportButton_}) edit->addWidget(b);
    auto* transfer = new QHBoxLayout;
    transfer->addWidget(downloadButton_);
    transfer->addWidget(uploadButton_);
    transfer->addWidget(progress_, 1);
    transfer->addWidget(count_);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(6, 6, 6, 2);
    layout->addLayout(edit);
    layout->addWidget(table_, 1);
    layout->addWidget(status_);
    layout->addLayout(transfer);

    connect(addButton_, &QPushButton::clicked, this, &SceneryTab::addRow);
    connect(duplicateButton_, &QPushButton::clicked, this, &SceneryTab::duplicateRow);
    connect(removeButton_, &QPushButton::clicked, this, &SceneryTab::removeRow);
    connect(sortButton_, &QPushButton::clicked, this, &SceneryTab::sortRows);
    connect(downloadButton_, &QPushButton::clicked, this, &SceneryTab::download);
    connect(uploadButton_, &QPushButton::clicked, this, &SceneryTab::upload);
    connect(importButton_, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Import scenery"), QString(), fileFilter());
        if (!path.isEmpty()) importFile(path);
    });
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        QString filter;
        const QString chosen = QFileDialog::getSaveFileName(this, tr("Export scenery"), QString(), fileFilter(), &filter);
        if (chosen.isEmpty()) return;
        const QString path = exportPath(chosen, filter);
        // Both names are passed on, since the path with its extension may differ from the one
        // picked in the dialog.
        if (mayWriteTo(this, tr("Export scenery"), chosen, path)) exportFile(path);
    });
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // fill and markRow change items too, and those changes must not be written back to the
        // model as edits.
        if (filling_) return;
        note_.clear();
        model_.setText(item->row(), item->column(), item->text());
        // The whole row is marked again, because a fault in one cell also tints the others.
        markRow(item->row());
        showState();
    });
    // Duplicate and Remove depend on the current row, so the buttons follow the selection.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { refreshControls(); });
    showState();
}

QString SceneryTab::cellName(int field) {
    return tr("%1 (%2)").arg(SceneryTable::fieldTitle(field), SceneryTable::fieldName(field));
}

QString SceneryTab::exportPath(const QString& chosen, const QString& filter) {
    // The JSON filter alone makes a JSON file; otherwise CSV, varno's default.
    const bool json = filter.contains(QLatin1String("*.json")) && !filter.contains(QLatin1String("*.csv"));
    // The combined filter names both patterns and so gives CSV; only "JSON (*.json)" gives JSON.
    // The test reads the patterns in fileFilter, so the two must be changed together.
    return withExtension(chosen, json ? QStringLiteral("json") : QStringLiteral("csv"));
}

QString SceneryTab::fileFilter() const { return tr("Scenery (*.csv *.json);;CSV (*.csv);;JSON (*.json)"); }

void SceneryTab::refreshControls() {
    const bool transferring = commands().busy("scenery");
    // A transfer ended unanswered (another TCU followed, the driver gone)
    // leaves no "sending" behind.
    if (transferShown_ && !transferring) count_->setText(tr("%n entries", nullptr, model_.rowCount()));
    // The last state is remembered so that the count is rewritten once, at the refresh that finds
    // the transfer over, and not at every later one.
    transferShown_ = transferring;
    const bool ready = commands().ready() && !transferring;
    downloadButton_->setEnabled(ready);
    uploadButton_->setEnabled(ready);
    // The table stays as it is while it is being sent or replaced.
    const bool editable = !transferring;
    // The current row is checked against the model as well, since the widget and the model can
    // differ in length until fill has run.
    const bool row = table_->currentRow() >= 0 && table_->currentRow() < model_.rowCount();
    for (QPushButton* b : {addButton_, sortButton_, importButton_}) b->setEnabled(editable);
    for (QPushButton* b : {duplicateButton_, removeButton_}) b->setEnabled(editable && row);
    exportButton_->setEnabled(!transferring);
    table_->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

void SceneryTab::tcuChanged() {
    // The table is the operator's work, not the TCU's state: it stays, and
    // its foot line says whose it is; a transfer that failed names its TCU.
    if (!failed_) progress_->setValue(0);
    else showFailure();
}

void SceneryTab::tcusChanged(const TcuList& list) {
    // The set is rebuilt before the base class runs, because the base may call tcuChanged, which
    // words the failure again. The failure handlers of download and upload look in this set too.
    lostChannels_.clear();
    for (const TcuEntry& e : list.entries())
        if (e.state == TcuState::Lost) lostChannels_.insert(e.channel);
    // A transfer cut short, its TCU lost just after: unplugged, then.
    if (failed_ && !failed_->lost && lostChannels_.count(failed_->tcu.channel)) {
        // The mark stays on this failure even if the channel comes back, so the cause shown
        // remains the unplugging.
        failed_->lost = true;
        showFailure();
    }
    CommissioningTab::tcusChanged(list);
}

QString SceneryTab::tcuText() const {
    QString origin;
    if (origin_ == Origin::Tcu) origin = tr("Scenery of %1").arg(originTcu_.title());
    else if (origin_ == Origin::File) origin = tr("Scenery from %1").arg(QFileInfo(originFile_).fileName());
    else origin = model_.rowCount() > 0 ? tr("New scenery") : tr("No scenery");
    const TcuRef& target = commands().tcu();
    // The target is left out when there is none or when the scenery came from that same TCU. A
    // file's scenery, or that of another TCU, gets "sends to" so the operator sees where an upload
    // would go.
    if (target.channel < 0 || (origin_ == Origin::Tcu && originTcu_.sameTcu(target))) return origin;
    return tr("%1 · sends to %2").arg(origin, target.where());
}

void SceneryTab::fill() {
    // The flag keeps the setText calls below from coming back through itemChanged as edits, which
    // would also clear the note.
    filling_ = true;
    table_->setUpdatesEnabled(false);
    table_->setRowCount(model_.rowCount());
    for (int r = 0; r < model_.rowCount(); ++r)
        for (int f = 0; f < SceneryTable::kFields; ++f) {
            QTableWidgetItem* item = table_->item(r, f);
            // Rows added by setRowCount have no items yet; existing ones are used again, and the
            // table owns them all.
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(r, f, item);
            }
            item->setText(model_.text(r, f));
        }
    // Marking comes after all texts are in and items exist, since markRow skips a cell without an
    // item.
    for (int r = 0; r < model_.rowCount(); ++r) markRow(r);
    table_->setUpdatesEnabled(true);
    filling_ = false;
    showState();
}

void SceneryTab::markRow(int row) {
    // The problems are collected in a first pass, because the colour of a cell depends on whether
    // any other cell in its row is at fault.
    std::array<QString, SceneryTable::kFields> problems;
    bool fault = false;
    for (int f = 0; f < SceneryTable::kFields; ++f) {
        problems[static_cast<std::size_t>(f)] = model_.problem(row, f);
        fault = fault || !problems[static_cast<std::size_t>(f)].isEmpty();
    }
    // The old value is put back at the end: fill calls this with the flag set and still needs it,
    // while an operator's edit arrives with it clear.
    const bool wasFilling = filling_;
    filling_ = true;  // colouring the cells is no edit
    for (int f = 0; f < SceneryTable::kFields; ++f) {
        QTableWidgetItem* item = table_->item(row, f);
        if (!item) continue;
        const QString& problem = problems[static_cast<std::size_t>(f)];
        const QString warning = problem.isEmpty() ? model_.warning(row, f) : QString();
        // A fault wins over a warning, and a warning over the row's tint. With a fault in the hour
        // and a warning in the minute, the hour is red, the minute amber and the rest of the row
        // pale red.
        item->setBackground(!problem.isEmpty()   ? QBrush(kFaultColour)
                            : !warning.isEmpty() ? QBrush(kWarningColour)
                            : fault              ? QBrush(kFaultRowColour)
                                                 : QBrush());
        item->setToolTip(problem.isEmpty() ? warning : problem);
    }
    filling_ = wasFilling;
}

void SceneryTab::showState() {
    count_->setText(tr("%n entries", nullptr, model_.rowCount()));
    QStringList lines;
    if (!note_.isEmpty()) lines << note_;
    const auto faults = model_.faults();
    if (!faults.empty()) {
        const auto& first = faults.front();
        // The %n takes the number of faults, while the text describes only the first. Rows are
        // shown from 1, so model row 0 is "Row 1". Cell name and problem go in with one arg call,
        // so a percent sign in the first is not taken for a place marker.
        lines << tr("Row %1, %2: %3 (%n cells at fault)", nullptr, static_cast<int>(faults.size()))
                     .arg(first.row + 1)
                     .arg(cellName(first.field), first.problem);
    }
    const auto warnings = model_.warnings();
    if (!warnings.empty()) {
        const auto& first = warnings.front();
        lines << tr("Row %1, %2: %3 (%n warnings; the TCU takes them as they are)", nullptr,
                    static_cast<int>(warnings.size()))
                     .arg(first.row + 1)
                     .arg(cellName(first.field), first.problem);
    }
    if (failed_) lines << failureLine(*failed_);
    if (model_.modified()) lines << tr("Unsaved changes.");
    if (!lines.isEmpty()) status_->setText(lines.join(QLatin1Char('\n')));
    // The foot line depends on the origin and the row count, so it is refreshed along with the
    // status.
    refresh();
}

QString SceneryTab::failureText(const FailedTransfer& f, bool forBox) const {
    // Once the TCU is known to be lost, that replaces the words of the error. The box text names
    // the TCU because it is read away from this tab; an upload stopped at 7 of 20 reads "Upload
    // failed after 7 of 20 entries" here.
    QString why = f.lost ? tr("the TCU was unplugged") : f.words;
    if (f.upload) {
        if (forBox)
            return tr("Upload to %1 failed after %2 of %3 entries: %4").arg(f.tcu.where()).arg(f.done).arg(f.total).arg(why);
        return tr("Upload failed after %1 of %2 entries: %3").arg(f.done).arg(f.total).arg(why);
    }
    if (forBox) return tr("Download from %1 failed after %n entries: %2", nullptr, f.done).arg(f.tcu.where(), why);
    return tr("Download failed after %n entries: %1", nullptr, f.done).arg(why);
}

QString SceneryTab::failureLine(const FailedTransfer& f) const {
    const TcuRef& followed = commands().tcu();
    // A TCU without an identity can only be compared by its channel. The name is added to the line
    // when the failure belongs to a TCU other than the one followed.
    const bool same = f.tcu.identifies() ? f.tcu.sameTcu(followed) : f.tcu.channel == followed.channel;
    return failureText(f, !same);
}

void SceneryTab::setNote(const QString& note) {
    note_ = note;
    showState();
}

void SceneryTab::showProgress(int percent) {
    // The bar would repaint itself at once for each new value; a flood of
    // progress messages is painted once the event loop has its turn.
    progress_->setUpdatesEnabled(false);
    // Values outside the bar's range are pulled in: -5 becomes 0 and 104 becomes 100.
    progress_->setValue(std::min(100, std::max(0, percent)));
    progress_->setUpdatesEnabled(true);
}

void SceneryTab::startTransfer() {
    // Clears every trace of the last transfer: the stored failure, the note, and the red style and
    // "failed at" format that showFailure gave the bar. Without this a new run would go on looking
    // failed.
    failed_.reset();
    note_.clear();
    progress_->setStyleSheet(QString());
    progress_->setFormat(QStringLiteral("%p%"));
    progress_->setValue(0);
}

void SceneryTab::showFailure() {
    if (!failed_) return;
    progress_->setStyleSheet(QLatin1String(kFailedBarSheet));
    // The bar's value is left alone, so %p shows how far the transfer came.
    progress_->setFormat(tr("failed at %p%"));
    if (failed_->upload) count_->setText(tr("%1 of %2 entries sent").arg(failed_->done).arg(failed_->total));
    else count_->setText(tr("%n entries read", nullptr, failed_->done));
    QStringList lines{failureLine(*failed_)};
    if (model_.modified()) lines << tr("Unsaved changes.");
    // Written straight to the label, so the failure replaces the notes and cell faults until
    // showState next has something to show.
    status_->setText(lines.join(QLatin1Char('\n')));
}

void SceneryTab::fileProblem(const QString& text) {
    status_->setText(text);
    Incident incident;
    incident.severity = Incident::Severity::Warning;
    incident.text = text;
    // The local variable hides the signal of the same name, hence "this->".
    emit this->incident(incident);
}

bool SceneryTab::mayReplace(const QString& source) {
    // An unmodified table is replaced without asking; otherwise only a Yes lets the caller go on.
    if (!model_.modified()) return true;
    return confirm(tr("The scenery table has unsaved changes. Replace it with %1?").arg(source));
}

void SceneryTab::addRow() {
    const int current = table_->currentRow();
    // Without a usable current row the model gets -1 in place of a position.
    const int row = model_.addRow(current >= 0 && current < model_.rowCount() ? current : -1);
    note_.clear();
    fill();
    // fill must come first, as the new row is not in the widget before it. The column is kept, or
    // 0 when there was none.
    table_->setCurrentCell(row, table_->currentColumn() < 0 ? 0 : table_->currentColumn());
}

void SceneryTab::duplicateRow() {
    const int row = table_->currentRow();
    if (row < 0 || row >= model_.rowCount()) return;
    const int copy = model_.duplicateRow(row);
    note_.clear();
    fill();
    table_->setCurrentCell(copy, table_->currentColumn() < 0 ? 0 : table_->currentColumn());
}

void SceneryTab::removeRow() {
    const int row = table_->currentRow();
    if (row < 0 || row >= model_.rowCount()) return;
    model_.removeRow(row);
    note_.clear();
    fill();
    // The selection stays at the same position, or moves to the new last row: removing row 4 of 0
    // to 4 selects row 3. An emptied table gets no current cell.
    if (model_.rowCount() > 0) table_->setCurrentCell(std::min(row, model_.rowCount() - 1), 0);
}

void SceneryTab::sortRows() {
    model_.sort();
    note_.clear();
    fill();
}

void SceneryTab::download() {
    // A copy is taken and captured below, so the answer is credited to the TCU it was asked of
    // even if another is followed by then.
    const TcuRef source = commands().tcu();
    if (!commands().ready() || commands().busy(QStringLiteral("scenery"))) return;
    if (!mayReplace(tr("the scenery of %1").arg(source.where()))) return;
    startTransfer();
    count_->setText(tr("downloading…"));
    commands().send(
        QStringLiteral("scenery"), QJsonObject{{QStringLiteral("cmd"), QStringLiteral("SceneryDownload")}},
        tr("Downloading the scenery"),
        [this, source](const QJsonValue& r) {
            // Read by the same code as `varno`'s download: every field checked.
            std::vector<client::SceneryEntry> entries;
            try {
                // Thrown here so that a wrong type ends in the same message as a field that cannot
                // be read.
                if (!r.isArray()) throw std::runtime_error("the scenery listing is not an array");
                const QByteArray text = QJsonDocument(r.toArray()).toJson(QJsonDocument::Compact);
                entries = client::fromResult(jsonx::json::parse(text.toStdString()));
            } catch (const std::exception& e) {
                // showState comes first because it may rewrite the status label, which fileProblem
                // then sets to the error. The table and its origin are still the old ones at this
                // point.
                showState();
                fileProblem(tr("The scenery from the TCU is unreadable: %1").arg(QString::fromUtf8(e.what())));
                return;
            }
            model_.setEntries(entries);
            // The origin is set before fill, whose refresh builds the foot line from it.
            origin_ = Origin::Tcu;
            originTcu_ = source;
            fill();
            progress_->setValue(100);
            setNote(tr("%n entries %1", nullptr, static_cast<int>(entries.size()))
                        .arg(readAtText(QDateTime::currentDateTime())));
        },
        // 12 at the opening, then one per entry: the count of entries so far.
        [this](int progress) { count_->setText(tr("%n entries read", nullptr, std::max(0, progress - 12))); },
        TcuCommands::Needs::Connection,
        [this, source](const Reply& reply, const TcuCommands::Progress& progress, Incident& incident) {
            FailedTransfer f;
            f.upload = false;
            // The last progress value less the 12 of the opening: 15 means 3 entries, and anything
            // up to 12 means none.
            f.done = std::max(0, progress.last - 12);
            f.tcu = source;
            f.words = reply.driverGone ? tr("the driver stopped") : plainWords(reply.error);
            f.driverGone = reply.driverGone;
            f.lost = lostChannels_.count(source.channel) != 0;
            // failed_ is a copy made before the flag is forced below, so it keeps what is known
            // now; tcusChanged may still mark it lost later.
            failed_ = f;
            showFailure();
            incident.text = failureText(f, true);
            // Forced on the local copy only, to build the second wording, for the case that the
            // TCU turns out to be unplugged.
            f.lost = true;
            incident.textIfLost = failureText(f, true);
        });
}

void SceneryTab::upload() {
    // Nothing is sent while a cell is at fault: there are no entries then, and the cursor jumps to
    // the first fault.
    const auto entries = model_.entries();
    if (!entries) {
        showState();
        if (const auto fault = model_.firstFault()) table_->setCurrentCell(fault->row, fault->field);
        return;
    }
    const TcuRef target = commands().tcu();
    if (!commands().ready() || commands().busy(QStringLiteral("scenery"))) return;
    // A table read from one TCU is another's only on purpose.
    if (origin_ == Origin::Tcu && !originTcu_.sameTcu(target) &&
        !confirm(tr("This scenery was read from %1. Upload it to %2?").arg(originTcu_.title(), target.where())))
        return;
    const int n = static_cast<int>(entries->size());
    // The "data" array as `varno` sends it, made by the same code.
    const std::string text = client::toJson(*entries).dump();
    const QJsonArray data =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<int>(text.size()))).array();
    startTransfer();
    count_->setText(tr("sending %n entries", nullptr, n));
    commands().send(
        QStringLiteral("scenery"),
        QJsonObject{{QStringLiteral("cmd"), QStringLiteral("SceneryUpload")}, {QStringLiteral("data"), data}},
        tr("Uploading the scenery"),
        [this, n, target](const QJsonValue&) {
            // After an upload the table matches the TCU, so it counts as saved and as that TCU's
            // scenery. The foot line then drops "sends to" for this target.
            model_.markSaved();
            origin_ = Origin::Tcu;
            originTcu_ = target;
            progress_->setValue(100);
            count_->setText(tr("%n entries", nullptr, n));
            setNote(tr("%n entries uploaded at %1 to %2", nullptr, n).arg(now(), target.title()));
        },
        [this](int percent) { showProgress(percent); },
        TcuCommands::Needs::Connection,
        [this, n, target](const Reply& reply, const TcuCommands::Progress& progress, Incident& incident) {
            FailedTransfer f;
            f.upload = true;
            // One progress message opens the table, then one per entry sent.
            f.done = std::clamp(progress.messages - 1, 0, n);
            f.total = n;
            f.tcu = target;
            QString words = plainWords(reply.error);
            if (!reply.reason.isEmpty()) words += QStringLiteral(": ") + reply.reason;
            // When the driver has gone, that is the cause shown, and the error words and reason
            // are dropped.
            f.words = reply.driverGone ? tr("the driver stopped") : words;
            f.driverGone = reply.driverGone;
            f.lost = lostChannels_.count(target.channel) != 0;
            failed_ = f;
            // What the TCU holds now is part of the table at most.
            model_.markUnsaved();
            showFailure();
            // showFailure sets only the bar, the count and the status; the buttons and the foot
            // line need this call.
            refresh();
            incident.text = failureText(f, true);
            f.lost = true;
            incident.textIfLost = failureText(f, true);
        });
}

bool SceneryTab::importFile(const QString& path) {
    // Asked before the file is read; a No leaves everything as it was and reports no error.
    if (!mayReplace(tr("the scenery in %1").arg(QFileInfo(path).fileName()))) return false;
    try {
        // A file that cannot be read throws before the model is touched, so the old table and its
        // origin stay.
        const std::vector<client::SceneryEntry> entries = client::readSceneryFile(path.toStdString());
        model_.setEntries(entries);
    } catch (const std::exception& e) {
        fileProblem(tr("Import failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    origin_ = Origin::File;
    originFile_ = path;
    failed_.reset();
    // No transfer starts here; the call resets the bar and the note left by an earlier one. It
    // must come before setNote, whose text it would clear.
    startTransfer();
    fill();
    setNote(tr("%n entries imported from %1", nullptr, model_.rowCount()).arg(path));
    return true;
}

bool SceneryTab::exportFile(const QString& path) {
    const auto fault = model_.firstFault();
    // No file is written while a cell is at fault; the fault is selected and named in the message,
    // with the row counted from 1.
    const auto entries = model_.entries();
    if (fault || !entries) {
        showState();
        if (fault) table_->setCurrentCell(fault->row, fault->field);
        fileProblem(tr("Export failed: row %1, %2: %3")
                        .arg(fault ? fault->row + 1 : 0)
                        .arg(fault ? cellName(fault->field) : QString(), fault ? fault->problem : QString()));
        return false;
    }
    try {
        client::writeSceneryFile(path.toStdString(), *entries);
    } catch (const std::exception& e) {
        fileProblem(tr("Export failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    // Done before setNote, because showState asks the model whether there are unsaved changes. The
    // origin stays as it was: exporting does not make the table the file's.
    model_.markSaved();
    setNote(tr("%n entries exported to %1", nullptr, static_cast<int>(entries->size())).arg(path));
    return true;
}

}  // namespace gui
