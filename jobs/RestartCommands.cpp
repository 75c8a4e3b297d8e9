// restart (through the TCU's menu) and reboot (with the break byte).
#include "jobs/Commands.h"
#include "jobs/DialogueSteps.h"
#include "jobs/FixedTexts.h"
#include "jobs/HostParameters.h"
#include "jobs/Payloads.h"

namespace jobs {

namespace {

constexpr int kBootMs = 16000;

Job restartJob() {
    PromptStepOptions prompt;
    prompt.colonProgress = 25;
    prompt.retry = PromptRetry::PreCount;
    static const Job job = makeJob({
        promptStep(prompt),
        menuStep("Z", 50, "Timeout waiting for prompt"),
        [] {
            Step s;
            s.action = sendText("X", kBootMs);
            s.receive = acknowledgeWait(true);
            s.timeout = failWith("Timeout waiting for reboot");
            return s;
        }(),
    });
    return job;
}

// The break byte goes straight to the port. A channel without a usable link
// (open failed, link failure, the default channel) cannot be rebooted.
void breakAndWait(JobRunner& r) {
    JobOwner& owner = r.owner();
    if (!owner.isAttached()) {
        r.fail(kNotAttached);
        return;
    }
    owner.postEvent(kMonitor, monitorPayload(owner.number(), "Reboot TCU"));
    owner.writeBreak();
    r.startTimeout(kBootMs);
}

const Job& rebootJob() {
    static const Job job = makeJob({
        [] {
            Step s;
            s.action = breakAndWait;
            s.receive = [](JobRunner& r, const std::string& line) {
                if (!isAcknowledge(line))
                    return;
                r.stopTimeout();
                r.response().member("result") = 0;
                r.finish();
            };
            // A second break byte needs the counter at -1 beforehand, which no
            // step stores: one break byte, then the job gives up.
            s.timeout = [](JobRunner& r) {
                if (++r.counter() == 0)
                    breakAndWait(r);
                else
                    r.fail("Reboot of TCU failed, giving up");
            };
            return s;
        }(),
    });
    return job;
}

}  // namespace

void addRestartCommands(CommandTable& table) {
    table["restart"] = params::checkedHandler(restartJob);
    table["reboot"] = [](JobRunner& runner, const jsonx::json& command) {
        runner.start(rebootJob(), command);
    };
}

}  // namespace jobs
