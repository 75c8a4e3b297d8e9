/*
 * Shows the load of each group in a one-column table and sends the commands that list, write or
 * clear it. The buttons send under the one key "program", and refreshControls disables them
 * together while that key is busy. The table changes when a result arrives, not when a button is
 * pressed, and showWatts puts each value in its cell both as text and as a number. Selecting a row
 * copies that number into the edit fields, ready for writeGroup.
 */
#include "gui/commissioning/ProgramTab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QMessageBox>
#include <QVBoxLayout>

namespace gui {

ProgramTab::ProgramTab(QWidget* parent)
    : CommissioningTab(parent),
      table_(new QTableWidget(kGroups, 1)),
      group_(new QSpinBox),
      watts_(new QSpinBox),
      status_(new QLabel),
      downloadButton_(new QPushButton(tr("&Download"))),
      writeButton_(new QPushButton(tr("&Write group"))),
      clearButton_(new QPushButton(tr("&Clear…"))) {
    setObjectName(QStringLiteral("programTab"));
    QStringList groups;
    for (int g = 1; g <= kGroups; ++g) groups << tr("Group %1").arg(g);
    setUpGroupTable(table_, tr("Load"), groups);
    group_->setRange(1, kGroups);
    group_->setPrefix(tr("group "));
    watts_->setRange(0, 65535);
    watts_->setSuffix(QStringLiteral(" W"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(downloadButton_);
    buttons->addWidget(clearButton_);
    buttons->addWidget(status_, 1);
    auto* edit = new QHBoxLayout;
    edit->addWidget(group_);
    edit->addWidget(watts_);
    edit->addWidget(writeButton_);
    edit->addStretch();
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(6, 6, 6, 2);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    layout->addLayout(edit);

    connect(downloadButton_, &QPushButton::clicked, this, &ProgramTab::download);
    connect(writeButton_, &QPushButton::clicked, this, &ProgramTab::writeGroup);
    connect(clearButton_, &QPushButton::clicked, this, &ProgramTab::clear);
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the table has no current cell.
        if (row < 0) return;
        group_->setValue(row + 1);
        const QVariant v = table_->item(row, 0)->data(Qt::UserRole);
        // A cell without a stored number has not been read yet, so the watts field keeps what the
        // operator typed.
        if (v.isValid()) watts_->setValue(static_cast<int>(v.toLongLong()));
    });
    // The buttons start out in the right state without waiting for the first signal from the
    // commands.
    refreshControls();
}

void ProgramTab::refreshControls() {
    const bool free = commands().ready() && !commands().busy("program");
    for (QPushButton* b : {downloadButton_, writeButton_, clearButton_}) b->setEnabled(free);
}

void ProgramTab::tcuChanged() {
    for (int g = 0; g < kGroups; ++g) {
        table_->item(g, 0)->setText(QStringLiteral("–"));
        // The stored number must go with the text, or selecting the row would still load the last
        // TCU's watts into the edit field.
        table_->item(g, 0)->setData(Qt::UserRole, QVariant());
    }
    status_->clear();
}

void ProgramTab::showWatts(int group, long watts) {
    // Groups count from 1 and rows from 0: group 5 is row 4.
    QTableWidgetItem* item = table_->item(group - 1, 0);
    item->setText(watts == 0 ? tr("none") : tr("%1 W").arg(watts));
    // Zero reads "none" but is stored as 0, so selecting that row sets the field to 0, unlike an
    // unread row. The cast is there because QVariant has no constructor for long.
    item->setData(Qt::UserRole, static_cast<qlonglong>(watts));
}

void ProgramTab::download() {
    commands().send(QStringLiteral("program"), driverCommand("PCdownload"), tr("Downloading the program"), [this](const QJsonValue& r) {
        QStringList unread;
        // Lines that cannot be understood are collected and named in the status; the table is
        // filled all the same.
        const auto watts = wattsFromListing(r, &unread);
        for (int g = 0; g < kGroups; ++g) showWatts(g + 1, watts[static_cast<std::size_t>(g)]);
        QString text = readAtText(QDateTime::currentDateTime());
        if (!unread.isEmpty()) text += QStringLiteral("; ") + tr("lines not understood: %1").arg(unread.join(QStringLiteral(" | ")));
        status_->setText(text);
    });
}

void ProgramTab::writeGroup() {
    const int group = group_->value();
    const int watts = watts_->value();
    QJsonObject c = driverCommand("setPC");
    QJsonObject data;
    data.insert(QStringLiteral("grNo"), group);
    data.insert(QStringLiteral("watt"), watts);
    c.insert(QStringLiteral("data"), data);
    // Group and watts are captured by value, since the operator may change the fields before the
    // answer comes. The cell then shows what was sent, not a value read back.
    commands().send(QStringLiteral("program"), c, tr("Writing the load of group %1").arg(group), [this, group, watts](const QJsonValue&) {
        showWatts(group, watts);
        status_->setText(tr("group %1 %2").arg(group).arg(writtenAtText(QDateTime::currentDateTime())));
    });
}

void ProgramTab::clear() {
    if (!confirm(tr("Clear the whole program table of %1?").arg(commands().tcu().where()))) return;
    commands().send(QStringLiteral("program"), driverCommand("PCclear"), tr("Clearing the program"), [this](const QJsonValue&) {
        // The cells are set to 0, not to the dash, because the content of the table is now known.
        for (int g = 0; g < kGroups; ++g) showWatts(g + 1, 0);
        status_->setText(tr("cleared %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))));
    });
}

}  // namespace gui
