// The channels found by the port search, numbered by their position. The
// standard-input reader resolves "ch" from its own thread while the main
// thread fills the table (port search) and empties it (quit), so one lock
// guards the lookup and both changes.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver/Messages.h"
#include "json/jsonx.h"
#include "link/TCU_Thread.h"

namespace driver {

class ChannelTable {
public:
    struct Entry {
        std::unique_ptr<tcu::TCU_Thread> channel;
        std::string port;
        std::string description;
    };

    std::size_t size() const;
    // Appends the channel; its number must equal the table's size.
    tcu::TCU_Thread& add(Entry entry);
    // The channel at index; null past the end.
    tcu::TCU_Thread* at(std::size_t index) const;
    // The channel that a command's "ch" value names. The range is checked on
    // the full value, so no wrap-around reaches a valid channel; otherwise
    // std::invalid_argument("Invalid channel " + the value as given).
    tcu::TCU_Thread& resolve(const jsonx::json& ch) const;
    // Empties the table and hands the entries over, in table order.
    std::vector<Entry> takeAll();
    std::vector<PortEntry> ports() const;

private:
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

}  // namespace driver
