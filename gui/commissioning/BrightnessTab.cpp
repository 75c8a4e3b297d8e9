/*
 * Builds the brightness tab and turns a button press into at most one driver command. An action
 * passes commands().send a key, the command, a text for the operator and a handler that shows the
 * result. Reading and writing the same value share a key, by which refreshControls switches off
 * just the buttons of a running command. The table keeps each group's number behind its text, and
 * choosing a row copies it into the editors. When the TCU changes, the values shown for the
 * previous one are cleared.
 */
#include "gui/commissioning/BrightnessTab.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QVBoxLayout>

namespace gui {

namespace {

// Local time of day, taken when the handler calls it.
QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")); }

}  // namespace

// The widgets start without a parent. Adding them to the layouts of the group boxes, and those to
// the layout of body(), hands them to Qt, which deletes them with the tab.
BrightnessTab::BrightnessTab(QWidget* parent)
    : CommissioningTab(parent),
      fixedTable_(new QTableWidget(kGroups, 1)),
      group_(new QSpinBox),
      fixedValue_(new QSpinBox),
      maximum_(new QSpinBox),
      controlSetting_(new QLineEdit),
      unitAddress_(new QLineEdit),
      unitValue_(new QSpinBox),
      fixedRead_(new QLabel),
      maximumRead_(new QLabel),
      controlSettingRead_(new QLabel),
      unitStatus_(new QLabel),
      debugStatus_(new QLabel),
      readFixedButton_(new QPushButton(tr("Read &all"))),
      writeFixedButton_(new QPushButton(tr("&Write group"))),
      readMaximumButton_(new QPushButton(tr("&Read maximum"))),
      writeMaximumButton_(new QPushButton(tr("Write maxim&um"))),
      readCsButton_(new QPushButton(tr("Rea&d setting"))),
      writeCsButton_(new QPushButton(tr("Write settin&g"))),
      unitButton_(new QPushButton(tr("S&et"))),
      debugOnButton_(new QPushButton(tr("Debug &on"))),
      debugOffButton_(new QPushButton(tr("Debug o&ff"))) {
    setObjectName(QStringLiteral("brightnessTab"));

    QStringList groups;
    for (int g = 1; g <= kGroups; ++g) groups << tr("Group %1").arg(g);
    // The row handler, showFixed and tcuChanged use item(row, 0) without a null test, so each row
    // needs its item before any of them runs.
    setUpGroupTable(fixedTable_, tr("Fixed value"), groups);
    // The range matches the table's rows, so showFixed finds a row for any group that can be
    // written.
    group_->setRange(1, kGroups);
    group_->setPrefix(tr("group "));
    // Qt shows the special text in place of the minimum, so -1 reads "not fixed" and is sent as -1
    // like any other value.
    fixedValue_->setRange(-1, 100);
    fixedValue_->setSuffix(QStringLiteral(" %"));
    fixedValue_->setSpecialValueText(tr("not fixed"));
    // -1 stands for "not read yet": a value the TCU never gave must not be
    // written back by one click.
    maximum_->setRange(-1, 100);
    maximum_->setSuffix(QStringLiteral(" %"));
    maximum_->setSpecialValueText(tr("not read"));
    // A new spin box holds 0, which would count here as a maximum of 0 % that was read and may be
    // written.
    maximum_->setValue(-1);
    controlSetting_->setMaxLength(16);
    unitAddress_->setPlaceholderText(QStringLiteral("a.b.c.d"));
    // This scale is not a percentage: 128 is about half brightness. The number is sent as it
    // stands, with no conversion.
    unitValue_->setRange(0, 255);

    auto* fixedBox = new QGroupBox(tr("Fixed values"));
    auto* fixedLayout = new QVBoxLayout(fixedBox);
    fixedLayout->addWidget(fixedTable_);
    auto* fixedRow = new QHBoxLayout;
    fixedRow->addWidget(readFixedButton_);
    fixedRow->addWidget(fixedRead_, 1);
    fixedLayout->addLayout(fixedRow);
    auto* fixedEdit = new QHBoxLayout;
    fixedEdit->addWidget(group_);
    fixedEdit->addWidget(fixedValue_);
    fixedEdit->addWidget(writeFixedButton_);
    fixedEdit->addStretch();
    fixedLayout->addLayout(fixedEdit);

    auto* settingsBox = new QGroupBox(tr("Settings"));
    auto* settings = new QGridLayout(settingsBox);
    settings->addWidget(new QLabel(tr("Maximum brightness:")), 0, 0);
    settings->addWidget(maximum_, 0, 1);
    settings->addWidget(readMaximumButton_, 0, 2);
    settings->addWidget(writeMaximumButton_, 0, 3);
    settings->addWidget(maximumRead_, 1, 1, 1, 3);
    settings->addWidget(new QLabel(tr("Control setting:")), 2, 0);
    settings->addWidget(controlSetting_, 2, 1);
    settings->addWidget(readCsButton_, 2, 2);
    settings->addWidget(writeCsButton_, 2, 3);
    settings->addWidget(controlSettingRead_, 3, 1, 1, 3);
    // Full screen, the room left goes beside the buttons, not into the
    // fields of a percentage and a short setting.
    settings->setColumnStretch(4, 1);

    auto* unitBox = new QGroupBox(tr("One unit"));
    auto* unit = new QGridLayout(unitBox);
    unit->addWidget(new QLabel(tr("Address:")), 0, 0);
    unit->addWidget(unitAddress_, 0, 1, 1, 2);
    unit->addWidget(new QLabel(tr("Brightness (0-255):")), 1, 0);
    unit->addWidget(unitValue_, 1, 1);
    unit->addWidget(unitButton_, 1, 2);
    unit->addWidget(unitStatus_, 1, 3);
    unit->setColumnStretch(3, 1);
    unitStatus_->setWordWrap(true);

    // The debug output is one more setting of the TCU's.
    settings->addWidget(new QLabel(tr("Debug output:")), 4, 0);
    settings->addWidget(debugOnButton_, 4, 2);
    settings->addWidget(debugOffButton_, 4, 3);
    settings->addWidget(debugStatus_, 5, 1, 1, 3);

    // Compact rows, so that the tab fits a window on a 1024 x 600 screen.
    for (QLayout* l : {static_cast<QLayout*>(settings), static_cast<QLayout*>(unit),
                       static_cast<QLayout*>(fixedLayout)}) {
        l->setContentsMargins(6, 4, 6, 4);
        l->setSpacing(4);
    }
    auto* left = new QVBoxLayout;
    // The stretch gives the spare height to the table of groups, while the unit box keeps its own.
    left->addWidget(fixedBox, 1);
    left->addWidget(unitBox);
    auto* right = new QVBoxLayout;
    right->addWidget(settingsBox);
    right->addStretch();
    auto* layout = new QHBoxLayout(body());
    layout->setContentsMargins(6, 6, 6, 2);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);

