/*
 * Tracks open commands through two stages: a queue in order of arrival, then a map keyed by the id
 * sent to the driver. A caller moves a command on by passing what takeWaiting returns to add. The
 * open_ index covers both stages, and the counters per TCU, per channel and in bytes change
 * together with the containers they describe.
 */
#include "bridge/PendingCommands.h"

namespace bridge {

void PendingCommands::index(const PendingCommand& command) {
    // Commands with their own callback have no sender who could repeat them, so they stay out of
    // the redelivery index.
    if (!command.own) open_[{command.route.tcu, command.route.id}] = command.payloadHash;
}

void PendingCommands::unindex(const PendingCommand& command) {
    if (!command.own) open_.erase({command.route.tcu, command.route.id});
}

void PendingCommands::wait(PendingCommand command) {
    index(command);
    ++waitingPerTcu_[command.route.tcu];
    waitingBytes_ += command.dataBytes;
    waiting_.push_back(std::move(command));
}

std::vector<PendingCommand> PendingCommands::takeWaiting(std::optional<Clock::time_point> cutoff) {
    std::vector<PendingCommand> taken;
    // Stopping at the first command later than the cutoff is enough, because wait appends in order
    // of arrival.
    while (!waiting_.empty() && (!cutoff || waiting_.front().arrived <= *cutoff)) {
        PendingCommand& command = waiting_.front();
        unindex(command);
        auto count = waitingPerTcu_.find(command.route.tcu);
        // An entry that reaches zero is erased, so the map holds only TCUs with something waiting.
        if (count != waitingPerTcu_.end() && --count->second == 0) waitingPerTcu_.erase(count);
        waitingBytes_ -= command.dataBytes;
        taken.push_back(std::move(command));
        waiting_.pop_front();
    }
    return taken;
}

std::size_t PendingCommands::waitingFor(const std::string& tcu) const {
    auto it = waitingPerTcu_.find(tcu);
    return it == waitingPerTcu_.end() ? 0 : it->second;
}

std::optional<Clock::time_point> PendingCommands::oldestWaiting() const {
    if (waiting_.empty()) return std::nullopt;
    return waiting_.front().arrived;
}

std::string PendingCommands::add(PendingCommand command) {
    // Gives "vb-1", "vb-2" and so on. The counter is not reset by takeAll, so a late answer to a
    // removed command cannot match a newer one.
    const std::string driverId = "vb-" + std::to_string(next_++);
    index(command);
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
    unindex(command);
    return command;
}

std::size_t PendingCommands::countFor(int ch) const {
    auto it = perChannel_.find(ch);
    return it == perChannel_.end() ? 0 : it->second;
}

std::vector<PendingCommand> PendingCommands::takeAll() {
    // Waiting commands come first, then the sent ones in the text order of their ids, where
    // "vb-10" precedes "vb-2".
    std::vector<PendingCommand> all = takeWaiting();
    for (auto& [id, command] : byDriverId_) all.push_back(std::move(command));
    byDriverId_.clear();
    perChannel_.clear();
    open_.clear();
    return all;
}

std::optional<std::size_t> PendingCommands::openWith(const std::string& tcu, const std::string& id) const {
    auto it = open_.find({tcu, id});
    if (it == open_.end()) return std::nullopt;
    return it->second;
}

}  // namespace bridge
