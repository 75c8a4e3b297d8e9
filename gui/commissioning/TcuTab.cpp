/*
 * Builds the tab and turns its buttons into driver commands, each sent through commands() under a
 * key such as "ip" or "clock" with a handler that writes the answer into the labels.
 * refreshControls asks busy() for those same keys, so a button's state and the command behind it
 * must agree on the key. A new connection starts both reads, and a change of TCU puts the labels
 * back to their unread state. clockReading_ holds the last clock that could be decoded; it is
 * empty after a change of TCU and after an unreadable answer.
 */
#include "gui/commissioning/TcuTab.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QMessageBox>
#include <QVBoxLayout>

namespace gui {

namespace {

// Stands in a value label until there is an answer to show; tcuChanged puts it back.
const QString kNone = QStringLiteral("–");

}  // namespace

TcuTab::TcuTab(QWidget* parent)
    : CommissioningTab(parent),
      ip_(new QLabel(kNone)),
      mac_(new QLabel(kNone)),
      mode_(new QLabel(kNone)),
      identityRead_(new QLabel),
      clock_(new QLabel(kNone)),
      difference_(new QLabel),
      clockRead_(new QLabel),
      action_(new QLabel),
      readIdentityButton_(new QPushButton(tr("&Read identity"))),
      readClockButton_(new QPushButton(tr("Read &clock"))),
      setClockButton_(new QPushButton(tr("S&et to PC time"))),
      restartButton_(new QPushButton(tr("Rest&art…"))),
      rebootButton_(new QPushButton(tr("Rebo&ot…"))) {
    setObjectName(QStringLiteral("tcuTab"));
    // The values can be marked with the mouse, so that an address can be copied from the window.
    for (QLabel* l : {ip_, mac_, mode_, clock_}) l->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* identity = new QGroupBox(tr("Identity"));
    auto* identityForm = new QFormLayout(identity);
    identityForm->addRow(tr("Network address (ip):"), ip_);
    identityForm->addRow(tr("Radio address (mac):"), mac_);
    identityForm->addRow(tr("Mode:"), mode_);
    auto* identityButtons = new QHBoxLayout;
    identityButtons->addWidget(readIdentityButton_);
    identityButtons->addWidget(identityRead_);
    identityButtons->addStretch();
    identityForm->addRow(identityButtons);

    auto* clockBox = new QGroupBox(tr("Clock"));
    auto* clockForm = new QFormLayout(clockBox);
    clockForm->addRow(tr("TCU clock:"), clock_);
    clockForm->addRow(tr("Difference:"), difference_);
    auto* clockButtons = new QHBoxLayout;
    clockButtons->addWidget(readClockButton_);
    clockButtons->addWidget(setClockButton_);
    clockButtons->addWidget(clockRead_);
    clockButtons->addStretch();
    clockForm->addRow(clockButtons);

    auto* restartBox = new QGroupBox(tr("Restart"));
    auto* restartRow = new QHBoxLayout(restartBox);
    restartRow->addWidget(restartButton_);
    restartRow->addWidget(rebootButton_);
    restartRow->addWidget(action_);
    restartRow->addStretch();

    // Identity and clock side by side, so that the tab fits a small screen.
    auto* boxes = new QHBoxLayout;
    // Equal stretch factors share extra width evenly between the two boxes.
    boxes->addWidget(identity, 1);
    boxes->addWidget(clockBox, 1);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(6, 6, 6, 2);
    layout->addLayout(boxes);
    layout->addWidget(restartBox);
    layout->addStretch();

    connect(readIdentityButton_, &QPushButton::clicked, this, &TcuTab::readIdentity);
    connect(readClockButton_, &QPushButton::clicked, this, &TcuTab::readClock);
    connect(setClockButton_, &QPushButton::clicked, this, &TcuTab::setClockToPc);
    connect(restartButton_, &QPushButton::clicked, this, &TcuTab::restart);
    connect(rebootButton_, &QPushButton::clicked, this, &TcuTab::reboot);
    // Comes last because it uses the buttons made above. Called from the constructor, it runs this
    // class's own version.
    refreshControls();
}

// Works out each button's state afresh from the command state, so it can be called at any time and
// in any order.
void TcuTab::refreshControls() {
    const bool ready = commands().ready();
    const TcuCommands& c = commands();
    // One click sends three commands, so the button waits until all three are done.
    readIdentityButton_->setEnabled(ready && !c.busy("ip") && !c.busy("mac") && !c.busy("mode"));
    // Reading and setting the clock exclude each other: an answer read while the clock is being
    // set could show either the old or the new time.
    readClockButton_->setEnabled(ready && !c.busy("clock") && !c.busy("setClock"));
    setClockButton_->setEnabled(ready && !c.busy("clock") && !c.busy("setClock"));
    // Restart and reboot block each other in the same way, so that only one of them is under way
    // from this tab.
    restartButton_->setEnabled(ready && !c.busy("restart") && !c.busy("reboot"));
    // Reboot also recovers a TCU whose start-up was given up.
    rebootButton_->setEnabled(c.listed() && !c.busy("restart") && !c.busy("reboot"));
}

void TcuTab::tcuConnected() {
    readIdentity();
    readClock();
}

// Removes what was read from the previous TCU, so that its values are not taken for those of the
// new one. Values go back to the dash, notes beside the buttons to nothing.
void TcuTab::tcuChanged() {
    for (QLabel* l : {ip_, mac_, mode_, clock_}) l->setText(kNone);
    for (QLabel* l : {identityRead_, difference_, clockRead_, action_}) l->clear();
    clockReading_.reset();
}

void TcuTab::showIdentityRead() { identityRead_->setText(readAtText(QDateTime::currentDateTime())); }

// Sends three separate commands whose answers each fill one label. Each answer also renews the
// shared time note, which therefore tells when the latest of them came, not when the button was
// pressed.
void TcuTab::readIdentity() {
    commands().send(QStringLiteral("ip"), driverCommand("getIP"), tr("Reading the network address"), [this](const QJsonValue& r) {
        ip_->setText(networkAddressText(r));
        showIdentityRead();
    });
    commands().send(QStringLiteral("mac"), driverCommand("getMAC"), tr("Reading the radio address"), [this](const QJsonValue& r) {
        mac_->setText(radioAddressText(r));
        showIdentityRead();
    });
    commands().send(QStringLiteral("mode"), driverCommand("getMode"), tr("Reading the mode"), [this](const QJsonValue& r) {
        mode_->setText(modeText(r));
        showIdentityRead();
    });
}

void TcuTab::readClock() {
    commands().send(QStringLiteral("clock"), driverCommand("getRTC"), tr("Reading the clock"), [this](const QJsonValue& r) {
        // Taken once, when the answer arrives, so that the difference and the time note rest on
        // the same moment. With the PC at 12:00:00 and the TCU at 12:00:12, differenceSeconds()
        // gives 12, a TCU that is ahead; a negative number means it is behind.
        const QDateTime now = QDateTime::currentDateTime();
        clockReading_ = clockFromResult(r, now);
        clockRead_->setText(readAtText(now));
        // An answer that is no clock also empties clockReading_, so an older difference must not
        // stay on show beside it.
        if (!clockReading_) {
            clock_->setText(tr("unreadable answer"));
            difference_->clear();
            return;
        }
        // The weekday is worked out from the date in tcuTime; the dow field is not used for this
        // text.
        clock_->setText(QLocale().toString(clockReading_->tcuTime, QStringLiteral("dddd, yyyy-MM-dd HH:mm:ss")));
        difference_->setText(clockDifferenceText(clockReading_->differenceSeconds()));
    });
}

void TcuTab::setClockToPc() {
    QJsonObject c = driverCommand("setRTC");
    // The PC's time when the command leaves, to the second.
    c.insert(QStringLiteral("data"), clockData(QDateTime::currentDateTime()));
    commands().send(QStringLiteral("setClock"), c, tr("Setting the clock"), [this](const QJsonValue&) {
        clockRead_->setText(tr("set to PC time %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))));
        // Reads the clock back, so that the tab shows what the TCU now holds and not just what was
        // sent. The note set above gives way to the read time once that answer comes.
        readClock();
    });
}

// Nothing is sent when the question is declined. The time shown is when the command was answered,
// which does not say that the TCU is up again.
void TcuTab::restart() {
    if (!confirm(tr("Restart %1 through its menu? It stops switching until it is up again.").arg(commands().tcu().where())))
        return;
    commands().send(QStringLiteral("restart"), driverCommand("restart"), tr("Restarting the TCU"), [this](const QJsonValue&) {
        action_->setText(tr("restarted %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))));
    });
}

void TcuTab::reboot() {
    if (!confirm(tr("Reboot %1 with a break? It stops switching until it is up again.").arg(commands().tcu().where())))
        return;
    // Needs::Listing goes with the listed() test in refreshControls: this command must also go out
    // to a TCU that is listed but not ready.
    commands().send(QStringLiteral("reboot"), driverCommand("reboot"), tr("Rebooting the TCU"), [this](const QJsonValue&) {
        action_->setText(tr("rebooted %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))));
    }, {}, TcuCommands::Needs::Listing);
}

}  // namespace gui
