#include "driver/ChannelTable.h"

#include <cstdint>
#include <stdexcept>

namespace driver {

std::size_t ChannelTable::size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
}

tcu::TCU_Thread& ChannelTable::add(Entry entry) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(std::move(entry));
    return *entries_.back().channel;
}

tcu::TCU_Thread* ChannelTable::at(std::size_t index) const {
    std::lock_guard<std::mutex> guard(lock_);
    return index < entries_.size() ? entries_[index].channel.get() : nullptr;
}

tcu::TCU_Thread& ChannelTable::resolve(const jsonx::json& ch) const {
    std::lock_guard<std::mutex> guard(lock_);
    const std::uint64_t count = entries_.size();
    if (ch.kind() == jsonx::json::Unsigned) {
        const std::uint64_t n = ch.toUInt();
        if (n >= count)
            throw std::invalid_argument("Invalid channel " + ch.toText());
        return *entries_[static_cast<std::size_t>(n)].channel;
    }
    const std::int64_t n = ch.toInt();
    if (n < 0 || static_cast<std::uint64_t>(n) >= count)
        throw std::invalid_argument("Invalid channel " + std::to_string(n));
    return *entries_[static_cast<std::size_t>(n)].channel;
}

std::vector<ChannelTable::Entry> ChannelTable::takeAll() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Entry> taken;
    taken.swap(entries_);
    return taken;
}

std::vector<PortEntry> ChannelTable::ports() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<PortEntry> list;
    for (const Entry& entry : entries_) {
        PortEntry port;
        port.channel = entry.channel->number();
        port.name = entry.port;
        port.description = entry.description;
        list.push_back(port);
    }
    return list;
}

}  // namespace driver
