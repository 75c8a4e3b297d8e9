// What the driver reported at start-up: the channels it opened, which of
// them came up with their identity, and what failed on the way.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace client {

struct Channel {
    int number = -1;
    std::string port;            // the device path the driver opened
    std::string description;     // the port's device description
    std::string serial;          // the USB device's serial number, when the driver knows it
    bool lost = false;           // its port has gone
    bool connected = false;      // its initialisation succeeded
    bool rm = true;              // the mode the TCU reported ("R" when true)
    std::array<int, 2> ip{};     // network address
    std::array<int, 4> mac{};    // radio address
    // The TCU's clock minus this PC's as read at its start-up, in seconds,
    // when the driver reported it.
    std::optional<long long> clockOffset;
    std::string failure;         // why it did not come up, when it did not
    std::string reason;          // the operating system's reason for that failure, when the driver gave one
};

struct Installation {
    std::vector<Channel> channels;      // in channel order
    std::vector<std::string> failures;  // start-up failures of no channel ("Unable to connect"), with any reason

    const Channel* find(int number) const {
        for (const Channel& c : channels)
            if (c.number == number) return &c;
        return nullptr;
    }
};

}  // namespace client
