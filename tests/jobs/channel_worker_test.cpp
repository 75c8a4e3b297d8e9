// The channel worker: commands in arrival order one at a time, the held
// queue of a channel that initialises, its bound, lines of an ended job, and
// a reader that never waits for a send.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeChannel.h"
#include "jobs/ChannelWorker.h"
#include "jobs/DialogueSteps.h"

namespace {

using jobs::ChannelWorker;
using jobs::Handler;
using jobs::Job;
using jobs::JobRunner;
using jobs::Step;
using jobstest::command;
using jobstest::FakeChannel;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Sends the command's "x", then finishes with the first line it gets as
// "result".
Handler echoing() {
    Step step;
    step.action = [](JobRunner& r) { r.send(r.command().find("x").toText()); };
    step.receive = [](JobRunner& r, const std::string& line) {
        r.response().member("result") = line;
        r.finish();
    };
    // Static because the returned lambda uses the job without capturing it, and the worker calls
    // that lambda after this function has returned.
    static const Job job = jobs::makeJob({step});
    return [](JobRunner& r, const jsonx::json& c) { r.start(job, c); };
}

// The worker's callbacks use the channel, the mutex and the refusal list. Members are destroyed in
// reverse order, so these three must stay declared before the worker to outlive it.
struct Worker : ::testing::Test {
    FakeChannel ch;
    std::mutex mutex;
    std::vector<std::string> refused;
    // The runner's generation stands in for the channel's exchange count.
    ChannelWorker worker{ch.runner(),
                         [this](const jsonx::json& c, const std::string& text) {
                             // The tests read the list under the same mutex, since a refusal may
                             // be reported while the test's own thread is running.
                             std::lock_guard<std::mutex> lock(mutex);
                             refused.push_back(c.find("id").toText() + " " + text);
                         },
                         [this] { return ch.runner().generation(); }};

    // Feeds the running job a line once it has sent what it sends.
    void answer(std::size_t sends, const std::string& line) {
        // The number of sends is the total since the test began, not the number still to come,
        // because the channel keeps its entries. Waiting first makes sure that the generation read
        // next belongs to the job that has just sent. A failed assertion here leaves only this
        // helper, and the test goes on.
        ASSERT_TRUE(ch.waitForEntries("send ", sends));
        worker.line(line, ch.runner().generation());
    }
};

TEST_F(Worker, RunsCommandsOneAtATimeInArrivalOrder) {
    // All three are queued before the first gets its answer, so the later ones have to wait behind
    // a running job.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(worker.enqueue(echoing(), command(R"({"id":")" + std::to_string(i) + R"(","x":"T)" +
                                                      std::to_string(i) + R"("})")));
    for (int i = 0; i < 3; ++i) {
        // Each job ends on its first line, so waiting for its response before the next answer
        // keeps every line paired with its own job: a0 with T0, a1 with T1, a2 with T2.
        answer(static_cast<std::size_t>(i + 1), "a" + std::to_string(i));
        ASSERT_TRUE(ch.waitForEntries("response", static_cast<std::size_t>(i + 1)));
    }
    EXPECT_THAT(ch.entries("send"), ElementsAre("send T0", "send T1", "send T2"));
    EXPECT_THAT(ch.entries("response"), ElementsAre(R"(response {"ch":0,"result":"a0"})",
                                                    R"(response {"ch":0,"result":"a1"})",
                                                    R"(response {"ch":0,"result":"a2"})"));
    EXPECT_TRUE(ch.entries("error").empty());
}

