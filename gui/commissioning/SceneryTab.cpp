#include "gui/commissioning/SceneryTab.h"

#include <map>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QVBoxLayout>

#include "client/SceneryFile.h"

namespace gui {

namespace {

// The cell at fault, and the rest of its row.
const QColor kFaultColour(0xef, 0x9a, 0x9a);
const QColor kFaultRowColour(0xff, 0xeb, 0xee);

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")); }

}  // namespace

SceneryTab::SceneryTab(QWidget* parent)
    : CommissioningTab(parent),
      table_(new QTableWidget(0, SceneryTable::kFields)),
      progress_(new QProgressBar),
      count_(new QLabel),
      status_(new QLabel),
      addButton_(new QPushButton(tr("Add"))),
      duplicateButton_(new QPushButton(tr("Duplicate"))),
      removeButton_(new QPushButton(tr("Remove"))),
      sortButton_(new QPushButton(tr("Sort"))),
      downloadButton_(new QPushButton(tr("Download"))),
      uploadButton_(new QPushButton(tr("Upload"))),
      importButton_(new QPushButton(tr("Import…"))),
      exportButton_(new QPushButton(tr("Export…"))) {
    setObjectName(QStringLiteral("sceneryTab"));
    // Each column in words; the file's name of the field beside it, as the
    // messages and the CSV header name it.
    const auto title = [this](const QString& name) {
        const std::map<QString, QString> words{
            {QStringLiteral("hour"), tr("Hour")},      {QStringLiteral("minute"), tr("Minute")},
            {QStringLiteral("days"), tr("Days")},      {QStringLiteral("dom"), tr("Day")},
            {QStringLiteral("month"), tr("Month")},    {QStringLiteral("grNo"), tr("Group")},
            {QStringLiteral("br"), tr("Brightness")}};
        const auto it = words.find(name);
        if (it == words.end()) return name;
        if (it->second.toLower() == name) return it->second;
        return QStringLiteral("%1 (%2)").arg(it->second, name);
    };
    QStringList headers;
    for (int f = 0; f < SceneryTable::kFields; ++f) headers << title(SceneryTable::fieldName(f));
    table_->setHorizontalHeaderLabels(headers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setToolTip(tr("hour, minute, dom (day of month), month: two digits; days: the TCU's day selection byte, "
                          "0x00-0xff; grNo: group 0-999; br: brightness 0-255"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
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
    auto* layout = new QVBoxLayout(this);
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
        const QString path = QFileDialog::getSaveFileName(this, tr("Export scenery"), QString(), fileFilter());
        if (!path.isEmpty()) exportFile(path);
    });
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_) return;
        model_.setText(item->row(), item->column(), item->text());
        markRow(item->row());
        showState();
    });
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { refreshControls(); });
    showState();
}

QString SceneryTab::fileFilter() const { return tr("Scenery (*.csv *.json);;CSV (*.csv);;JSON (*.json)"); }

void SceneryTab::refreshControls() {
    const bool transferring = commands().busy("scenery");
    // A transfer ended unanswered (another TCU followed, the driver gone)
    // leaves no "sending" behind.
    if (transferShown_ && !transferring) count_->setText(tr("%n entries", nullptr, model_.rowCount()));
    transferShown_ = transferring;
    const bool ready = commands().ready() && !transferring;
    downloadButton_->setEnabled(ready);
    uploadButton_->setEnabled(ready);
    // The table stays as it is while it is being sent or replaced.
    const bool editable = !transferring;
    const bool row = table_->currentRow() >= 0 && table_->currentRow() < model_.rowCount();
    for (QPushButton* b : {addButton_, sortButton_, importButton_}) b->setEnabled(editable);
    for (QPushButton* b : {duplicateButton_, removeButton_}) b->setEnabled(editable && row);
    exportButton_->setEnabled(!transferring);
    table_->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

void SceneryTab::tcuChanged() {
    // The table is the operator's work, not the TCU's state: it stays.
    progress_->setValue(0);
}

void SceneryTab::fill() {
    filling_ = true;
    table_->setUpdatesEnabled(false);
    table_->setRowCount(model_.rowCount());
    for (int r = 0; r < model_.rowCount(); ++r)
        for (int f = 0; f < SceneryTable::kFields; ++f) {
            QTableWidgetItem* item = table_->item(r, f);
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(r, f, item);
            }
            item->setText(model_.text(r, f));
        }
    for (int r = 0; r < model_.rowCount(); ++r) markRow(r);
    table_->setUpdatesEnabled(true);
    filling_ = false;
    showState();
}

void SceneryTab::markRow(int row) {
    std::array<QString, SceneryTable::kFields> problems;
    bool fault = false;
    for (int f = 0; f < SceneryTable::kFields; ++f) {
        problems[static_cast<std::size_t>(f)] = model_.problem(row, f);
        fault = fault || !problems[static_cast<std::size_t>(f)].isEmpty();
    }
    const bool wasFilling = filling_;
    filling_ = true;  // colouring the cells is no edit
    for (int f = 0; f < SceneryTable::kFields; ++f) {
        QTableWidgetItem* item = table_->item(row, f);
        if (!item) continue;
        const QString& problem = problems[static_cast<std::size_t>(f)];
        item->setBackground(!problem.isEmpty() ? QBrush(kFaultColour) : fault ? QBrush(kFaultRowColour) : QBrush());
        item->setToolTip(problem);
    }
    filling_ = wasFilling;
}

