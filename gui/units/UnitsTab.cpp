/*
 * Shows the radio units heard by the selected TCU and lets the operator filter, follow and export
 * them. Frames and driver events go into site_ first; when they concern the view, markDirty starts
 * batch_, whose timeout calls refreshNow. That method brings the rows, the title's count and the
 * foot line up to date from the selected table. The view reads model_ through filter_, so an index
 * from the view has to be mapped back before model_ is asked.
 */
#include "gui/units/UnitsTab.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

#include "client/UnitCsv.h"

namespace gui {

namespace {

// The kinds the filter offers, in the box's order.
constexpr int kAllKinds = 0;
constexpr int kUnitsOnly = 1;
constexpr int kSensorsOnly = 2;

}  // namespace

UnitsTab::UnitsTab(QWidget* parent)
    : PadTab(parent),
      site_({}, [this](int channel, const std::string& note) { emit monitorNote(QString::fromStdString(note), channel); }),
      view_(new QTableView),
      kindLabel_(new QLabel),
      kindBox_(new QComboBox),
      addressLabel_(new QLabel),
      addressEdit_(new QLineEdit),
      exportButton_(new QPushButton),
      foot_(new QLabel),
      now_([] { return client::WallClock::now(); }) {
    filter_.setSourceModel(&model_);
    view_->setModel(&filter_);
    view_->setSortingEnabled(true);
    view_->sortByColumn(UnitsModel::Address, Qt::AscendingOrder);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    // Columns are fitted to their contents when rows first come, not on
    // every update: that would measure every cell four times a second.
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->setWordWrap(false);

    // The entries are added empty and get their words from retranslate, which sets them by index.
    // The box is filled before its signal is connected, so readFilter does not run here.
    kindBox_->addItems({QString(), QString(), QString()});
    kindLabel_->setBuddy(kindBox_);
    addressLabel_->setBuddy(addressEdit_);
    addressEdit_->setClearButtonEnabled(true);

    auto* controls = new QHBoxLayout;
    controls->addWidget(kindLabel_);
    controls->addWidget(kindBox_);
    controls->addSpacing(12);
    controls->addWidget(addressLabel_);
    controls->addWidget(addressEdit_);
    controls->addStretch(1);
    controls->addWidget(exportButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(view_, 1);
    layout->addWidget(foot_);
    foot_->setWordWrap(true);

    batch_.setSingleShot(true);
    batch_.setInterval(kRefreshMs);
    connect(&batch_, &QTimer::timeout, this, &UnitsTab::refreshNow);
    // Quiet comes with time, frames or not: the view looks again each second.
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &UnitsTab::markDirty);

    connect(kindBox_, qOverload<int>(&QComboBox::currentIndexChanged), this, &UnitsTab::readFilter);
    connect(addressEdit_, &QLineEdit::textChanged, this, &UnitsTab::readFilter);
    connect(view_, &QTableView::doubleClicked, this, &UnitsTab::chooseRow);
    connect(exportButton_, &QPushButton::clicked, this, &UnitsTab::exportChosen);
    // The dialog sits behind chooseFile_, so exportChosen deals only with a path, which is empty
    // when the operator cancels.
    chooseFile_ = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, tr("Export the units"), proposed,
                                            tr("CSV files (*.csv);;All files (*)"));
    };
    retranslate();
    refreshNow();
}

// The number is that of the whole table at the last refresh, not of the rows the filter lets
// through.
QString UnitsTab::title() const { return tr("U&nits (%1)").arg(count_); }

void UnitsTab::retranslate() {
    kindLabel_->setText(tr("&Kind:"));
    kindBox_->setItemText(kAllKinds, tr("All kinds"));
    kindBox_->setItemText(kUnitsOnly, tr("Units"));
    kindBox_->setItemText(kSensorsOnly, tr("Sensors"));
    addressLabel_->setText(tr("&Address:"));
    addressEdit_->setPlaceholderText(tr("e.g. 012.134"));
    exportButton_->setText(tr("Export &CSV…"));
}

void UnitsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refreshNow();
    }
    PadTab::changeEvent(event);
}

// site_ takes the JSON type of another library, so the object is wrapped under "info" and handed
// over as compact text. It is told even when no TCU is selected; only the redraw is left out then.
void UnitsTab::driverEvent(const QJsonObject& info) {
    QJsonObject message;
    message.insert(QStringLiteral("info"), info);
    site_.observe(jsonx::json::parse(QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString()));
    if (channel_ >= 0) markDirty();
}

// The model is emptied on a change of channel, so that the rows of one TCU are never updated with
// the units of another. Selecting the same channel again keeps the rows, and with them the
// selection and scroll position, and only renews the title text.
void UnitsTab::tcuSelected(const TcuEntry* entry) {
    const int channel = entry ? entry->channel : -1;
    tcuTitle_ = entry ? TcuRef::of(*entry).title() : QString();
    if (channel != channel_) {
        channel_ = channel;
        model_.clear();
    }
    refreshNow();
}

