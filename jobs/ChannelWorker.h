// Runs one channel's jobs on a thread of its own, so that no wait of the
// channel (an acknowledgement, a slow TCU) ever holds up the main loop or
// another channel. Host commands wait in arrival order in a bounded queue
// and start one at a time when the channel is free; the TCU's lines, link
// failures and timer expiries reach the running job in the order they came.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/CommandTable.h"
#include "jobs/JobRunner.h"
#include "json/jsonx.h"
#include "protocol/Limits.h"

namespace jobs {

class ChannelWorker {
public:
    // Host commands that may wait at once; one more is refused.
    static constexpr std::size_t kQueueLimit = protocol::kQueueLimit;
    // A line stamped with this reaches whichever job runs.
    static constexpr std::uint64_t kAnyExchange = ~std::uint64_t(0);

    // Told of a command whose handler threw, with the failure's text.
    using Refusal = std::function<void(const jsonx::json& command, const std::string& text)>;
    // The channel's exchange count: it moves on when a job starts and when
    // a job writes to the TCU. Empty: every line is current.
    using Exchange = std::function<std::uint64_t()>;

    // onStart runs first on the worker's own thread (its scheduling
    // priority, for one).
    ChannelWorker(JobRunner& runner, Refusal refuse, Exchange exchange = {}, std::function<void()> onStart = {});
    ~ChannelWorker();
    ChannelWorker(const ChannelWorker&) = delete;
    ChannelWorker& operator=(const ChannelWorker&) = delete;

    // Queues a host command; false (nothing queued) when kQueueLimit
    // commands wait already.
    bool enqueue(Handler handler, jsonx::json command);
    // A job of the channel's start-up: it runs ahead of every queued command
    // as soon as the running job, if any, has ended. Held or not.
    void startOwn(Handler handler, jsonx::json command);
    // While held, queued commands wait (start-up jobs still run).
    void hold();
    void release();
    // Empties the queue and hands the commands over, in arrival order.
    std::vector<jsonx::json> takeQueued();
    std::size_t queued() const;

    // A TCU line, stamped with the exchange count as the line ended. It
    // reaches the job only while the count has not moved on: a line that was
    // there before the job started, or before its last write, answers
    // something else (an ended job, an earlier text) and is dropped.
    void line(std::string text, std::uint64_t exchange);
    // The link failed: the running job, if any, fails with text.
    void failure(std::string text);
    // A timer expired (JobRunner::timeoutOf).
    void timeout(std::uint64_t timer);

    // Ends the thread once the item in hand is done; what is queued is
    // dropped. Idempotent; not from the worker's own thread.
    void stop();

private:
    struct Start {
        Handler handler;
        jsonx::json command;
    };
    struct Input {
        enum Kind { Line, Failure, Timeout } kind;
        std::string text;
        std::uint64_t value = 0;
    };

    void loop();
    void handle(const Input& input);
    void begin(Start& start);

    JobRunner& runner_;
    Refusal refuse_;
    Exchange exchange_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Input> inputs_;
    std::deque<Start> own_;
    std::deque<Start> queue_;
    bool held_ = false;
    bool idle_ = true;  // no job runs; changed on the worker thread only
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace jobs
