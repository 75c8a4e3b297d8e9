// The bridge itself: one loop that owns the driver process, the broker
// session and everything known of the TCUs, and moves events between them.
// Single-threaded: each piece of state has this loop as its only owner.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/Credentials.h"
#include "bridge/DriverChild.h"
#include "bridge/Gauges.h"
#include "bridge/MqttSession.h"
#include "bridge/Options.h"
#include "bridge/OutBuffer.h"
#include "bridge/PendingCommands.h"
#include "bridge/StateModel.h"
#include "bridge/Topics.h"
#include "json/jsonx.h"

namespace bridge {

// What waits for the broker at most (monitor lines dropped first, then gauges).
inline constexpr std::size_t kOutBudgetBytes = 1024 * 1024;
// Gauges of one TCU go out at most this often.
inline constexpr std::chrono::milliseconds kGaugeInterval{1000};
// Reconnection waits, doubling from the first to the last.
inline constexpr std::chrono::milliseconds kFirstBackoff{500};
inline constexpr std::chrono::milliseconds kMaxBackoff{30000};
// Driver input queued beyond this refuses further commands.
inline constexpr std::size_t kMaxDriverInput = 4 * 1024 * 1024;

class Bridge {
public:
    // Throws std::runtime_error when the driver or the client cannot be set up.
    Bridge(const Options& options, const Credentials* credentials, const std::string& driverProgram);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Runs until stopFd becomes readable (a signal: exit 0) or the driver
    // ends (exit 1).
    int run(int stopFd);

private:
    using Clock = std::chrono::steady_clock;

    // Broker side.
    void tryConnect();
    void onConnectAttemptEnded();
    void onConnected();
    void onDisconnected(const std::string& why);
    void onCommand(const IncomingMessage& message);
    void pump();
    void push(OutMessage message);
    bool flush(std::chrono::milliseconds bound);

    // Driver side.
    void onDriverMessage(const jsonx::json& message);
    void onInfo(const jsonx::json& info);
    void onMonitor(const jsonx::json& message);
    void onAnswer(const jsonx::json& message, bool final);
    void onUnsolicitedException(const jsonx::json& message);
    int onDriverEnded();
    void askClock(int ch);

    // Publishing.
    void publishState(int ch);
    void publishStates(const std::vector<int>& channels);
    void publishDiscovery(const std::string& tcu);
    void publishGauges(int ch);
    void reply(const std::string& tcu, const std::string& id, const std::optional<std::string>& responseTopic,
               const std::optional<std::string>& correlation, const jsonx::json& payload, bool final);
    void refuse(const std::string& tcu, const std::string& id, const IncomingMessage& message,
                const std::string& text, const std::string& reason);
    bool acceptableResponseTopic(const std::string& topic) const;

    Options options_;
    TopicBuilder topics_;
    StateModel model_;
    OutBuffer out_;
    PendingCommands pending_;
    std::unique_ptr<MqttSession> session_;
    std::unique_ptr<DriverChild> driver_;

    std::map<int, std::string> publishedId_;      // channel -> TCU id its state went out under
    std::map<std::string, int> publishedBy_;      // TCU id -> channel whose state is there
    std::map<std::string, bool> discoverySent_;   // TCU id -> discovery sent on this connection

    struct GaugeSlot {
        Gauges gauges;
        bool dirty = false;  // a frame came since the last publication
        long long frameUnixS = 0;
        Clock::time_point lastSent{};
        bool sentOnce = false;
    };
    std::map<int, GaugeSlot> gauges_;

    Clock::time_point reconnectAt_{};
    std::chrono::milliseconds backoff_{kFirstBackoff};
    bool reconnectPending_ = true;
    bool stopping_ = false;
};

}  // namespace bridge