TEST_F(Worker, AHeldQueueWaitsWhileStartUpJobsRun) {
    worker.hold();
    ASSERT_TRUE(worker.enqueue(echoing(), command(R"({"id":"h","x":"H"})")));
    // An own job bypasses the queue, so it runs during the hold although a host command arrived
    // before it.
    worker.startOwn(echoing(), command(R"({"x":"OWN"})"));
    answer(1, "own");
    ASSERT_TRUE(ch.waitForEntries("response", 1));
    EXPECT_THAT(ch.entries("send"), ElementsAre("send OWN"));
    // The host command is still waiting even though the own job has finished: only the release
    // lets it run.
    EXPECT_EQ(worker.queued(), 1u);
    worker.release();
    // Two, because "send OWN" is already the first entry.
    answer(2, "host");
    ASSERT_TRUE(ch.waitForEntries("response", 2));
    EXPECT_THAT(ch.entries("send"), ElementsAre("send OWN", "send H"));

    worker.hold();
    ASSERT_TRUE(worker.enqueue(echoing(), command(R"({"id":"a"})")));
    ASSERT_TRUE(worker.enqueue(echoing(), command(R"({"id":"b"})")));
    // Taking the queue hands the commands back in arrival order and leaves it empty, so neither of
    // them runs later. They need no "x" for that reason.
    const std::vector<jsonx::json> taken = worker.takeQueued();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].find("id").text(), "a");
    EXPECT_EQ(taken[1].find("id").text(), "b");
    EXPECT_EQ(worker.queued(), 0u);
}

TEST_F(Worker, TheQueueIsBounded) {
    // Without the hold the worker could take a command out while the loop fills the queue, and the
    // limit would not be met at an exact count.
    worker.hold();
    for (std::size_t i = 0; i < ChannelWorker::kQueueLimit; ++i)
        ASSERT_TRUE(worker.enqueue(echoing(), command("{}"))) << i;
    // The refusal is told by the return value alone, and the queue keeps its length.
    EXPECT_FALSE(worker.enqueue(echoing(), command("{}")));
    EXPECT_EQ(worker.queued(), ChannelWorker::kQueueLimit);
    worker.stop();  // drops what waits; nothing runs
    EXPECT_TRUE(ch.entries("send").empty());
}

