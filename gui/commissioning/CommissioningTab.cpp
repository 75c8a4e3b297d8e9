#include "gui/commissioning/CommissioningTab.h"

namespace gui {

CommissioningTab::CommissioningTab(QWidget* parent) : PadTab(parent), commands_(this) {
    connect(&commands_, &TcuCommands::stateChanged, this, [this] { refreshControls(); });
    connect(&commands_, &TcuCommands::incident, this, &PadTab::incident);
}

void CommissioningTab::driverChanged(Driver* driver) {
    commands_.setDriver(driver);
    if (!driver) connectedChannel_ = -1;
}

void CommissioningTab::tcusChanged(const TcuList& list) { tcuSelected(list.find(commands_.channel())); }

void CommissioningTab::tcuSelected(const TcuEntry* entry) {
    commands_.setTcu(entry);
    const int channel = entry ? entry->channel : -1;
    if (channel != channel_) {
        channel_ = channel;
        tcuChanged();
    }
    const int connected = entry && entry->state == TcuState::Connected ? entry->channel : -1;
    const bool justConnected = connected >= 0 && connected != connectedChannel_;
    connectedChannel_ = connected;
    if (justConnected && commands_.ready()) tcuConnected();
}

QString CommissioningTab::readAtText(const QDateTime& when) {
    return tr("read %1").arg(when.toString(QStringLiteral("HH:mm:ss")));
}

QString CommissioningTab::writtenAtText(const QDateTime& when) {
    return tr("written %1").arg(when.toString(QStringLiteral("HH:mm:ss")));
}

}  // namespace gui
