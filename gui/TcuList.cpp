/*
 * Turns the driver's information events into one vector of entries, sorted by channel, and a
 * driver phase, and words both for display. The events that introduce a channel look it up first,
 * and add an entry and sort again when there is none; the others only change entries that exist.
 * TcuRef copies an entry's identity out of the vector, so that the same device can be found later
 * under another channel number. The text functions share no state with the list.
 */
#include "gui/TcuList.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

#include "gui/driver/JsonValues.h"
#include "protocol/FixedTexts.h"

namespace gui {

// The pointer leads into the vector, so it holds only until the next call that adds, sorts or
// clears entries; look the entry up again rather than keep it.
const TcuEntry* TcuList::find(int channel) const {
    for (const TcuEntry& e : entries_)
        if (e.channel == channel) return &e;
    return nullptr;
}

TcuEntry* TcuList::findMutable(int channel) {
    for (TcuEntry& e : entries_)
        if (e.channel == channel) return &e;
    return nullptr;
}

void TcuList::sort() {
    // Sorting moves entries, so a pointer taken before may name another channel afterwards.
    // Channels are unique, since each insertion follows a failed lookup, and so the order of equal
    // elements does not matter.
    std::sort(entries_.begin(), entries_.end(),
              [](const TcuEntry& a, const TcuEntry& b) { return a.channel < b.channel; });
}

void TcuList::reset() {
    driverState_ = DriverState::Starting;
    entries_.clear();
}

void TcuList::channels(const QJsonArray& list) {
    // A list re-sent after init_done must not put a ready driver back to initialising.
    if (driverState_ != DriverState::Ready) driverState_ = DriverState::Initialising;
    for (const QJsonValue& item : list) {
        const QJsonObject obj = item.toObject();
        const int channel = jsonInt(obj.value(QStringLiteral("channel")), -1);
        // Qt turns an item that is no object into an empty one. A negative channel skips just that
        // item; the rest of the list still counts.
        if (channel < 0) continue;
        const QJsonObject port = obj.value(QStringLiteral("port")).toObject();
        TcuEntry* entry = findMutable(channel);
        if (!entry) {
            TcuEntry fresh;
            fresh.channel = channel;
            entries_.push_back(fresh);
            sort();
            // push_back may reallocate and sort may move the new entry, so it has to be looked up
            // again. It is found for certain, as it was just added.
            entry = findMutable(channel);
        }
        // contains() tells a missing key from an empty value: a key left out keeps what is stored,
        // an empty text that was sent replaces it.
        if (port.contains(QStringLiteral("name"))) entry->port = port.value(QStringLiteral("name")).toString();
        if (port.contains(QStringLiteral("desc")))
            entry->description = port.value(QStringLiteral("desc")).toString();
        if (port.contains(QStringLiteral("serial"))) entry->serial = port.value(QStringLiteral("serial")).toString();
        // A mark of false does not revive a lost entry; only connected() does that.
        if (obj.value(QStringLiteral("lost")).toBool()) entry->state = TcuState::Lost;
    }
}

void TcuList::connected(int channel, int address1, int address2, bool rm, const QString& port, const QString& mac) {
    TcuEntry* entry = findMutable(channel);
    if (!entry) {
        TcuEntry fresh;
        fresh.channel = channel;
        entries_.push_back(fresh);
        sort();
        entry = findMutable(channel);
    }
    entry->hasAddress = true;
    entry->address1 = address1;
    entry->address2 = address2;
    entry->rm = rm;
    // An empty port or radio address means that the event brought none, so the stored one stays.
    // The two address numbers above are replaced on each connection.
    if (!port.isEmpty()) entry->port = port;
    if (!mac.isEmpty()) entry->mac = mac;
    entry->state = TcuState::Connected;
    // Traces of an earlier loss or timeout must go, or the new connection would at once be shown
    // as "not answering".
    entry->lostReason.clear();
    entry->notAnswering = false;
}

bool TcuList::setAnswering(int channel, bool answering) {
    TcuEntry* entry = findMutable(channel);
    // The field holds the opposite of the argument: with notAnswering false and answering true,
    // both sides are false, nothing changes and the result is false.
    if (!entry || entry->notAnswering == !answering) return false;
    entry->notAnswering = !answering;
    return true;
}

const TcuEntry* TcuList::find(const TcuRef& ref) const {
    // The comparison builds a TcuRef from each entry, so the factory's serial is dropped on the
    // list's side too. The first match in channel order wins.
    for (const TcuEntry& e : entries_)
        if (ref.sameTcu(e)) return &e;
    return nullptr;
}

bool TcuList::lost(int channel, const QString& port, const QString& reason) {
    TcuEntry* entry = findMutable(channel);
    if (!entry) return false;
    if (!port.isEmpty()) entry->port = port;
    entry->state = TcuState::Lost;
    // The addresses stay in the entry, so that a lost TCU can still be named by them.
    entry->lostReason = reason;
    return true;
}

void TcuList::initDone() {
    driverState_ = DriverState::Ready;
    // Connected and lost entries keep their state. Giving up is not final: a later connected()
    // makes the entry connected.
    for (TcuEntry& e : entries_)
        if (e.state == TcuState::Initialising) e.state = TcuState::GivenUp;
}

QString driverStateText(DriverState state) {
    switch (state) {
    case DriverState::Starting:
        return QCoreApplication::translate("TcuList", "starting");
    case DriverState::SearchingPorts:
        return QCoreApplication::translate("TcuList", "searching ports");
    case DriverState::Initialising:
        return QCoreApplication::translate("TcuList", "initialising");
    case DriverState::Ready:
        return QCoreApplication::translate("TcuList", "ready");
    case DriverState::Stopped:
        return QCoreApplication::translate("TcuList", "stopped");
    }
    return QString();
}

QString tcuStateText(TcuState state) {
    switch (state) {
    case TcuState::Initialising:
        return QCoreApplication::translate("TcuList", "initialising");
    case TcuState::Connected:
        return QCoreApplication::translate("TcuList", "connected");
    case TcuState::Lost:
        return QCoreApplication::translate("TcuList", "lost");
    case TcuState::GivenUp:
        return QCoreApplication::translate("TcuList", "given up");
    }
    return QString();
}

QString tcuStateText(const TcuEntry& entry) {
    // The mark counts only while connected; a TCU that timed out and was then lost reads "lost".
    if (entry.state == TcuState::Connected && entry.notAnswering)
        return QCoreApplication::translate("TcuList", "not answering");
    return tcuStateText(entry.state);
}

TcuRef TcuRef::of(const TcuEntry& entry) {
    TcuRef ref;
    // The factory's serial, which many bridges keep, names no one TCU.
    ref.serial = entry.serial == QLatin1String(protocol::kFactorySerial) ? QString() : entry.serial;
    ref.mac = entry.mac;
    ref.address = addressText(entry);
    ref.port = entry.port;
    ref.channel = entry.channel;
    return ref;
}

bool TcuRef::sameTcu(const TcuRef& other) const {
    // When both sides have a serial it decides alone: different serials mean different devices,
    // even with equal radio addresses. If one side lacks it, the radio addresses decide, and two
    // references without a common kind of identity never match.
    if (!serial.isEmpty() && !other.serial.isEmpty()) return serial == other.serial;
    if (!mac.isEmpty() && !other.mac.isEmpty()) return mac == other.mac;
    return false;
}

QString TcuRef::title() const {
    const QString name = address.isEmpty()
                             ? QCoreApplication::translate("TcuList", "TCU on channel %1").arg(channel)
                             : QCoreApplication::translate("TcuList", "TCU %1").arg(address);
    if (serial.isEmpty()) return name;
    // Giving both texts to one arg() call fills the places in a single pass, so a "%2" inside the
    // name would not be taken for a place.
    return QCoreApplication::translate("TcuList", "%1, serial %2").arg(name, serial);
}

QString TcuRef::where() const {
    if (address.isEmpty() && port.isEmpty())
        return QCoreApplication::translate("TcuList", "TCU on channel %1").arg(channel);
    if (address.isEmpty()) return QCoreApplication::translate("TcuList", "TCU on %1").arg(port);
    if (port.isEmpty()) return QCoreApplication::translate("TcuList", "TCU %1 on channel %2").arg(address).arg(channel);
    return QCoreApplication::translate("TcuList", "TCU %1 on %2").arg(address, port);
}

QString networkAddressText(const QJsonValue& address) {
    QStringList parts;
    // Three is the least width: 7 becomes "007", while 1234 stays whole. A value that is no array
    // gives no parts and so an empty text.
    for (const QJsonValue& n : address.toArray()) parts << QStringLiteral("%1").arg(jsonInt(n), 3, 10, QLatin1Char('0'));
    return parts.join(QLatin1Char('.'));
}

QString radioAddressText(const QJsonValue& address) {
    QStringList parts;
    for (const QJsonValue& n : address.toArray()) parts << QStringLiteral("%1").arg(jsonInt(n), 2, 10, QLatin1Char('0'));
    return parts.join(QLatin1Char('-'));
}

QString addressText(const TcuEntry& entry) {
    // Both numbers start at 0, so without the flag an unknown address would read "000.000".
    if (!entry.hasAddress) return QString();
    return QStringLiteral("%1.%2")
        .arg(entry.address1, 3, 10, QLatin1Char('0'))
        .arg(entry.address2, 3, 10, QLatin1Char('0'));
}

}  // namespace gui
