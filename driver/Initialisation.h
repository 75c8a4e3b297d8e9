// The start-up initialisation of the channels, one after another: the init
// job, the clock correction when the TCU's clock is off, the connection
// indication, reboots within a retry budget, and "init_done" once all
// channels have been dealt with. It keeps each channel's start-up record and
// holds the channel's command queue until the channel is ready. Runs on the
// main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>

#include "driver/ChannelTable.h"
#include "driver/Output.h"
#include "driver/StartupRecord.h"
#include "jobs/CommandTable.h"
#include "json/jsonx.h"
#include "link/TCU_Thread.h"

namespace driver {

class Initialisation {
public:
    // Reboots a channel gets before it is given up. The budget is shared by
    // all channels and refilled only when a channel is given up and another
    // follows, so failures of a later channel draw on what earlier ones left.
    static constexpr int kRebootBudget = 2;

    // keepClock: the TCU's clock is read and reported, never corrected.
    Initialisation(Output& output, const jobs::CommandTable& commands, ChannelTable& table, bool keepClock = false);

    // A channel the port search created (opened or not): its commands wait
    // until its initialisation has ended.
    void track(tcu::TCU_Thread& channel, bool opened);
    // From the first channel of the table; "init_done" at once when empty.
    void begin();
    // A channel whose device came back, or a new one, to be initialised in
    // its turn: after the start-up's channels, one after another, each with
    // a full retry budget of its own.
    void attachLater(tcu::TCU_Thread& channel);
    // The channel's device has gone: its state is lost and it leaves the
    // initialisation (the next channel's turn begins when it was the
    // current one).
    void lose(tcu::TCU_Thread& channel);
    // Called when a channel initialised by attachLater is given up, after
    // its failure went to the host; its state is lost by then.
    void onGivenUp(std::function<void(tcu::TCU_Thread&)> callback) { givenUp_ = std::move(callback); }
    // The channel whose initialisation runs now (null before begin and
    // after "init_done"). Only its responses and failures drive the
    // initialisation; every other channel's go to the host.
    tcu::TCU_Thread* current() const { return current_; }
    bool owns(const tcu::TCU_Thread& channel) const { return current_ == &channel; }
    bool done() const { return done_; }

    // The channel's state (idle for a channel the search did not create).
    int state(const tcu::TCU_Thread& channel) const;
    bool givenUp(const tcu::TCU_Thread& channel) const;

    // A job response of the current channel in an initialisation state.
    void onResponse(tcu::TCU_Thread& channel, const jsonx::json& response);
    // A failure of the current channel's init, clock or reboot job. Only the
    // start-up's own jobs run on a channel before it is ready, so every
    // failure of such a channel (other than a report that only accompanies
    // one) is its own job's.
    void onFailure(tcu::TCU_Thread& channel, const jsonx::json& payload);

    int retryCounter() const { return retries_; }

private:
    void advance();
    void startInit(tcu::TCU_Thread& channel);
    void ready(tcu::TCU_Thread& channel);
    void giveUp(tcu::TCU_Thread& channel, const jsonx::json& payload);
    void setClock(tcu::TCU_Thread& channel);
    void reboot(tcu::TCU_Thread& channel);
    StartupRecord& record(const tcu::TCU_Thread& channel);
    const jobs::Handler& handler(const std::string& name) const;
    static jsonx::json ownCommand(const tcu::TCU_Thread& channel, const std::string& name);
    void startJob(tcu::TCU_Thread& channel, const std::string& name, const jsonx::json& command);

    Output& output_;
    const jobs::CommandTable& commands_;
    ChannelTable& table_;
    bool keepClock_;
    std::size_t next_ = 0;
    int retries_ = 0;
    tcu::TCU_Thread* current_ = nullptr;
    bool currentLater_ = false;  // current_ came through attachLater
    bool done_ = false;
    std::map<const tcu::TCU_Thread*, StartupRecord> records_;
    std::deque<tcu::TCU_Thread*> later_;
    std::function<void(tcu::TCU_Thread&)> givenUp_;
};

}  // namespace driver
