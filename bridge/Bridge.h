// The bridge itself: one loop that owns the driver process, the broker
// session and everything known of the TCUs, and moves events between them.
// Single-threaded: each piece of state has this loop as its only owner.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridge/CommandPath.h"
#include "bridge/Credentials.h"
#include "bridge/Discovery.h"
#include "bridge/DriverChild.h"
#include "bridge/Gauges.h"
#include "bridge/MqttSession.h"
#include "bridge/Options.h"
#include "bridge/OutBuffer.h"
#include "bridge/StateModel.h"
#include "bridge/Topics.h"
#include "bridge/UnitsPublisher.h"
#include "client/SiteUnits.h"
#include "json/jsonx.h"

namespace bridge {

// What waits for the broker at most (monitor lines dropped first, then gauges).
inline constexpr std::size_t kOutBudgetBytes = 1024 * 1024;
// Gauges of one TCU go out at most this often.
inline constexpr std::chrono::milliseconds kGaugeInterval{1000};
// Reconnection waits, doubling from the first to the last.
inline constexpr std::chrono::milliseconds kFirstBackoff{500};
inline constexpr std::chrono::milliseconds kMaxBackoff{30000};
// Messages dropped for the out-buffer's budget are said at most this often.
inline constexpr std::chrono::seconds kDroppedReportInterval{10};
// The retained bridge/stats goes out this often.
inline constexpr std::chrono::seconds kStatsInterval{60};

class Bridge {
public:
    // Throws std::runtime_error when the driver or the client cannot be set up.
    Bridge(const Options& options, const Credentials* credentials, const std::string& driverProgram);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Runs until stopFd becomes readable (a signal: exit 0), the driver ends
    // (exit 1) or the broker's certificate fails verification before any
    // connection succeeded (exit 1: retrying cannot mend it).
    int run(int stopFd);

private:
    // Broker side.
    void tryConnect();
    void onConnectAttemptEnded();
    void onConnected();
    void onDisconnected(const std::string& why);
    void scheduleReconnect();
    void onMessage(const IncomingMessage& message);
    void onControl(const std::string& tcu, const std::string& name, const IncomingMessage& message);
    void pump();
    void reportDropped(bool now);
    void push(OutMessage message);
    bool flush(std::chrono::milliseconds bound);

    // Driver side.
    void onDriverMessage(const jsonx::json& message);
    void onInfo(const jsonx::json& info);
    void onMonitor(const jsonx::json& message);
    void onUnsolicitedException(const jsonx::json& message);
    void onRan(int ch, const std::string& cmd, const jsonx::json& data, const jsonx::json& answer);
    int onDriverEnded();
    void ownCommand(int ch, const std::string& cmd, const std::string& what,
                    std::function<void(const jsonx::json& answer)> done);
    void readTcu(int ch);
    void askClock(int ch);

    // Retained topics.
    void publishRetained(const std::string& topic, const std::string& payload);
    void publishTcu(int ch);
    void publishTcus(const std::vector<int>& channels);
    void publishTcuList();
    void publishStats();
    // fromBefore: the id may have retained topics of an earlier run.
    void clearTcu(const std::string& id, bool fromBefore);
    void sweep();
    void publishGauges(int ch);
    // The TCU's units topic when it is due, and with --ha-units the
    // discovery of the units that came and went.
    void publishUnits(int ch, bool evenIfNotDue = false);
    // Withdraws the discovery of every unit announced under id.
    void withdrawUnits(int ch, const std::string& id);
    void publishAnswer(const Route& route, const std::string& answer);
    void publishProgress(const Route& route, const std::string& progress);
    bool acceptableResponseTopic(const std::string& topic) const;
    int stop();

    using Clock = std::chrono::steady_clock;

    Options options_;
    TopicBuilder topics_;
    Discovery discovery_;
    StateModel model_;
    OutBuffer out_;
    std::unique_ptr<MqttSession> session_;
    std::unique_ptr<DriverChild> driver_;
    CommandPath path_;

    // What each retained topic was last given on this connection: the same
    // text again is not written, and a new connection writes everything again.
    std::map<std::string, std::string> retained_;
    std::map<int, std::string> publishedId_;         // channel -> TCU id its topics went out under
    std::map<std::string, int> publishedBy_;         // TCU id -> channel whose topics are there
    std::map<std::string, std::string> discovered_;  // TCU id -> serial its discovery went out with

    // The sweep at start: TCU ids with retained topics from before, cleared
    // once the driver's start-up has ended unless they are here.
    std::set<std::string> found_;
    std::string sweepNonce_;
    bool sweepListening_ = false;
    bool sweepMarkerBack_ = false;
    bool sweepDone_ = false;

    struct GaugeSlot {
        Gauges gauges;
        bool dirty = false;  // a frame came since the last publication
        long long frameUnixS = 0;
        std::string frameIso;
        Clock::time_point lastSent{};
        bool sentOnce = false;
    };
    std::map<int, GaugeSlot> gauges_;

    // Every radio unit each TCU hears, by channel, and when its list goes out.
    client::SiteUnits units_;
    std::map<int, UnitsPublisher> unitsOut_;

    OutBuffer::Dropped dropped_;  // since it was last said
    Clock::time_point droppedSaid_{};
    Clock::time_point started_;
    Clock::time_point nextStats_{};
    unsigned long long reconnects_ = 0;
    bool everConnected_ = false;
    Clock::time_point reconnectAt_{};
    std::chrono::milliseconds backoff_{kFirstBackoff};
    bool reconnectPending_ = true;
    bool stopping_ = false;
    std::optional<int> exitCode_;  // set when the loop is to end
};

}  // namespace bridge