    connect(readFixedButton_, &QPushButton::clicked, this, &BrightnessTab::readFixed);
    connect(writeFixedButton_, &QPushButton::clicked, this, &BrightnessTab::writeFixed);
    connect(readMaximumButton_, &QPushButton::clicked, this, &BrightnessTab::readMaximum);
    connect(writeMaximumButton_, &QPushButton::clicked, this, &BrightnessTab::writeMaximum);
    // The write button depends on the value in the editor, so each change, typed or read from the
    // TCU, must refresh the buttons.
    connect(maximum_, qOverload<int>(&QSpinBox::valueChanged), this, &BrightnessTab::refreshControls);
    connect(readCsButton_, &QPushButton::clicked, this, &BrightnessTab::readControlSetting);
    connect(writeCsButton_, &QPushButton::clicked, this, &BrightnessTab::writeControlSetting);
    connect(unitButton_, &QPushButton::clicked, this, &BrightnessTab::setUnitBrightness);
    connect(debugOnButton_, &QPushButton::clicked, this, [this] { setDebug(true); });
    connect(debugOffButton_, &QPushButton::clicked, this, [this] { setDebug(false); });
    // Choosing a group's row puts it in the editors.
    connect(fixedTable_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the table has no current cell.
        if (row < 0) return;
        // Rows count from 0 and groups from 1: row 4 selects group 5.
        group_->setValue(row + 1);
        const QVariant v = fixedTable_->item(row, 0)->data(Qt::UserRole);
        // A group not yet read has no number to copy. One read as not fixed holds -1, which is
        // valid and shows as "not fixed".
        if (v.isValid()) fixedValue_->setValue(v.toInt());
    });
    // Buttons start enabled in Qt; this sets them by the state of the commands before the tab is
    // used.
    refreshControls();
}