TEST_F(Worker, ALineOfAnEndedJobNeverReachesTheNext) {
    ASSERT_TRUE(worker.enqueue(echoing(), command(R"({"id":"1","x":"A"})")));
    ASSERT_TRUE(ch.waitForEntries("send ", 1));
    // Read while the first job is still running, so that the late line below carries the
    // generation of the job that produced it.
    const std::uint64_t first = ch.runner().generation();
    worker.failure("Input/output error");
    ASSERT_TRUE(ch.waitForEntries("error", 1));
    ASSERT_TRUE(worker.enqueue(echoing(), command(R"({"id":"2","x":"B"})")));
    ASSERT_TRUE(ch.waitForEntries("send ", 2));
    // Handed over before the second job's own line on purpose. The job finishes with the first
    // line it gets, so a stale one let through would appear as its result.
    worker.line("late answer of A", first);
    worker.line("B's own", ch.runner().generation());
    ASSERT_TRUE(ch.waitForEntries("response", 1));
    EXPECT_THAT(ch.entries("error"), ElementsAre("error Input/output error #1"));
    EXPECT_THAT(ch.entries("response"), ElementsAre(R"(response {"ch":0,"result":"B's own"})"));
}

// A line that ended before the job's last write answers an earlier text.
TEST(WorkerExchange, ALineFromBeforeTheLastWriteReachesNoJob) {
    FakeChannel ch;
    std::atomic<std::uint64_t> exchange{0};
    // The count goes up before the entry is recorded, so a test that has seen "sent A" reads an
    // exchange number that already includes that write.
    ch.onSend = [&](const std::string& text) {
        ++exchange;
        ch.record("sent " + text);
    };
    // Lines are checked against this counter instead of the runner's generation: the job stays the
    // same across both of its writes, so only the counter tells the lines apart.
    ChannelWorker worker(ch.runner(), {}, [&] { return exchange.load(); });
    Step first;
    first.action = [](JobRunner& r) { r.send("A"); };
    first.receive = [](JobRunner& r, const std::string&) { r.next(); };
    Step second;
    second.action = [](JobRunner& r) { r.send("B"); };
    second.receive = [](JobRunner& r, const std::string& line) {
        r.response().member("result") = line;
        r.finish();
    };
    const Job job = jobs::makeJob({first, second});
    ASSERT_TRUE(worker.enqueue([job](JobRunner& r, const jsonx::json& c) { r.start(job, c); }, command("{}")));
    ASSERT_TRUE(ch.waitForEntries("sent A", 1));
    // Both lines ended before "B" went out; the second still waits when it does.
    const std::uint64_t beforeB = exchange;
    // Sending A makes the count 1, and both lines carry 1. The first moves the job to its second
    // step, whose send makes the count 2. The other line is then out of date and must be dropped,
    // or it would become the result.
    worker.line("answer to A", beforeB);
    worker.line("more of A", beforeB);
    ASSERT_TRUE(ch.waitForEntries("sent B", 1));
    worker.line("answer to B", exchange);
    ASSERT_TRUE(ch.waitForEntries("response", 1));
    EXPECT_THAT(ch.entries("response"), ElementsAre(R"(response {"ch":0,"result":"answer to B"})"));
}

TEST_F(Worker, AHandlerThatThrowsIsRefusedAndTheNextRuns) {
    // The handler throws before it starts a job. The worker reports the command with its id and
    // the exception's text, then carries on with the queue.
    ASSERT_TRUE(worker.enqueue([](JobRunner&, const jsonx::json&) { throw std::runtime_error("boom"); },
                               command(R"({"id":"t"})")));
    ASSERT_TRUE(worker.enqueue(echoing(), command(R"({"id":"n","x":"N"})")));
    answer(1, "ok");
    ASSERT_TRUE(ch.waitForEntries("response", 1));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_THAT(refused, ElementsAre("t boom"));
}

// The link thread hands lines over while the job waits inside a send (for
// the TCU's acknowledgement): it never waits, and the job gets the lines
// afterwards, in order.
TEST_F(Worker, LinesArrivingWhileASendWaitsDoNotBlockTheReader) {
    std::mutex m;
    std::condition_variable cv;
    bool readerDone = false;
    bool timedOut = false;
    // Runs inside the job's send. The lines come from a second thread, as they would from the
    // link, and the send does not return until that thread has handed over both.
    ch.onSend = [&](const std::string&) {
        std::thread reader([&] {
            worker.line("first", ch.runner().generation());
            worker.line("second", ch.runner().generation());
            std::lock_guard<std::mutex> lock(m);
            readerDone = true;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> lock(m);
        // The predicate covers a reader that finishes before the wait begins, when its
        // notification would otherwise be lost. The time limit turns a blocked reader into a
        // recorded failure.
        timedOut = !cv.wait_for(lock, 20s, [&] { return readerDone; });
        // Must come before the join: the reader needs this mutex to set its flag, and after a
        // timeout joining with it held would deadlock.
        lock.unlock();
        reader.join();
    };
    Step collect;
    collect.action = [](JobRunner& r) { r.send("?"); };
    collect.receive = [](JobRunner& r, const std::string& line) {
        r.collection().append(jsonx::json(line));
        // Finishes only with the second line, so the response shows that none was lost and that
        // their order was kept.
        if (r.collection().size() == 2) {
            r.response().member("lines") = r.collection();
            r.finish();
        }
    };
    const Job job = jobs::makeJob({collect});
    ASSERT_TRUE(worker.enqueue([job](JobRunner& r, const jsonx::json& c) { r.start(job, c); }, command("{}")));
    ASSERT_TRUE(ch.waitForEntries("response", 1));
    EXPECT_FALSE(timedOut);
    EXPECT_THAT(ch.entries("response"), ElementsAre(R"(response {"ch":0,"lines":["first","second"]})"));
}

}  // namespace
