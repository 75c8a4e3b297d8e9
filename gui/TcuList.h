// What VarnoPad knows about the driver and its TCUs, built from the driver's
// information events: the driver's phase and one entry per channel with its
// port, address, mode and state. A plain value, so every rule is tested
// without a window.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace gui {

enum class DriverState { Starting, SearchingPorts, Initialising, Ready, Stopped };

enum class TcuState { Initialising, Connected, Lost, GivenUp };

struct TcuEntry {
    int channel = 0;
    QString port;          // the port's name, as the driver lists it
    QString description;   // the port's device description
    bool hasAddress = false;
    int address1 = 0;      // the network address, first number
    int address2 = 0;      // second number
    bool rm = false;       // the TCU's operating mode flag from its identity
    TcuState state = TcuState::Initialising;
    QString lostReason;    // why it was lost, as the driver says
};

class TcuList {
public:
    DriverState driverState() const { return driverState_; }
    const std::vector<TcuEntry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    const TcuEntry* find(int channel) const;

    // A new driver process: no TCUs, starting.
    void reset();
    void greeter() { driverState_ = DriverState::SearchingPorts; }
    // The "channels" list, first or re-sent: channels not seen before join as
    // initialising; known ones keep their state unless marked "lost"; a
    // channel missing from a later list stays (numbers are never reused).
    void channels(const QJsonArray& list);
    // connect_indication data (validated by the caller): the TCU is connected
    // with its address; a channel not listed yet joins.
    void connected(int channel, int address1, int address2, bool rm);
    // disconnect_indication data. False for a channel that is not listed.
    bool lost(int channel, const QString& port, const QString& reason);
    // init_done: the driver is ready; channels still initialising were given up.
    void initDone();
    void stopped() { driverState_ = DriverState::Stopped; }

private:
    TcuEntry* findMutable(int channel);
    void sort();

    DriverState driverState_ = DriverState::Starting;
    std::vector<TcuEntry> entries_;
};

// The texts the window shows for the states (translated).
QString driverStateText(DriverState state);
QString tcuStateText(TcuState state);
// "012.034", or an empty text while the address is not known.
QString addressText(const TcuEntry& entry);

}  // namespace gui
