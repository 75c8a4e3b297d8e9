/*
 * Exercises the runner that carries a job through its steps, mostly with a FakeChannel whose
 * transcript records what the runner asked its hooks to do. A start enters the first step; lines,
 * time-outs and calls made by the steps then move the job on until finish, fail or an exception
 * ends it. The tests look at the edges of this life: a start while busy, calls while idle, stale
 * timers, failing steps and the destruction of the runner. State kept in the runner, such as id,
 * counter and response, must begin afresh with each job. Two tests use BareOwner in place of the
 * channel, and the last one calls in from two threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "FakeChannel.h"
#include "jobs/DialogueSteps.h"

namespace {

using jobs::Job;
using jobs::JobRunner;
using jobs::Step;
using jobstest::command;
using jobstest::FakeChannel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An owner without hooks of its own, for runners a test sets up by hand.
struct BareOwner : jobs::JobOwner {
    BareOwner(int n, bool attached) : n_(n), attached_(attached) {}
    int number() const override { return n_; }
    bool isAttached() const override { return attached_; }
    bool slowPacedAcks() const override { return false; }
    void writeBreak() override {}
    // Events are discarded, so a test with this owner has to watch the hooks or stderr.
    void postEvent(jobs::EventKind, const jsonx::json&) override {}
    // Returns a reference into the owner, which therefore has to outlive the runner that uses it.
    jobs::UploadState& uploadState() override { return upload_; }

private:
    int n_;
    bool attached_;
    jobs::UploadState upload_;
};

// A step that sends text on action and moves on for the line "go".
Step sendingStep(const std::string& text) {
    Step s;
    // Captures a copy of the text, since the action runs when the caller's string may already be
    // gone.
    s.action = [text](JobRunner& r) {
        // send returns false when the job ended during the call, and a timer armed then would have
        // no step to serve.
        if (r.send(text))
            r.startTimeout(100);
    };
    s.receive = [](JobRunner& r, const std::string& line) {
        if (line != "go")
            return;
        // Stopped before moving on, so the old timer cannot fire into the next step.
        r.stopTimeout();
        r.next();
    };
    s.timeout = [](JobRunner& r) { r.fail("late"); };
    return s;
}

// Makes a closing step that keeps the job running until "end"; it arms no timer and ignores other
// lines.
Step finishingStep() {
    Step s;
    s.receive = [](JobRunner& r, const std::string& line) {
        if (line == "end")
            r.finish();
    };
    return s;
}

TEST(JobRunner, BusyRunnerRefusesTheNewCommandAndKeepsTheRunningJob) {
    FakeChannel ch;
    const Job a = jobs::makeJob({sendingStep("A"), finishingStep()});
    const Job b = jobs::makeJob({sendingStep("B"), finishingStep()});
    ch.runner().start(a, command(R"({"cmd":"a","id":"1"})"));
    // The refusal is an exception for the caller; the host hears nothing of it, and the transcript
    // below holds no trace of B.
    EXPECT_THROW(ch.runner().start(b, command(R"({"cmd":"b","id":"2"})")), std::logic_error);

    EXPECT_TRUE(ch.runner().isRunning());
    EXPECT_EQ(ch.runner().id(), "1");
    ch.runner().receive("go");
    ch.runner().receive("end");
    // The first "stop" comes from "go" and the second from finish, which stops the timer even when
    // none is armed.
    EXPECT_THAT(ch.transcript(), ElementsAre("send A", "arm 100", "stop", "stop", "response {\"ch\":0}"));
    // The refused command left nothing behind: a further start runs normally.
    ch.clearTranscript();
    ch.runner().start(b, command(R"({"id":"3"})"));
    ch.runner().receive("go");
    ch.runner().receive("end");
    EXPECT_THAT(ch.transcript(), ElementsAre("send B", "arm 100", "stop", "stop", "response {\"ch\":0}"));
}

// Only the timer armed last by the running job reaches its step: a stopped
// or replaced timer, one that fired already, or one of an earlier job does not.
TEST(JobRunner, OnlyTheTimerArmedLastTimesTheJobOut) {
    FakeChannel ch;
    Step wait;
    wait.action = [](JobRunner& r) { r.startTimeout(100); };
    // Each line stops the timer, and "rearm" then arms a new one; another line, such as "stop",
    // leaves none.
    wait.receive = [](JobRunner& r, const std::string& line) {
        r.stopTimeout();
        if (line == "rearm")
            r.startTimeout(200);
    };
    wait.timeout = [](JobRunner& r) { r.fail("late"); };
    const Job job = jobs::makeJob({wait});

    ch.runner().start(job, command(R"({"id":"1"})"));
    // The number names one arming, not one step: arming again gives a new number, by which a late
    // firing can be told from the current one.
    const std::uint64_t first = ch.runner().armedTimer();
    ch.runner().receive("rearm");
    const std::uint64_t second = ch.runner().armedTimer();
    EXPECT_NE(first, second);
    ch.runner().timeoutOf(first);
    EXPECT_TRUE(ch.runner().isRunning()) << "a replaced timer";
    ch.runner().receive("stop");
    ch.runner().timeoutOf(second);
    EXPECT_TRUE(ch.runner().isRunning()) << "a stopped timer";
    // Zero means that no timer is armed.
    EXPECT_EQ(ch.runner().armedTimer(), 0u);
    ch.runner().receive("rearm");
    const std::uint64_t third = ch.runner().armedTimer();
    ch.runner().timeoutOf(third);
    EXPECT_THAT(ch.entries("error"), ElementsAre("error late #1"));

    ch.clearTranscript();
    const std::uint64_t generation = ch.runner().generation();
    ch.runner().start(job, command(R"({"id":"2"})"));
    EXPECT_EQ(ch.runner().generation(), generation + 1);
    // The new job has a timer of its own under another number, so the numbers kept from the first
    // job miss it.
    ch.runner().timeoutOf(third);
    ch.runner().timeoutOf(first);
    EXPECT_TRUE(ch.runner().isRunning()) << "timers of an earlier job";
    ch.runner().timeoutOf(ch.runner().armedTimer());
    // The job ended with the call before, so this one must not add a second error.
    ch.runner().timeoutOf(ch.runner().armedTimer());
    EXPECT_THAT(ch.entries("error"), ElementsAre("error late #2"));
}

TEST(JobRunner, EmptyOrMissingJobIsReportedAndNothingRuns) {
    // An empty list of steps and a default Job are treated alike.
    for (const Job& job : {jobs::makeJob({}), Job()}) {
        FakeChannel ch;
        ch.runner().start(job, command(R"({"id":"e"})"));
        // No "stop" comes before the error, because no job was running yet; failing a running job
        // does put one there.
        EXPECT_THAT(ch.transcript(), ElementsAre("error Job is empty #e"));
        EXPECT_FALSE(ch.runner().isRunning());
    }
}

TEST(JobRunner, NextPastTheEndAndNextWhenIdle) {
    FakeChannel ch;
    Step last;
    // next in the last step has nowhere to go, so it fails the job.
    last.action = [](JobRunner& r) { r.next(); };
    ch.runner().start(jobs::makeJob({last}), command(R"({"id":"9"})"));
    EXPECT_THAT(ch.transcript(), ElementsAre("stop", "error Job is running into end #9"));
    EXPECT_FALSE(ch.runner().isRunning());

    ch.clearTranscript();
    // The id outlives its job until the next start, so this error still carries #9. There is no
    // "stop" this time, since there is no job left to end.
    ch.runner().next();
    EXPECT_THAT(ch.transcript(), ElementsAre("error Job is already finished #9"));
}

TEST(JobRunner, IdleRunnerIgnoresLinesTimeoutsAndStepCalls) {
    FakeChannel ch;
    ch.runner().receive("go");
    ch.runner().timeout();
    ch.runner().progress(5);
    // With no job, send delivers nothing and returns false, the same answer a step gets when its
    // job ended during the call.
    EXPECT_FALSE(ch.runner().send("x"));
    ch.runner().startTimeout(10);
    ch.runner().stopTimeout();
    ch.runner().finish();
    ch.runner().fail("nothing runs");
    EXPECT_THAT(ch.transcript(), IsEmpty());

    // The same after a job has ended: a late time-out finds no step.
    Step s = sendingStep("A");
    // Replaces the wait for "go", so the first line ends the job whatever it says. The time-out
    // slot stays and would report "late" if it could still be reached.
    s.receive = [](JobRunner& r, const std::string&) { r.finish(); };
    ch.runner().start(jobs::makeJob({s}), command("null"));
    ch.runner().receive("any");
    ch.clearTranscript();
    ch.runner().timeout();
    ch.runner().receive("go");
    EXPECT_THAT(ch.transcript(), IsEmpty());
}

TEST(JobRunner, StartClearsThePreviousResponseAndTakesTheId) {
    FakeChannel ch;
    Step withResult;
    withResult.action = [](JobRunner& r) {
        r.response().member("result") = 1;
        r.collection().append(jsonx::json("kept?"));
        r.finish();
    };
    Step without;
    without.action = [](JobRunner& r) {
        // Adds both sizes, so a single 0 shows both stores to be empty. Since C++17 the right side
        // of an assignment is evaluated first, so the response is measured before "seen" is put
        // into it.
        r.response().member("seen") = r.collection().size() + r.response().size();
        r.finish();
    };
    ch.runner().start(jobs::makeJob({withResult}), command(R"({"id":42})"));
    // A numeric id is kept as text. The next command has none, and its job gets an empty id, not
    // the old 42.
    EXPECT_EQ(ch.runner().id(), "42");
    ch.runner().start(jobs::makeJob({without}), command(R"({"cmd":"x"})"));
    EXPECT_EQ(ch.runner().id(), "");
    EXPECT_THAT(ch.entries("response"),
                ElementsAre("response {\"ch\":0,\"result\":1}", "response {\"ch\":0,\"seen\":0}"));
    // The command stays readable after its job has finished.
    EXPECT_EQ(ch.runner().command().find("cmd").text(), "x");
}

TEST(JobRunner, CounterStartsAtZeroForEveryJob) {
    FakeChannel ch;
    Step s;
    s.action = [](JobRunner& r) {
        // Read before it is changed: the 7 is left behind for the second run, which must find 0
        // again.
        r.response().member("counter") = static_cast<std::int64_t>(r.counter());
        r.counter() = 7;
        r.finish();
    };
    const Job job = jobs::makeJob({s});
    ch.runner().start(job, command("null"));
    ch.runner().start(job, command("null"));
    EXPECT_THAT(ch.entries("response"),
                ElementsAre("response {\"ch\":0,\"counter\":0}", "response {\"ch\":0,\"counter\":0}"));
}

// Where a step throws, and what: the job fails once with the text, the runner
// is free again, and nothing escapes to the caller.
TEST(JobRunner, FailureInAnySlotFailsTheJobWithItsText) {
    enum Slot { Enter, Action, Receive, Timeout };
    struct Case {
        const char* name;
        Slot slot;
        bool standard;
        const char* expected;
    };
    const Case cases[] = {
        {"enter", Enter, true, "error boom #5"},
        {"action", Action, true, "error boom #5"},
        {"receive", Receive, true, "error boom #5"},
        {"timeout", Timeout, true, "error boom #5"},
        {"enter, not standard", Enter, false, "error Unidentified failure #5"},
        {"receive, not standard", Receive, false, "error Unidentified failure #5"},
        {"timeout, not standard", Timeout, false, "error Unidentified failure #5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeChannel ch;
        // The int 17 is not a std::exception and has no text to report, so the runner puts
        // "Unidentified failure" in its place.
        auto thrower = [standard = c.standard] {
            if (standard)
                throw std::runtime_error("boom");
            throw 17;
        };
        Step s;
        s.action = [](JobRunner& r) { r.startTimeout(50); };
        if (c.slot == Enter)
            s.enter = [thrower](JobRunner&) { thrower(); };
        if (c.slot == Action)
            s.action = [thrower](JobRunner&) { thrower(); };
        if (c.slot == Receive)
            s.receive = [thrower](JobRunner&, const std::string&) { thrower(); };
        if (c.slot == Timeout)
            s.timeout = [thrower](JobRunner&) { thrower(); };
        // One sequence serves the whole table: inputs after the throw meet an idle runner, and in
        // the time-out rows "line" comes before it and meets an empty receive slot, which ignores
        // it.
        EXPECT_NO_THROW({
            ch.runner().start(jobs::makeJob({s, finishingStep()}), command(R"({"id":"5"})"));
            ch.runner().receive("line");
            ch.runner().timeout();
        });
        EXPECT_THAT(ch.entries("error"), ElementsAre(c.expected));
        EXPECT_FALSE(ch.runner().isRunning());
    }
}

// An exception in enter leaves the action of that step unrun.
TEST(JobRunner, ActionDoesNotRunAfterEnterEndedTheJob) {
    FakeChannel ch;
    Step s;
    // Here enter fails the job by a call and returns normally, so the runner has to check between
    // enter and action whether the job still runs.
    s.enter = [](JobRunner& r) { r.fail("entered"); };
    s.action = [](JobRunner& r) { r.send("must not"); };
    ch.runner().start(jobs::makeJob({s}), command("null"));
    EXPECT_THAT(ch.transcript(), ElementsAre("stop", "error entered"));
}

// A send hook that ends the job (the write fails) makes send return false, so
// the step stops there and the host sees one failure.
TEST(JobRunner, SendReportsWhetherTheJobSurvived) {
    FakeChannel ch;
    ch.onSend = [&ch](const std::string&) { ch.runner().fail("COM port not attached"); };
    ch.runner().start(jobs::makeJob({jobs::promptStep()}), command(R"({"id":"s"})"));
    // The usual "arm 5000" after "send ?" is absent, because the step leaves when send returns
    // false.
    EXPECT_THAT(ch.transcript(), ElementsAre("send ?", "stop", "error COM port not attached #s"));

    FakeChannel ok;
    // Starts as false, so the check also fails if the action is not run at all.
    bool result = false;
    Step s;
    s.action = [&result](JobRunner& r) { result = r.send("x"); };
    ok.runner().start(jobs::makeJob({s, finishingStep()}), command("null"));
    EXPECT_TRUE(result);
}

TEST(JobRunner, MissingHooksAreReportedAndNeverCalled) {
    BareOwner owner(-1, false);
    // No setHooks call follows, so the steps run with no provider behind send or the timer.
    JobRunner runner(owner);
    Step s;
    s.action = [](JobRunner& r) {
        r.send("x");
        r.startTimeout(5);
        r.progress(1);
        r.stopTimeout();
    };
    // Lets the two runs below reach both endings without hooks, finish by "end" and fail by
    // another line.
    s.receive = [](JobRunner& r, const std::string& line) {
        if (line == "end")
            r.finish();
        else
            r.fail("failed");
    };
    ::testing::internal::CaptureStderr();
    runner.start(jobs::makeJob({s}), command("null"));
    runner.receive("end");
    runner.start(jobs::makeJob({s}), command("null"));
    runner.receive("other");
    // Ends the capture after both runs; without an error hook, the failure text of the second goes
    // to stderr as well.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::HasSubstr("JobRunner::send(data): No send provider!\n"));
    EXPECT_THAT(err, ::testing::HasSubstr("JobRunner::startTimeout(interval): No timeout provider!\n"));
    EXPECT_THAT(err, ::testing::HasSubstr("JobRunner::stopTimeout(): No timeout provider!\n"));
    EXPECT_THAT(err, ::testing::HasSubstr("failed"));
    EXPECT_FALSE(runner.isRunning());
}

TEST(JobRunner, DestroyingARunningJobFailsIt) {
    FakeChannel ch;
    // Declared outside the block, because the runner's destructor still writes to it through the
    // hook.
    std::vector<std::string> seen;
    {
        // The owner is declared before the runner and so destroyed after it; the error hook reads
        // the owner's number while the runner is being destroyed.
        BareOwner owner(3, true);
        JobRunner runner(owner);
        jobs::RunnerHooks hooks;
        hooks.error = [&seen](jobs::JobOwner& o, const std::string& text) {
            seen.push_back(std::to_string(o.number()) + " " + text);
        };
        runner.setHooks(hooks);
        runner.start(jobs::makeJob({finishingStep()}), command("null"));
    }
    EXPECT_THAT(seen, ElementsAre("3 JobRunner: Delete running job"));
}

// The send hook may wait for the TCU's acknowledgement while holding the
// runner; the link thread that reads it must still hand over the lines it read
// first, and they reach the job, in order, once the step is done.
// Lines from one thread reach the steps in order while another thread keeps
// calling into the runner.
TEST(JobRunner, ConcurrentCallersKeepLinesInOrder) {
    FakeChannel ch;
    // constexpr, so the lambda without captures below can use it.
    constexpr int kLines = 2000;
    Step collect;
    collect.receive = [](JobRunner& r, const std::string& line) {
        r.collection().append(jsonx::json(line));
        // Judged once, at the last line: element i has to hold the text of i, so swapped lines
        // make "ordered" false. A lost line would keep the count below 2000 and the job running.
        if (r.collection().size() == kLines) {
            r.response().member("count") = static_cast<std::int64_t>(r.collection().size());
            bool ordered = true;
            for (int i = 0; i < kLines; ++i)
                ordered = ordered && r.collection().element(i).text() == std::to_string(i);
            r.response().member("ordered") = ordered;
            r.finish();
        }
    };
    ch.runner().start(jobs::makeJob({collect}), command("null"));
    std::thread reader([&] {
        for (int i = 0; i < kLines; ++i)
            ch.runner().receive(std::to_string(i));
    });
    // Limits the wait, so a lost line ends in a failed check and not in a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ch.runner().isRunning() && std::chrono::steady_clock::now() < deadline) {
        // competes for the lock with the reader
    }
    // Joined before the transcript is read and before ch is destroyed, as the thread uses ch by
    // reference.
    reader.join();
    EXPECT_THAT(ch.entries("response"), ElementsAre("response {\"ch\":0,\"count\":2000,\"ordered\":true}"));
}

}  // namespace
