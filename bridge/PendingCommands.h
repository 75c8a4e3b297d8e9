// The commands the bridge has taken and not yet answered: those waiting for
// the driver's start-up to end, and those handed to the driver under the
// bridge's own ids. Each sender's command is known by its TCU and id, so
// that the broker's redelivery of one still open is told from a new command.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/jsonx.h"

namespace bridge {

using Clock = std::chrono::steady_clock;

// Where a command's answer goes: its reply topic (from the TCU and the id)
// and the MQTT 5 response topic with its correlation data, when given.
struct Route {
    std::string tcu;  // the TCU id of the command topic
    std::string id;   // the sender's id; empty when it gave no usable one
    std::optional<std::string> responseTopic;
    std::optional<std::string> correlation;
};

struct PendingCommand {
    Route route;
    std::size_t payloadHash = 0;  // tells a redelivery from another command under the same id
    std::string cmd;
    jsonx::json data;  // Undefined when the command has none
    std::size_t dataBytes = 0;  // the length of data's JSON text
    Clock::time_point arrived{};
    int ch = -1;  // the driver channel, once the TCU is found
    // The bridge's own commands (its clock check, its reading of the
    // settings) have no sender: this takes their final answer.
    std::function<void(const jsonx::json& answer)> own;
};

class PendingCommands {
public:
    // Per channel, like the driver's own queue bound.
    static constexpr std::size_t kMaxPerChannel = 1000;

    // A sender's command that waits for the driver's start-up to end.
    void wait(PendingCommand command);
    // The waiting commands that arrived at or before cutoff, oldest first,
    // taken out (all of them when cutoff is nothing).
    std::vector<PendingCommand> takeWaiting(std::optional<Clock::time_point> cutoff = std::nullopt);
    // When the oldest waiting command arrived, if any waits.
    std::optional<Clock::time_point> oldestWaiting() const;
    // The waiting commands for tcu, and the bytes of data of all that wait.
    std::size_t waitingFor(const std::string& tcu) const;
    std::size_t waitingBytes() const { return waitingBytes_; }

    // Hands a command to the driver's side: the id it travels under.
    std::string add(PendingCommand command);
    const PendingCommand* find(const std::string& driverId) const;
    // Removes and returns it: its final answer came.
    std::optional<PendingCommand> take(const std::string& driverId);
    std::size_t countFor(int ch) const;
    std::size_t size() const { return byDriverId_.size() + waiting_.size(); }
    // Everything still open, waiting or sent, removed.
    std::vector<PendingCommand> takeAll();

    // The payload hash of the open command (tcu, id), waiting or sent.
    std::optional<std::size_t> openWith(const std::string& tcu, const std::string& id) const;

private:
    void index(const PendingCommand& command);
    void unindex(const PendingCommand& command);

    unsigned long long next_ = 1;
    std::map<std::string, PendingCommand> byDriverId_;
    std::deque<PendingCommand> waiting_;
    std::map<std::string, std::size_t> waitingPerTcu_;
    std::size_t waitingBytes_ = 0;
    std::map<int, std::size_t> perChannel_;
    std::map<std::pair<std::string, std::string>, std::size_t> open_;  // (tcu, id) -> payload hash
};

}  // namespace bridge