// The keys must be the very texts that the send calls use, or a button would stay enabled while
// its own command runs.
void BrightnessTab::refreshControls() {
    const TcuCommands& c = commands();
    const bool ready = c.ready();
    readFixedButton_->setEnabled(ready && !c.busy("fixed"));
    writeFixedButton_->setEnabled(ready && !c.busy("fixed"));
    readMaximumButton_->setEnabled(ready && !c.busy("maximum"));
    // At -1, not read, the button stays off, so a click can send only 0 to 100.
    writeMaximumButton_->setEnabled(ready && !c.busy("maximum") && maximum_->value() >= 0);
    readCsButton_->setEnabled(ready && !c.busy("cs"));
    writeCsButton_->setEnabled(ready && !c.busy("cs"));
    unitButton_->setEnabled(ready && !c.busy("unit"));
    debugOnButton_->setEnabled(ready && !c.busy("debug"));
    debugOffButton_->setEnabled(ready && !c.busy("debug"));
}

void BrightnessTab::tcuChanged() {
    for (int g = 0; g < kGroups; ++g) {
        fixedTable_->item(g, 0)->setText(QStringLiteral("–"));
        // An invalid variant marks a group as not read. Neither 0 nor -1 could do so, as one is a
        // real percentage and the other means not fixed.
        fixedTable_->item(g, 0)->setData(Qt::UserRole, QVariant());
    }
    for (QLabel* l : {fixedRead_, maximumRead_, controlSettingRead_, unitStatus_, debugStatus_}) l->clear();
    // The editors showed the previous TCU's values; writing them to this one
    // would be a surprise.
    maximum_->setValue(-1);
    controlSetting_->clear();
    // setValue(-1) above raises a signal only if the value was different, so the buttons are
    // refreshed here in any case.
    refreshControls();
}

// The group counts from 1, so group 16 is row 15; a group outside 1 to kGroups has no item. Text
// and number are set together, so that choosing the row loads what it shows.
void BrightnessTab::showFixed(int group, int percent) {
    QTableWidgetItem* item = fixedTable_->item(group - 1, 0);
    item->setText(fixedText(percent));
    item->setData(Qt::UserRole, percent);
}

// The text can hold what the operator typed, as with a refused control setting. Escaping shows a
// "<" as itself instead of reading it as markup.
void BrightnessTab::problem(QLabel* where, const QString& text) {
    where->setText(QStringLiteral("<span style='color:#b00020'>%1</span>").arg(text.toHtmlEscaped()));
}

void BrightnessTab::readFixed() {
    commands().send(QStringLiteral("fixed"), driverCommand("getFixed"), tr("Reading the fixed values"), [this](const QJsonValue& r) {
        const auto values = fixedFromResult(r);
        if (!values) {
            // The table is left as it was, so a bad answer never fills only some of its rows.
            problem(fixedRead_, tr("The TCU's answer holds no 16 values."));
            return;
        }
        // The array counts from 0: its first value belongs to group 1.
        for (int g = 0; g < kGroups; ++g) showFixed(g + 1, (*values)[static_cast<std::size_t>(g)]);
        fixedRead_->setText(readAtText(QDateTime::currentDateTime()));
    });
}

void BrightnessTab::writeFixed() {
    // Both numbers are copied before sending, since the editors may change before the handler runs
    // and the table must show what was sent.
    const int group = group_->value();
    const int percent = fixedValue_->value();
    QJsonObject data;
    data.insert(QStringLiteral("grNo"), group);
    data.insert(QStringLiteral("br"), percent);
    commands().send(QStringLiteral("fixed"), driverCommand("setFixed", data), tr("Writing the fixed value of group %1").arg(group),
                    [this, group, percent](const QJsonValue&) {
                        // The table takes the value that was sent; the group is not read back.
                        showFixed(group, percent);
                        fixedRead_->setText(tr("group %1 %2").arg(group).arg(writtenAtText(QDateTime::currentDateTime())));
                    });
}

