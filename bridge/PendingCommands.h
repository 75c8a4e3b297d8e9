// The commands handed to the driver and not yet finally answered, under the
// bridge's own ids, so that each is answered exactly once on the topics its
// sender expects; and a memory of recent ids that tells a broker's
// redelivery from a new command.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bridge {

struct PendingCommand {
    int ch = -1;
    std::string tcu;      // the TCU id of the command topic
    std::string id;       // the sender's id
    std::string payload;  // as received, to tell a redelivery from a reused id (only its hash is kept)
    std::optional<std::string> responseTopic;
    std::optional<std::string> correlation;
    bool internal = false;  // the bridge's own command (the clock check)
    std::string cmd;
};

class PendingCommands {
public:
    // Per channel, like the driver's own queue bound.
    static constexpr std::size_t kMaxPerChannel = 1000;
    static constexpr std::size_t kRemembered = 4096;

    // The driver-side id under which the command travels.
    std::string add(PendingCommand command);
    const PendingCommand* find(const std::string& driverId) const;
    // Removes and returns it: a final answer came.
    std::optional<PendingCommand> take(const std::string& driverId);
    std::size_t countFor(int ch) const;
    std::size_t size() const { return byDriverId_.size(); }
    // Everything still open, removed (the driver ended).
    std::vector<PendingCommand> takeAll();

    enum class Seen { New, Redelivered, Reused };
    // Whether (tcu, id) came before: with the same payload (a redelivery
    // of a QoS 1 message) or with another (a new command reusing the id).
    Seen seen(const std::string& tcu, const std::string& id, const std::string& payload) const;

private:
    void remember(const std::string& tcu, const std::string& id, const std::string& payload);

    unsigned long long next_ = 1;
    std::map<std::string, PendingCommand> byDriverId_;
    std::map<int, std::size_t> perChannel_;
    std::map<std::pair<std::string, std::string>, std::size_t> recent_;  // (tcu, id) -> hash of the payload
    std::deque<std::pair<std::string, std::string>> recentOrder_;
};

}  // namespace bridge
