#include "bridge/PendingCommands.h"

#include <functional>

namespace bridge {

std::string PendingCommands::add(PendingCommand command) {
    const std::string driverId = "vb-" + std::to_string(next_++);
    if (!command.internal) remember(command.tcu, command.id, command.payload);
    command.payload.clear();  // only its hash is needed from now on
    ++perChannel_[command.ch];
    byDriverId_.emplace(driverId, std::move(command));
    return driverId;
}

const PendingCommand* PendingCommands::find(const std::string& driverId) const {
    auto it = byDriverId_.find(driverId);
    return it == byDriverId_.end() ? nullptr : &it->second;
}

std::optional<PendingCommand> PendingCommands::take(const std::string& driverId) {
    auto it = byDriverId_.find(driverId);
    if (it == byDriverId_.end()) return std::nullopt;
    PendingCommand command = std::move(it->second);
    byDriverId_.erase(it);
    if (--perChannel_[command.ch] == 0) perChannel_.erase(command.ch);
    return command;
}

std::size_t PendingCommands::countFor(int ch) const {
    auto it = perChannel_.find(ch);
    return it == perChannel_.end() ? 0 : it->second;
}

std::vector<PendingCommand> PendingCommands::takeAll() {
    std::vector<PendingCommand> all;
    for (auto& [id, command] : byDriverId_) all.push_back(std::move(command));
    byDriverId_.clear();
    perChannel_.clear();
    return all;
}

PendingCommands::Seen PendingCommands::seen(const std::string& tcu, const std::string& id,
                                            const std::string& payload) const {
    auto it = recent_.find({tcu, id});
    if (it == recent_.end()) return Seen::New;
    return it->second == std::hash<std::string>{}(payload) ? Seen::Redelivered : Seen::Reused;
}

void PendingCommands::remember(const std::string& tcu, const std::string& id, const std::string& payload) {
    auto key = std::make_pair(tcu, id);
    if (recent_.count(key) == 0) recentOrder_.push_back(key);
    recent_[key] = std::hash<std::string>{}(payload);
    while (recentOrder_.size() > kRemembered) {
        recent_.erase(recentOrder_.front());
        recentOrder_.pop_front();
    }
}

}  // namespace bridge
