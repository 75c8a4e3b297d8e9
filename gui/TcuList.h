// What VarnoPad knows about the driver and its TCUs, built from the driver's
// information events: the driver's phase and one entry per channel with its
// port, USB serial, addresses, mode and state, and the reference that names
// one TCU across channel numbers. Plain values, so every rule is tested
// without a window.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace gui {

enum class DriverState { Starting, SearchingPorts, Initialising, Ready, Stopped };

enum class TcuState { Initialising, Connected, Lost, GivenUp };

struct TcuEntry {
    int channel = 0;
    QString port;          // the port's name: the latest connect_indication's, else the list's
    QString description;   // the port's device description
    QString serial;        // the USB serial number of the port's bridge; empty when none
    bool hasAddress = false;
    int address1 = 0;      // the network address, first number
    int address2 = 0;      // second number
    QString mac;           // the radio address ("01-02-03-04"); empty until connected
    bool rm = false;       // the TCU's operating mode flag from its identity
    TcuState state = TcuState::Initialising;
    QString lostReason;    // why it was lost, as the driver says
    bool notAnswering = false;  // its last command timed out, and nothing has answered since
};

// One TCU, whichever channel the driver gives it: known by the USB serial of
// its port (not the factory's, which many bridges share), else by its radio
// address. Carries what the operator reads it by.
struct TcuRef {
    QString serial;
    QString mac;
    QString address;  // "012.034"; empty when not known
    QString port;
    int channel = -1;

    static TcuRef of(const TcuEntry& entry);
    // Known by a serial or a radio address, so it can be found again.
    bool identifies() const { return !serial.isEmpty() || !mac.isEmpty(); }
    // The same device: equal serials when both have one, else equal radio
    // addresses when both have one.
    bool sameTcu(const TcuRef& other) const;
    bool sameTcu(const TcuEntry& entry) const { return sameTcu(of(entry)); }
    // "TCU 012.034, serial 0042"; without an address "TCU on channel 2".
    QString title() const;
    // "TCU 012.034 on /dev/ttyUSB0": the address and the port, as a
    // confirmation names it.
    QString where() const;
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
    // with its addresses, on port when one is given; a channel not listed
    // yet joins.
    void connected(int channel, int address1, int address2, bool rm, const QString& port = QString(),
                   const QString& mac = QString());
    // disconnect_indication data. False for a channel that is not listed.
    bool lost(int channel, const QString& port, const QString& reason);
    // init_done: the driver is ready; channels still initialising were given up.
    void initDone();
    void stopped() { driverState_ = DriverState::Stopped; }
    // A command on the channel ended: answered, or timed out. False for a
    // channel that is not listed or whose mark did not change.
    bool setAnswering(int channel, bool answering);
    // The entry of the TCU ref names, or null.
    const TcuEntry* find(const TcuRef& ref) const;

private:
    TcuEntry* findMutable(int channel);
    void sort();

    DriverState driverState_ = DriverState::Starting;
    std::vector<TcuEntry> entries_;
};

// The texts the window shows for the states (translated).
QString driverStateText(DriverState state);
QString tcuStateText(TcuState state);
// The state as the list shows it: "not answering" for a connected TCU whose
// last command timed out.
QString tcuStateText(const TcuEntry& entry);
// "012.034", or an empty text while the address is not known.
QString addressText(const TcuEntry& entry);
// "012.034" from the driver's [12,34]; "01-02-03-04" from its radio address
// [1,2,3,4].
QString networkAddressText(const QJsonValue& address);
QString radioAddressText(const QJsonValue& address);

}  // namespace gui
