// A channel: one TCU behind one serial port, with its link thread, its job
// timer and its job runner. Number -1 is the default channel without a link.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "common/Semaphore.h"
#include "jobs/JobRunner.h"
#include "link/ChannelTimer.h"
#include "link/Event.h"
#include "link/Serial.h"

namespace link {

enum ChannelState : int { kIdle = 0, kInitialising = 1, kSettingClock = 2, kRebooting = 3, kReady = 4 };

class TCU_Thread : public jobs::JobOwner {
public:
    // number >= 0 starts the link thread; -1 builds the default channel.
    TCU_Thread(int number, EventSink post);
    ~TCU_Thread() override;
    TCU_Thread(const TCU_Thread&) = delete;
    TCU_Thread& operator=(const TCU_Thread&) = delete;

    // jobs::JobOwner
    int number() const override { return number_; }
    bool isAttached() const override { return attached_; }
    bool rm() const override { return rm_; }
    void writeBreak() override;
    void postEvent(int kind, const jsonx::json& payload) override;
    jobs::UploadState& uploadState() override { return upload_; }

    jobs::JobRunner& runner() { return runner_; }

    bool open(const std::string& portName);
    void close();
    bool write(const std::string& text);
    void shutdown();
    void startInit();

    void startTimer(std::int64_t intervalMs, std::function<void()> callback, bool singleShot);
    void stopTimer();
    bool timerSingleShot() const { return timer_.isSingleShot(); }

    // The port the channel was opened on (for the "channels" event).
    std::string portName() const;
    std::string portDescription() const;

    // Initialisation values, read and changed on the main thread only (rm is
    // also read by the link thread, hence atomic).
    int state = kIdle;
    void setRm(bool value) { rm_ = value; }
    std::uint8_t ip[2] = {0, 0};
    std::uint8_t mac[4] = {0, 0, 0, 0};

private:
    // Implementation detail left to link/: the link thread, the byte table,
    // the port lock, the hooks.
    void linkLoop();
    void installHooks();
    void handleByte(unsigned char byte);
    void post(int kind, jsonx::json payload, bool secondary = false);

    EventSink post_;
    jobs::JobRunner runner_;
    int number_;
    ChannelTimer timer_;
    std::atomic<bool> rm_{true};
    jobs::UploadState upload_;
    mutable std::mutex portLock_;   // one lock around the port's descriptor
    RS232::Serial port_;
    std::string portName_;
    std::string portDescription_;
    std::atomic<bool> running_{true};
    std::atomic<bool> attached_{false};
    std::atomic<bool> promptWait_{false};
    std::atomic<bool> readError_{false};
    common::Semaphore ack_;
    std::string line_;
    std::thread thread_;
};

}  // namespace link
