// The heart of the driver: one queue of events that every other thread posts
// into, drained on the main thread, which alone dispatches host commands,
// interprets job results, starts and stops the channels' timers and writes
// the protocol messages.
#pragma once

#include <condition_variable>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/Semaphore.h"
#include "driver/Attachments.h"
#include "driver/ChannelTable.h"
#include "driver/HolderScan.h"
#include "driver/Initialisation.h"
#include "driver/Output.h"
#include "driver/StdinReader.h"
#include "jobs/CommandTable.h"
#include "port/DeviceWatcher.h"
#include "link/Event.h"
#include "port/Serial.h"
#include "link/TCU_Thread.h"

namespace driver {

// What the main loop talks to. The defaults are the real process: standard
// input and output, the serial port listing, the command table. Tests put
// their own pieces in.
struct MainLoopSetup {
    Output* output = nullptr;                   // default: Output::standard()
    const jobs::CommandTable* commands = nullptr;  // default: jobs::commandTable()
    int inputFd = 0;                            // -1: no standard-input reader
    std::function<std::vector<RS232::Serial>()> listPorts;  // default: RS232::listPorts
    // Lists the ports again whenever the device watcher sees ports come or
    // go; on by default with the default listing, off with a given one.
    bool watchPorts = false;
    // Looks for other programs that have ports open without a lock (off the
    // main thread, once per port search); default with the default
    // listing: RS232::sharedPorts, none with a given listing.
    HolderScan::Scan sharedPorts;
    // Opens a channel on a port as the listing gave it; default:
    // TCU_Thread::open with the listed port (not listed again).
    std::function<bool(tcu::TCU_Thread&, const ListedPort& port)> openChannel;
    // Starts a channel's job timer; default: TCU_Thread::startTimer.
    std::function<void(tcu::TCU_Thread&, std::int64_t ms, std::function<void()>, bool singleShot)> startTimer;
    // Divides every timer interval (after the "rm" allowance); 0: from the
    // environment (common::timeoutDivisor()).
    int timeoutDivisor = 0;
    // The initialisation reads each TCU's clock but never corrects it (-k).
    bool keepClock = false;
};

class MainLoop {
public:
    explicit MainLoop(MainLoopSetup setup = {});
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Any thread.
    void post(tcu::Event event);
    // Start-up, then events until quit; returns the exit code (0).
    int run();

    tcu::TCU_Thread& defaultChannel() { return defaultChannel_; }
    // The channel table (read by tests once run() has returned or from
    // within handlers).
    const ChannelTable& channels() const { return table_; }

    // Interprets a job response by the channel's initialisation state.
    void handleTCUIN(tcu::TCU_Thread& channel, const jsonx::json& response);

private:
    void startup();
    bool searchPorts();
    // Adds a channel's reason for a failed open to openFailures_: the bare
    // reason for the first, "name: reason" once there are several.
    void noteOpenFailure(const tcu::TCU_Thread& channel);
    void handle(tcu::Event& event);
    void dispatch(tcu::Event& event);
    void hostCommand(tcu::TCU_Thread& channel, const jsonx::json& command);
    void exception(const tcu::Event& event);
    void forward(tcu::TCU_Thread& channel, const jsonx::json& payload);
    void startTimer(tcu::TCU_Thread& channel, const jsonx::json& payload);
    void stopTimer(tcu::TCU_Thread& channel);
    void timerExpired(tcu::TCU_Thread& channel, const jsonx::json& payload);
    void quit();
    void answerPendingEvents();
    void answerQuitting(tcu::TCU_Thread& channel, const std::string& id);
    void acceptCommand(jsonx::json command);
    // Ports that come and go.
    void startWatching();
    void portsChanged();
    void channelLost(tcu::TCU_Thread& channel, const jsonx::json& payload);
    void markLost(tcu::TCU_Thread& channel, const std::string& reason, bool linkSawIt);
    // False when the port did not open.
    bool reattach(tcu::TCU_Thread& channel, const ListedPort& port);
    tcu::TCU_Thread* addChannel(const ListedPort& port);
    // A port that came while the driver runs and did not open: the host
    // hears "Unable to connect" for the channel, with why.
    void refused(tcu::TCU_Thread& channel);
    void givenUp(tcu::TCU_Thread& channel);
    void failQueued(tcu::TCU_Thread& channel);
    std::vector<PortEntry> portEntries() const;
    tcu::Event failureEvent(tcu::TCU_Thread& channel, const std::string& text);
    void endSearch();

    MainLoopSetup setup_;
    Output& output_;
    const jobs::CommandTable& commands_;
    int divisor_;

    std::mutex queueLock_;
    std::deque<tcu::Event> queue_;
    common::Semaphore wake_;
    bool quit_ = false;

    // Set once the port search has ended and the channel list is out; the
    // reader's commands wait for it.
    std::mutex searchLock_;
    std::condition_variable searchChanged_;
    bool searchEnded_ = false;

    tcu::TCU_Thread defaultChannel_;
    ChannelTable table_;
    Initialisation init_;
    std::string openFailures_;  // main thread
    std::vector<std::pair<std::string, std::string>> failedPorts_;  // name, reason
    Attachments attachments_;
    std::unique_ptr<StdinReader> reader_;
    // A listing is queued already; later changes are seen by it.
    std::atomic<bool> portsChangeQueued_{false};
    // An entry went since the last listing.
    std::atomic<bool> portRemoved_{false};
    // After the channel table: it reports on the channels until it stops.
    HolderScan holders_;
    // Last: it posts into the queue until it is gone.
    std::unique_ptr<RS232::DeviceWatcher> watcher_;
};

}  // namespace driver
