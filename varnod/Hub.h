// varnod itself: one driver for every client on the socket. One loop owns
// the driver child, the listening socket and the clients, and moves the
// driver's messages to the clients they concern: events and monitor lines
// to all, answers to the client whose command it was.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/SiteUnits.h"
#include "varnod/Client.h"
#include "varnod/DriverChild.h"
#include "varnod/InFlight.h"
#include "varnod/Listener.h"
#include "varnod/Picture.h"
#include "varnod/ReaderErrors.h"
#include "varnod/RestartBudget.h"

namespace varnod {

struct DriverSetup {
    std::string program;
    std::vector<std::string> args;
};

class Hub {
public:
    // Commands queued for the driver beyond this stop the reading of
    // clients until it has taken them.
    static constexpr std::size_t kDriverInputBound = 4u * 1024 * 1024;
    // Connections beyond this are refused.
    static constexpr std::size_t kMaxClients = 1000;

    // Starts the driver; throws std::runtime_error when it cannot be run.
    Hub(Listener listener, DriverSetup driver);
    ~Hub();
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // Serves until stopFd becomes readable (then quits the driver and
    // returns 0) or the driver has ended more often than it may be started
    // again (returns 1).
    int run(int stopFd);

private:
    using Clock = std::chrono::steady_clock;

    void startDriver();
    void acceptClients();
    void refuse(int fd, const std::string& reason);
    void readClient(Client& client);
    void onCommand(Client& client, const std::string& text);
    void onOverlong(Client& client, const std::string& held);
    // The units query (client::kHubUnitsCommand), answered here.
    void answerUnits(Client& client, const jsonx::json& command);
    void onDriverMessage(const std::string& raw);
    // The driver's output has ended: tell the clients, start it again.
    // False when it may not be started again.
    bool onDriverEnded();
    // ownAnswer: an answer of varnod's own, which may alone pass the
    // client's bound (Client::queueAnswer).
    void deliver(std::uint64_t client, const std::string& bytes, bool ownAnswer = false);
    void broadcast(const std::string& bytes);
    // Writes what the round queued for its clients.
    void flushDue();
    void drop(Client& client, const std::string& why);
    void sweep();
    int stop(int code);

    Listener listener_;
    DriverSetup setup_;
    std::unique_ptr<DriverChild> driver_;
    std::map<std::uint64_t, std::unique_ptr<Client>> clients_;
    std::set<std::uint64_t> doomed_;     // to be closed once the loop is past them
    std::vector<std::uint64_t> due_;     // queued to in this round, to be written
    // Sent quit or ended their input with nothing in flight: closed once
    // their output is out, or at the time given.
    std::map<std::uint64_t, Clock::time_point> quitting_;
    std::uint64_t nextClient_ = 1;
    InFlight inFlight_;
    ReaderErrors readerErrors_;
    Picture picture_;
    RestartBudget restarts_;
    std::string lastEnd_;  // how the driver ended last
    // Every radio unit the TCUs have heard since varnod started, from the
    // driver's monitor lines; kept across restarts of the driver, each
    // table with its TCU whatever channel a new driver gives it.
    client::SiteUnits units_;
};

}  // namespace varnod
