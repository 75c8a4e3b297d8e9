#include "jobs/DialogueSteps.h"

#include <memory>
#include <utility>

#include "jobs/JobOwner.h"
#include "jobs/Payloads.h"
#include "protocol/FixedTexts.h"

namespace jobs {

namespace {

void sendAndArm(JobRunner& runner, const std::string& text, int ms) {
    if (runner.send(text))
        runner.startTimeout(ms);
}

void reportIf(JobRunner& runner, const std::optional<int>& progress) {
    if (progress)
        runner.progress(*progress);
}

// Accepts exactly one line text, then moves to the next step.
Receive awaitLine(std::string expected, std::optional<int> progress) {
    return [expected = std::move(expected), progress](JobRunner& runner, const std::string& line) {
        if (line != expected)
            return;
        runner.stopTimeout();
        reportIf(runner, progress);
        runner.next();
    };
}

}  // namespace

bool matchesLine(const std::regex& pattern, const std::string& line, std::smatch& groups) {
    return std::regex_match(line, groups, pattern);
}

Action promptRequest(std::optional<int> progress) {
    return [progress](JobRunner& runner) {
        if (!runner.send("?"))
            return;
        runner.startTimeout(kAnswerTimeoutMs);
        reportIf(runner, progress);
    };
}

Action sendText(std::string text, int ms) {
    return [text = std::move(text), ms](JobRunner& runner) { sendAndArm(runner, text, ms); };
}

Action sendCommandData(int ms) {
    return [ms](JobRunner& runner) {
        const std::string text = runner.command().find("data").toText();
        sendAndArm(runner, text, ms);
    };
}

Action arm(int ms) {
    return [ms](JobRunner& runner) { runner.startTimeout(ms); };
}

Receive colonWait(std::optional<int> progress) {
    return awaitLine(":", progress);
}

Receive menuWait(std::optional<int> progress) {
    return awaitLine(">", progress);
}

Receive acknowledgeWait(bool withResult) {
    return [withResult](JobRunner& runner, const std::string& line) {
        if (!isAcknowledge(line))
            return;
        runner.stopTimeout();
        if (withResult) {
            runner.progress(100);
            runner.response().member("result") = 0;
        }
        runner.finish();
    };
}

Receive acknowledgeOrErrorWait() {
    return [](JobRunner& runner, const std::string& line) {
        int result = 0;
        if (isAcknowledge(line))
            result = 0;
        else if (isErrorAcknowledge(line))
            result = -1;
        else
            return;
        runner.stopTimeout();
        runner.progress(100);
        runner.response().member("result") = result;
        runner.finish();
    };
}

Receive dataLine(const std::regex& pattern,
                 std::function<void(JobRunner&, const std::smatch&)> onMatch) {
    return [&pattern, onMatch = std::move(onMatch)](JobRunner& runner, const std::string& line) {
        std::smatch groups;
        if (!matchesLine(pattern, line, groups))
            return;
        runner.stopTimeout();
        onMatch(runner, groups);
    };
}

Timeout failWith(std::string text) {
    return [text = std::move(text)](JobRunner& runner) { runner.fail(text); };
}

Timeout promptRetryPreCount(std::optional<int> progress) {
    return [progress](JobRunner& runner) {
        if (++runner.counter() != 0) {
            runner.fail(protocol::kNoAnswerFromTcu);
            return;
        }
        reportIf(runner, progress);
        sendAndArm(runner, "?", kAnswerTimeoutMs);
    };
}

Timeout promptRetryOnce() {
    return [](JobRunner& runner) {
        if (runner.counter()++ != 0) {
            runner.fail(protocol::kNoAnswerFromTcu);
            return;
        }
        runner.progress(2);
        sendAndArm(runner, "?", kAnswerTimeoutMs);
    };
}

Timeout delay() {
    return [](JobRunner& runner) { runner.next(); };
}

Step promptStep(const PromptStepOptions& options) {
    Step step;
    step.action = promptRequest(options.requestProgress);
    step.receive = colonWait(options.colonProgress);
    step.timeout = options.retry == PromptRetry::Once ? promptRetryOnce()
                                                       : promptRetryPreCount(options.retryProgress);
    return step;
}

Step readingPromptStep(std::optional<int> requestProgress) {
    PromptStepOptions options;
    options.requestProgress = requestProgress;
    options.retry = PromptRetry::PreCount;
    options.retryProgress = 1;
    return promptStep(options);
}

Step menuStep(std::string letter, std::optional<int> progress, std::string timeoutText, int ms) {
    Step step;
    step.action = sendText(std::move(letter), ms);
    step.receive = menuWait(progress);
    step.timeout = failWith(std::move(timeoutText));
    return step;
}

Step listingOpenStep(std::string letter, std::string opener, int progress, int ms, std::string timeoutText) {
    Step step;
    step.action = sendText(std::move(letter));
    step.receive = [opener = std::move(opener), progress, ms](JobRunner& runner, const std::string& line) {
        if (line != opener)
            return;
        runner.stopTimeout();
        runner.counter() = progress;
        runner.progress(progress);
        runner.startTimeout(ms);
        runner.next();
    };
    step.timeout = failWith(std::move(timeoutText));
    return step;
}

Step delayStep(int ms) {
    Step step;
    step.enter = arm(ms);
    step.timeout = delay();
    return step;
}

Step acknowledgeStep(bool withResult, std::string timeoutText) {
    Step step;
    step.receive = acknowledgeWait(withResult);
    step.timeout = failWith(std::move(timeoutText));
    return step;
}

Job makeJob(std::vector<Step> steps) {
    return std::make_shared<const std::vector<Step>>(std::move(steps));
}

bool checkConnected(JobRunner& runner, const jsonx::json& command) {
    JobOwner& owner = runner.owner();
    if (owner.isAttached())
        return true;
    const jsonx::json& id = command.find("id");
    const std::string idText = id.kind() == jsonx::json::String ? id.text() : std::string();
    owner.postEvent(kException, exceptionPayload(owner.number(), "Not connected to TCU", idText));
    return false;
}

}  // namespace jobs
