// Which device each channel is attached to, and what a new listing of the
// ports means for the channels: a channel whose port has gone is lost; a
// lost channel's device that is listed again (the same USB serial number
// where the device has one of its own, else the same port name) comes back
// to it; any other CP210x port is a new TCU. Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "protocol/FixedTexts.h"

namespace driver {

struct ListedPort {
    std::string name;
    std::string description;
    std::string serial;  // USB serial number; empty: none
};

// What a listing changes; every list in channel or listing order.
struct PortChanges {
    std::vector<int> lost;                         // attached channels whose device has gone
    std::vector<std::pair<int, ListedPort>> back;  // lost channels whose device is listed again
    std::vector<ListedPort> added;                 // CP210x ports no channel knows: new TCUs
};

bool isCp210x(const std::string& description);

using protocol::kFactorySerial;

class Attachments {
public:
    // The channel holds (or tries to hold) this port.
    void attach(int channel, const ListedPort& port);
    // The channel's device has gone; it waits for it to come back.
    void lose(int channel);
    // The device came back but could not be initialised: it is not tried
    // again until its port has gone from the listing once.
    void refuse(int channel);

    // A device went between two listings: a refused channel whose port is
    // listed again may be a device plugged in anew, so it is tried again.
    void forgetRefusals();

    bool known(int channel) const { return records_.count(channel) != 0; }
    bool isLost(int channel) const;
    // The port the channel was last attached to (empty when unknown).
    ListedPort port(int channel) const;

    // Compares the records with a listing of the machine's ports (only the
    // CP210x ones count). A refused channel whose port has gone becomes an
    // ordinary lost one on the way.
    PortChanges compare(const std::vector<ListedPort>& listing);

private:
    struct Record {
        ListedPort port;
        bool lost = false;
        bool refused = false;
    };
    // The same device on the listed port, as far as the names tell.
    static bool sameDevice(const Record& record, const ListedPort& listed);

    std::map<int, Record> records_;
};

}  // namespace driver
