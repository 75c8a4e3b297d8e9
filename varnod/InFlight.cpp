/*
 * Files each command under a number from a counter that only goes up, and puts that number in the
 * id the driver sees, so that an answer's id leads back to its command. A second table counts the
 * commands of each client; add, finish and takeAll change both tables together, which keeps the
 * counts equal to what is held.
 */
#include "varnod/InFlight.h"

namespace varnod {

namespace {

// "#<number>:" before the client's id. The driver keeps ids as text and
// copies them unchanged, and no id of its own begins with '#'.
constexpr char kMark = '#';
constexpr char kEnd = ':';

}  // namespace

std::string InFlight::add(const PendingCommand& command) {
    const std::uint64_t number = next_++;
    commands_.emplace(number, command);
    ++perClient_[command.client];
    return kMark + std::to_string(number) + kEnd + command.id;
}

std::optional<InFlight::Parts> InFlight::split(const std::string& driverId) {
    // The shortest id add can make has three characters: "#1:", for number 1 and an empty client
    // id.
    if (driverId.size() < 3 || driverId[0] != kMark) return std::nullopt;
    std::uint64_t number = 0;
    std::size_t i = 1;
    for (; i < driverId.size() && driverId[i] >= '0' && driverId[i] <= '9'; ++i) {
        // The largest 64-bit number has 20 digits, so a 21st means the id was not made by add.
        if (i > 20) return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(driverId[i] - '0');
    }
    if (i == 1 || i >= driverId.size() || driverId[i] != kEnd) return std::nullopt;
    // Only the first colon after the digits divides the id, so "#12:a:b" gives 12 and "a:b".
    return Parts{number, driverId.substr(i + 1)};
}

const PendingCommand* InFlight::find(const std::string& driverId) const {
    const std::optional<Parts> parts = split(driverId);
    if (!parts) return nullptr;
    const auto it = commands_.find(parts->number);
    return it == commands_.end() ? nullptr : &it->second;
}

PendingCommand* InFlight::find(const std::string& driverId) {
    return const_cast<PendingCommand*>(static_cast<const InFlight&>(*this).find(driverId));
}

void InFlight::finish(const std::string& driverId) {
    const std::optional<Parts> parts = split(driverId);
    if (!parts) return;
    const auto it = commands_.find(parts->number);
    if (it == commands_.end()) return;
    const auto count = perClient_.find(it->second.client);
    // A count that reaches zero is removed, so the table holds only clients with commands in
    // flight. This must come before the erase below, which ends the life of the entry that names
    // the client.
    if (count != perClient_.end() && --count->second == 0) perClient_.erase(count);
    commands_.erase(it);
}

std::size_t InFlight::countFor(std::uint64_t client) const {
    const auto it = perClient_.find(client);
    return it == perClient_.end() ? 0 : it->second;
}

std::vector<PendingCommand> InFlight::takeAll() {
    std::vector<PendingCommand> all;
    all.reserve(commands_.size());
    for (auto& entry : commands_) all.push_back(std::move(entry.second));
    commands_.clear();
    perClient_.clear();
    return all;
}

}  // namespace varnod
