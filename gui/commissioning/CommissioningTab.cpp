/*
 * Ties a commissioning tab to the TCU the window follows. A new list or selection arrives in
 * tcuSelected, which points the commands at the entry, tells another TCU from one that only
 * changed its channel, and reads at once or leaves the reading to showEvent. The command object's
 * signals lead to refresh, which enables the controls and looks after the keyboard focus, and to
 * showFoot, which rewrites the line at the foot. A derived tab supplies refreshControls and may
 * override the hooks for a connected or changed TCU.
 */
#include "gui/commissioning/CommissioningTab.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/widgets/ElidedLabel.h"

namespace gui {

CommissioningTab::CommissioningTab(QWidget* parent)
    : PadTab(parent),
      commands_(this),
      body_(new QWidget),
      tcuLabel_(new ElidedLabel),
      activityLabel_(new ElidedLabel) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(body_, 1);
    foot_ = new QHBoxLayout;
    QHBoxLayout* foot = foot_;
    foot->setContentsMargins(9, 0, 9, 4);
    tcuLabel_->setObjectName(QStringLiteral("tcuOfTab"));
    activityLabel_->setObjectName(QStringLiteral("activity"));
    activityLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    foot->addWidget(tcuLabel_, 1);
    foot->addWidget(activityLabel_, 1);
    layout->addLayout(foot);
    connect(&commands_, &TcuCommands::stateChanged, this, &CommissioningTab::refresh);
    connect(&commands_, &TcuCommands::waitingChanged, this, &CommissioningTab::showFoot);
    connect(&commands_, &TcuCommands::incident, this, &PadTab::incident);
}

void CommissioningTab::driverChanged(Driver* driver) {
    commands_.setDriver(driver);
    // With the channel forgotten, a TCU on the same channel counts as just connected under the
    // next driver.
    if (!driver) connectedChannel_ = -1;
}

void CommissioningTab::tcusChanged(const TcuList& list) { tcuSelected(list.find(commands_.channel())); }

void CommissioningTab::tcuSelected(const TcuEntry* entry) {
    commands_.setTcu(entry);
    if (entry) {
        const TcuRef ref = TcuRef::of(*entry);
        // The values stay with their TCU across a new channel number; a TCU
        // known by nothing but its channel is the one on that channel.
        const bool same = tcu_.sameTcu(ref) || (!tcu_.identifies() && tcu_.channel == ref.channel);
        // The first TCU followed is no change: with no identity and channel -1 there are no values
        // of an earlier one to drop.
        const bool changed = !same && (tcu_.identifies() || tcu_.channel >= 0);
        tcu_ = ref;
        if (changed) tcuChanged();
    }
    showFoot();
    const int connected = entry && entry->state == TcuState::Connected ? entry->channel : -1;
    // Channel 3 reported as connected twice counts once; 3 then 5, or 3, -1, 3, counts again.
    const bool justConnected = connected >= 0 && connected != connectedChannel_;
    connectedChannel_ = connected;
    // A read put off for a hidden tab lapses when its TCU is no longer connected.
    if (connected < 0) readOnShow_ = false;
    if (!justConnected || !commands_.ready()) return;
    // Reading costs the TCU's time; a tab nobody looks at waits until shown.
    if (isVisible()) tcuConnected();
    else readOnShow_ = true;
}

void CommissioningTab::showEvent(QShowEvent* event) {
    PadTab::showEvent(event);
    if (readOnShow_ && commands_.ready()) {
        readOnShow_ = false;
        tcuConnected();
    }
}

QString CommissioningTab::tcuText() const {
    if (tcu_.channel < 0 && !tcu_.identifies()) return tr("No TCU");
    QString text = tcu_.port.isEmpty() ? tcu_.title() : tr("%1 on %2").arg(tcu_.title(), tcu_.port);
    if (commands_.channel() < 0) text += QStringLiteral(" ") + tr("(not listed now)");
    return text;
}

void CommissioningTab::showFoot() {
    tcuLabel_->setText(tcuText());
    const QString waiting = commands_.waitingText();
    activityLabel_->setText(waiting.isEmpty() ? commands_.lastFailure() : waiting);
    // The line is shared by the lengths of the two texts: each shows whole
    // when both fit, and an empty one leaves the other the whole line.
    const QFontMetrics metrics = tcuLabel_->fontMetrics();
    foot_->setStretchFactor(tcuLabel_, std::max(1, metrics.horizontalAdvance(tcuLabel_->text())));
    foot_->setStretchFactor(activityLabel_, std::max(1, metrics.horizontalAdvance(activityLabel_->text())));
}

void CommissioningTab::refresh() {
    // The focus is compared before and after refreshControls, because Qt moves it off a widget
    // that gets disabled. Only a move whose old widget is now disabled counts as caused here.
    QWidget* before = QApplication::focusWidget();
    refreshControls();
    QWidget* after = QApplication::focusWidget();
    const bool movedByDisabling = before && before != after && !before->isEnabled();
    if (focusHome_) {
        // Another control went busy under the focus: it moved on again.
        if (movedByDisabling && before == focusMovedTo_) focusMovedTo_ = after;
        if (focusHome_->isEnabled() && focusHome_->isVisible()) {
            // The focus goes back only if it is nowhere or still where Qt put it. Either way both
            // pointers are then cleared, so a later refresh cannot pull the operator back.
            if (!after || after == focusMovedTo_) focusHome_->setFocus(Qt::OtherFocusReason);
            focusHome_.clear();
            focusMovedTo_.clear();
        }
    } else if (movedByDisabling && isAncestorOf(before)) {
        focusHome_ = before;
        focusMovedTo_ = after;
    }
    showFoot();
}

bool CommissioningTab::confirm(const QString& question) {
    // Cancel is the default button, so a stray Enter does not confirm.
    return QMessageBox::question(this, tr("Confirm"), question, QMessageBox::Yes | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Yes;
}

QString CommissioningTab::readAtText(const QDateTime& when) {
    return tr("read %1").arg(when.toString(QStringLiteral("HH:mm:ss")));
}

QString CommissioningTab::writtenAtText(const QDateTime& when) {
    return tr("written %1").arg(when.toString(QStringLiteral("HH:mm:ss")));
}

void CommissioningTab::setUpGroupTable(QTableWidget* table, const QString& header, const QStringList& rowLabels) {
    table->setHorizontalHeaderLabels({header});
    table->setVerticalHeaderLabels(rowLabels);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    // Each row gets its item here, so the table must already have its rows; ProgramTab uses these
    // items without a null check.
    for (int row = 0; row < table->rowCount(); ++row) table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("–")));
}

}  // namespace gui
