// A channel: one TCU behind one serial port, with its link thread, its job
// timer and its job runner. Number -1 is the default channel without a link.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/Semaphore.h"
#include "jobs/ChannelWorker.h"
#include "jobs/JobRunner.h"
#include "link/ChannelTimer.h"
#include "link/Event.h"
#include "port/Serial.h"

namespace tcu {

class TCU_Thread : public jobs::JobOwner {
public:
    // number >= 0 starts the link thread; -1 builds the default channel, whose
    // link operations do nothing and whose runner's sends fail at once with
    // "COM port not attached".
    TCU_Thread(int number, EventSink post);
    ~TCU_Thread() override;
    TCU_Thread(const TCU_Thread&) = delete;
    TCU_Thread& operator=(const TCU_Thread&) = delete;

    // jobs::JobOwner
    int number() const override { return number_; }
    bool isAttached() const override { return attached_; }
    bool slowPacedAcks() const override { return slowPacedAcks_; }
    void writeBreak() override;
    void postEvent(jobs::EventKind kind, const jsonx::json& payload) override;
    jobs::UploadState& uploadState() override { return upload_; }

    jobs::JobRunner& runner() { return runner_; }
    // The thread that runs the channel's jobs and queues its commands; null
    // for the default channel, whose jobs run where they are started.
    jobs::ChannelWorker* worker() { return worker_.get(); }

    // A TCU line longer than this is cut: its first kLineLimit characters
    // reach the monitor once, marked as cut, and the rest up to the carriage
    // return is skipped.
    static constexpr std::size_t kLineLimit = 4096;

    // Attaches the channel to the listed port of that name (115200 8N1);
    // false, with an "ER" monitor line, when that fails. Main thread.
    bool open(const std::string& portName);
    // The same for a port of a listing just taken, which is not listed
    // again (a search that opens every port it lists would list them all
    // once per port).
    bool open(const RS232::Serial& listed);
    void close();
    // Says, in one monitor line, that other programs (holders, as
    // RS232::sharedPorts names them) have the channel's port open without a
    // lock: the channel uses it all the same. Any thread.
    void reportSharedPort(const std::string& portName, const std::string& holders);
    // Sends text and a carriage return, in one write; after "?" the carriage
    // return waits for the TCU's ACK byte (on the calling thread, the
    // channel's worker).
    // False when the channel is not attached, a write fails or comes up
    // short, no ACK came in time, or the channel shut down meanwhile.
    bool write(const std::string& text);
    // Stops the worker (dropping what is queued) and the link thread, and
    // closes the port.
    void shutdown();

    void startTimer(std::int64_t intervalMs, std::function<void()> callback, bool singleShot);
    void stopTimer();
    bool timerSingleShot() const { return timer_.isSingleShot(); }

    // How long write waits for the ACK after "?": 5000 ms divided by the
    // time-out divisor unless set here.
    void setAckTimeout(std::chrono::milliseconds timeout) { ackTimeoutMs_ = timeout.count(); }
    std::chrono::milliseconds ackTimeout() const { return std::chrono::milliseconds(ackTimeoutMs_.load()); }

    // Called on the link thread with the kind of every failed read, reported
    // or not (diagnostics; tests watch the silent repeats). Set before the
    // channel is opened.
    void setReadFailureObserver(std::function<void(RS232::SerialError)> observer) {
        readFailureObserver_ = std::move(observer);
    }

    // Counts the channel's attachments (each successful open); a report of
    // a lost device names the attachment it ended.
    std::uint64_t attachment() const;

    // The port the channel was last opened on (for the "channels" event).
    std::string portName() const;
    std::string portDescription() const;
    // Why the last open failed and what to do about it ("no such device"),
    // or empty after a successful one. Any thread.
    std::string openFailure() const;

    // The "rm" flag of the last initialisation, true while the TCU runs in
    // mode R with slow, paced acknowledgements (read by the link and the
    // main loop, hence atomic); open and close set it back to true.
    void setSlowPacedAcks(bool value) { slowPacedAcks_ = value; }

private:
    bool attach(const std::string& portName, const RS232::Serial* listed);
    void linkLoop();
    // exchange: the exchange count as the read took the bytes.
    RS232::IoResult readChunk(unsigned char* buffer, int size, std::uint64_t& exchange);
    // Wakes the link thread wherever it waits, after running_ or attached_
    // changed.
    void wakeLink();
    void readFailed(const RS232::IoResult& error);
    void setOpenFailure(std::string reason);
    // The device is gone: once per attachment an "ER" line, the running job
    // failed with the reason and a lost-channel event; the link stops
    // reading until the channel is opened again.
    void deviceGone(const std::string& reason);
    void linkFault(const std::string& message);
    void handleByte(unsigned char byte);
    void deliverLine(const std::string& line);
    void cutLine();
    // Waits up to bound, ending early when the channel stops or when it is
    // attached (again) after the moment of the call.
    void pause(std::chrono::milliseconds bound);
    void raisePriority();
    void installHooks();
    // Ends the worker and the link thread's waits, then flushes and closes
    // the port (the destructor lets the line settle before the flush too);
    // shared by shutdown and the destructor.
    void stopAndClosePort(bool settleBeforeFlush);
    void post(jobs::EventKind kind, jsonx::json payload, bool secondary = false);
    void monitor(const char* tag, const std::string& text);

    // Declared first: the hooks post through it until the runner is gone.
    EventSink post_;
    int number_;
    ChannelTimer timer_;
    std::atomic<bool> slowPacedAcks_{true};
    jobs::UploadState upload_;
    std::atomic<std::int64_t> ackTimeoutMs_;
    // The pause after the carriage return that wakes the console on open,
    // and after a close before the port may be opened again (divided like
    // the time-outs, for tests).
    const std::chrono::milliseconds settlePause_;
    std::function<void(RS232::SerialError)> readFailureObserver_;
    mutable std::mutex openFailureLock_;
    std::string openFailure_;  // under openFailureLock_

    // One lock around the port: every read, write, open and close of its
    // descriptor happens under it, so a close racing a read or write never
    // lets either touch a descriptor number the system has handed out anew.
    mutable std::mutex portLock_;
    RS232::Serial port_;
    std::string portName_;
    std::string portDescription_;

    std::atomic<bool> running_{true};
    std::atomic<bool> attached_{false};
    std::atomic<bool> promptWait_{false};
    std::atomic<bool> readError_{false};
    std::atomic<bool> gone_{false};
    common::Semaphore ack_;

    // The link thread's waits: attach, stop and reopen wake it, through the
    // condition while it is detached and through the wake while it waits on
    // the port.
    mutable std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    common::Wake portWake_;
    std::uint64_t attachCount_ = 0;  // under stateMutex_

    // Moves on when a job starts and with every write to the TCU; each line
    // is stamped with it as its last bytes were read (see
    // jobs::ChannelWorker::line).
    std::atomic<std::uint64_t> exchange_{0};
    std::uint64_t chunkExchange_ = 0;  // link thread only: as the last chunk was read
    std::string line_;       // link thread only
    bool skipping_ = false;  // link thread only: the rest of a cut line

    // Destroyed before everything above, which its hooks use; the worker
    // before the runner it drives.
    jobs::JobRunner runner_;
    std::unique_ptr<jobs::ChannelWorker> worker_;
    std::thread thread_;
};

}  // namespace tcu