void BrightnessTab::readMaximum() {
    commands().send(QStringLiteral("maximum"), driverCommand("getMaxBr"), tr("Reading the maximum brightness"),
                    [this](const QJsonValue& r) {
                        // Reading 80 changes the editor from -1 to 80, and the signal of that
                        // change lets the write button come on.
                        maximum_->setValue(r.toInt());
                        // arg() replaces only a "%" followed by a digit, so the lone one stays as
                        // the percent sign: 80 gives "80 %" and then the time text.
                        maximumRead_->setText(tr("%1 % %2").arg(r.toInt()).arg(readAtText(QDateTime::currentDateTime())));
                    });
}

void BrightnessTab::writeMaximum() {
    // The editor must hold 0 or more here. The disabled button sees to that for a click, but this
    // method does not test it itself.
    const int percent = maximum_->value();
    commands().send(QStringLiteral("maximum"), driverCommand("setMaxBr", percent), tr("Writing the maximum brightness"),
                    [this, percent](const QJsonValue&) {
                        maximumRead_->setText(tr("%1 % %2").arg(percent).arg(writtenAtText(QDateTime::currentDateTime())));
                    });
}

void BrightnessTab::readControlSetting() {
    commands().send(QStringLiteral("cs"), driverCommand("getCS"), tr("Reading the control setting"), [this](const QJsonValue& r) {
        // The editor gets the setting as well as the label, so it can be changed from what the TCU
        // holds and written back.
        controlSetting_->setText(r.toString());
        controlSettingRead_->setText(tr("%1 %2").arg(r.toString(), readAtText(QDateTime::currentDateTime())));
    });
}

void BrightnessTab::writeControlSetting() {
    const QString text = controlSetting_->text();
    const QString wrong = controlSettingProblem(text);
    // An empty text means that the setting is acceptable. Otherwise nothing is sent, and the
    // editor keeps the text for correction.
    if (!wrong.isEmpty()) {
        problem(controlSettingRead_, wrong);
        return;
    }
    commands().send(QStringLiteral("cs"), driverCommand("setCS", text), tr("Writing the control setting"),
                    [this, text](const QJsonValue& r) {
                        // The TCU answers #err for a setting it does not take.
                        if (r.toInt() != 0) {
                            problem(controlSettingRead_, tr("The TCU refused the control setting \"%1\".").arg(text));
                            return;
                        }
                        controlSettingRead_->setText(tr("%1 %2").arg(text, writtenAtText(QDateTime::currentDateTime())));
                    });
}

void BrightnessTab::setUnitBrightness() {
    QString wrong;
    const auto address = unitAddress(unitAddress_->text(), &wrong);
    // Without an address no command is sent, and the reason takes the place of the last result.
    if (!address) {
        problem(unitStatus_, wrong);
        return;
    }
    QJsonArray ip;
    // The address goes out as an array of numbers, not as the text typed.
    for (const int n : *address) ip.append(n);
    QJsonObject data;
    data.insert(QStringLiteral("ip"), ip);
    data.insert(QStringLiteral("br"), unitValue_->value());
    // The handler names the unit and value that were sent, even if the fields have changed by
    // then.
    const QString shown = unitAddress_->text().trimmed();
    const int value = unitValue_->value();
    commands().send(QStringLiteral("unit"), driverCommand("setBR", data), tr("Setting the brightness of unit %1").arg(shown),
                    [this, shown, value](const QJsonValue&) {
                        unitStatus_->setText(tr("unit %1 set to %2 at %3").arg(shown).arg(value).arg(now()));
                    });
}

void BrightnessTab::setDebug(bool on) {
    // On and off share one key, so both buttons are disabled while either command runs.
    commands().send(QStringLiteral("debug"), driverCommand(on ? "debugOn" : "debugOff"),
                    on ? tr("Switching debug output on") : tr("Switching debug output off"), [this, on](const QJsonValue&) {
                        // The time is that of the handler's run, not of the click.
                        debugStatus_->setText(on ? tr("debug output on since %1").arg(now())
                                                 : tr("debug output off since %1").arg(now()));
                    });
}

}  // namespace gui