// Copies the GUI's record into the client's and files it under its channel, selected or not, so
// that choosing another TCU later shows what it has heard meanwhile. Only frames of the selected
// channel ask for a redraw. Frames that belong to no unit return early and do not start tick_.
void UnitsTab::hear(int channel, const gui::FrameRecord& record) {
    client::FrameRecord frame;
    frame.channel = channel;
    frame.direction = record.direction.toStdString();
    frame.ip = record.ip;
    frame.hasValue = record.hasValue;
    frame.value = record.value;
    frame.hasRssi = record.hasRssi;
    frame.rssi = record.rssi;
    if (site_.hear(channel, frame, now_()) == client::UnitTable::Heard::NotAUnit) return;
    if (channel == channel_) markDirty();
    if (!tick_.isActive()) tick_.start();
}

void UnitsTab::setQuietAfter(std::chrono::seconds quietAfter) {
    site_.setQuietAfter(quietAfter);
    markDirty();
}

// A running batch_ is not started again: while frames pour in, restarting it each time would put
// the refresh off without end. Many changes within one interval thus share one refresh.
void UnitsTab::markDirty() {
    if (!batch_.isActive()) batch_.start();
}

void UnitsTab::refreshNow() {
    // This refresh covers whatever the pending batch was for, so a direct call does not cause a
    // second one.
    batch_.stop();
    const client::UnitTable* units = table();
    // Hidden, only the title follows; the rows catch up when shown.
    if (isVisible()) {
        // Taken before show, so the columns are fitted only when the model goes from empty to
        // filled, which happens again after a change of TCU.
        const bool first = model_.rowCount() == 0;
        model_.show(units, now_());
        ++refreshes_;
        if (first && model_.rowCount() > 0) view_->resizeColumnsToContents();
    }
    // Counted from the table, because model_ stands still while the tab is hidden and the title
    // must follow all the same.
    const int count = units ? static_cast<int>(units->size()) : 0;
    if (count != count_) {
        count_ = count;
        emit titleChanged();
    }
    if (channel_ < 0) {
        foot_->setText(tr("No TCU selected."));
    } else if (count == 0) {
        foot_->setText(tr("%1 has heard no radio unit yet.").arg(tcuTitle_));
    } else {
        foot_->setText(tr("%1: %2 units, %3 of them quiet. Double-click a sensor to follow it on the instruments.")
                           .arg(tcuTitle_)
                           .arg(count)
                           .arg(isVisible() ? model_.quietCount() : 0));
    }
}

// The widget already counts as visible when this event arrives, so refreshNow fills in the rows it
// left alone while the tab was hidden.
void UnitsTab::showEvent(QShowEvent* event) {
    PadTab::showEvent(event);
    refreshNow();
}

void UnitsTab::readFilter() {
    switch (kindBox_->currentIndex()) {
    case kUnitsOnly: filter_.setKind(client::UnitKind::Unit); break;
    case kSensorsOnly: filter_.setKind(client::UnitKind::Sensor); break;
    default: filter_.setKind(std::nullopt); break;
    }
    filter_.setAddressText(addressEdit_->text());
}

void UnitsTab::chooseRow(const QModelIndex& index) {
    const QModelIndex source = filter_.mapToSource(index);
    if (!source.isValid()) return;
    const client::Unit& unit = model_.unit(source.row());
    // A sensor's second number is its TCU's + 100; the identifier counts modulo 100.
    if (unit.kind == client::UnitKind::Sensor) emit sensorChosen(unit.address[1] % 100);
}

// Writes the rows that pass the filter in the order shown, and the header line even when there are
// none. QSaveFile replaces the target only on commit, so a failed or short write leaves an
// existing file as it was. error may be null.
bool UnitsTab::exportCsv(const QString& path, QString* error) const {
    QByteArray text = QByteArray::fromStdString(client::unitCsvHeader()) + "\n";
    for (int row = 0; row < filter_.rowCount(); ++row) {
        const int source = filter_.mapToSource(filter_.index(row, 0)).row();
        text += QByteArray::fromStdString(client::unitCsvLine(model_.unit(source), model_.quiet(source))) + "\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

void UnitsTab::exportChosen() {
    // Frames still waiting for batch_ are brought into the rows before they are exported.
    refreshNow();
    QString proposed = QStringLiteral("units-%1.csv").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = chooseFile_ ? chooseFile_(proposed) : QString();
    if (path.isEmpty()) return;
    QString why;
    if (exportCsv(path, &why)) return;
    Incident incident;
    incident.severity = Incident::Severity::Error;
    incident.text = tr("The units could not be written to %1: %2").arg(path, why);
    incident.channel = channel_;
    emit this->incident(incident);
}

}  // namespace gui