void SceneryTab::showState() {
    count_->setText(tr("%n entries", nullptr, model_.rowCount()));
    const auto fault = model_.firstFault();
    QString text;
    if (fault)
        text = tr("Row %1, field %2: %3").arg(fault->row + 1).arg(SceneryTable::fieldName(fault->field), fault->problem);
    if (model_.modified()) text = (text.isEmpty() ? QString() : text + QStringLiteral("\n")) + tr("Unsaved changes.");
    if (!text.isEmpty() || fault) status_->setText(text);
    refreshControls();
}

void SceneryTab::fileProblem(const QString& text) {
    status_->setText(text);
    Incident incident;
    incident.severity = Incident::Severity::Warning;
    incident.text = text;
    emit this->incident(incident);
}

bool SceneryTab::mayReplace() {
    if (!model_.modified()) return true;
    return QMessageBox::question(this, tr("Confirm"), tr("The scenery table has unsaved changes. Replace it?"),
                                 QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Yes;
}

void SceneryTab::addRow() {
    const int row = model_.addRow();
    fill();
    table_->setCurrentCell(row, 0);
}

void SceneryTab::duplicateRow() {
    const int row = table_->currentRow();
    if (row < 0 || row >= model_.rowCount()) return;
    const int copy = model_.duplicateRow(row);
    fill();
    table_->setCurrentCell(copy, table_->currentColumn() < 0 ? 0 : table_->currentColumn());
}

void SceneryTab::removeRow() {
    const int row = table_->currentRow();
    if (row < 0 || row >= model_.rowCount()) return;
    model_.removeRow(row);
    fill();
    if (model_.rowCount() > 0) table_->setCurrentCell(std::min(row, model_.rowCount() - 1), 0);
}

void SceneryTab::sortRows() {
    model_.sort();
    fill();
}

void SceneryTab::download() {
    if (!mayReplace()) return;
    progress_->setValue(0);
    count_->setText(tr("downloading…"));
    commands().send(
        QStringLiteral("scenery"), QJsonObject{{QStringLiteral("cmd"), QStringLiteral("SceneryDownload")}},
        tr("Downloading the scenery"),
        [this](const QJsonValue& r) {
            // Read by the same code as `varno`'s download: every field checked.
            std::vector<client::SceneryEntry> entries;
            try {
                if (!r.isArray()) throw std::runtime_error("the scenery listing is not an array");
                const QByteArray text = QJsonDocument(r.toArray()).toJson(QJsonDocument::Compact);
                entries = client::fromResult(jsonx::json::parse(text.toStdString()));
            } catch (const std::exception& e) {
                showState();
                fileProblem(tr("The scenery from the TCU is unreadable: %1").arg(QString::fromUtf8(e.what())));
                return;
            }
            model_.setEntries(entries);
            fill();
            progress_->setValue(100);
            status_->setText(tr("%n entries %1", nullptr, static_cast<int>(entries.size()))
                                 .arg(readAtText(QDateTime::currentDateTime())));
        },
        // 12 at the opening, then one per entry: the count of entries so far.
        [this](int progress) { count_->setText(tr("%n entries read", nullptr, std::max(0, progress - 12))); });
    if (!commands().busy("scenery")) showState();
}

void SceneryTab::upload() {
    const auto entries = model_.entries();
    if (!entries) {
        showState();
        if (const auto fault = model_.firstFault()) table_->setCurrentCell(fault->row, fault->field);
        return;
    }
    const int n = static_cast<int>(entries->size());
    // The "data" array as `varno` sends it: one object per entry, the
    // fields named as in the files.
    QJsonArray data;
    for (const client::SceneryEntry& e : *entries) {
        QJsonObject o;
        for (int f = 0; f < SceneryTable::kFields; ++f) o.insert(SceneryTable::fieldName(f), e.*SceneryTable::field(f).member);
        data.append(o);
    }
    progress_->setValue(0);
    count_->setText(tr("sending %n entries", nullptr, n));
    commands().send(
        QStringLiteral("scenery"),
        QJsonObject{{QStringLiteral("cmd"), QStringLiteral("SceneryUpload")}, {QStringLiteral("data"), data}},
        tr("Uploading the scenery"),
        [this, n](const QJsonValue&) {
            model_.markSaved();
            progress_->setValue(100);
            count_->setText(tr("%n entries", nullptr, n));
            status_->setText(tr("%n entries uploaded at %1", nullptr, n).arg(now()));
            showState();
        },
        [this](int percent) { progress_->setValue(std::min(100, std::max(0, percent))); });
    if (!commands().busy("scenery")) showState();
}

bool SceneryTab::importFile(const QString& path) {
    if (!mayReplace()) return false;
    try {
        const std::vector<client::SceneryEntry> entries = client::readSceneryFile(path.toStdString());
        model_.setEntries(entries);
    } catch (const std::exception& e) {
        fileProblem(tr("Import failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    fill();
    status_->setText(tr("%n entries imported from %1", nullptr, model_.rowCount()).arg(path));
    return true;
}

bool SceneryTab::exportFile(const QString& path) {
    const auto fault = model_.firstFault();
    const auto entries = model_.entries();
    if (fault || !entries) {
        showState();
        if (fault) table_->setCurrentCell(fault->row, fault->field);
        fileProblem(tr("Export failed: row %1, field %2: %3")
                        .arg(fault ? fault->row + 1 : 0)
                        .arg(fault ? SceneryTable::fieldName(fault->field) : QString(), fault ? fault->problem : QString()));
        return false;
    }
    try {
        client::writeSceneryFile(path.toStdString(), *entries);
    } catch (const std::exception& e) {
        fileProblem(tr("Export failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    model_.markSaved();
    showState();
    status_->setText(tr("%n entries exported to %1", nullptr, static_cast<int>(entries->size())).arg(path));
    return true;
}

}  // namespace gui
