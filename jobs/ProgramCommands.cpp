#include "jobs/ProgramCommands.h"

#include "jobs/Commands.h"
#include "jobs/DialogueSteps.h"
#include "jobs/HostParameters.h"
#include "jobs/ProgramText.h"
#include "protocol/Commands.h"
#include "jobs/FixedTexts.h"

namespace jobs {

namespace program {

std::string entryText(const jsonx::json& command) {
    const protocol::Parameter& shape = protocol::dataOf("setPC");
    const jsonx::json& data = params::objectAs(shape, command.find("data"), "data");
    const std::int64_t group = params::integerAs(shape.member("grNo"), data.find("grNo"), "data.grNo");
    const std::int64_t watt = params::integerAs(shape.member("watt"), data.find("watt"), "data.watt");
    return programText(group, watt);
}

}  // namespace program

namespace {

// Send text, arm 5000, then report progress (the setPC dialogue reports
// before the answer, not on it).
Action sendThenProgress(std::string text, int progress) {
    return [text = std::move(text), progress](JobRunner& r) {
        if (!r.send(text))
            return;
        r.startTimeout(kAnswerTimeoutMs);
        r.progress(progress);
    };
}

Job setPCJob() {
    static const Job job = [] {
        Step entry;
        entry.action = [](JobRunner& r) {
            if (!r.send(program::entryText(r.command())))
                return;
            r.startTimeout(kAnswerTimeoutMs);
            r.progress(75);
        };
        entry.receive = acknowledgeWait(true);
        entry.timeout = failWith("Timeout waiting for final");
        return makeJob({
            Step{nullptr, promptRequest(0), colonWait(), promptRetryOnce()},
            Step{nullptr, sendThenProgress("K", 25), menuWait(), failWith("Timeout waiting for OK")},
            Step{nullptr, sendThenProgress("S", 50), menuWait(), failWith("Timeout waiting for OK")},
            entry,
        });
    }();
    return job;
}

Job clearJob() {
    static const Job job = makeJob({
        readingPromptStep(1),
        menuStep("K", 50, "Timeout waiting for OK"),
        Step{nullptr, sendText("C"), acknowledgeWait(true), failWith(kAckAfterSendTimeout)},
    });
    return job;
}

Job downloadJob() {
    static const Job job = [] {
        const Step open = listingOpenStep("R", "STX", 20, kAnswerTimeoutMs, "Timeout waiting for STX");

        // The listing lines go to the host unchanged; a long listing reports
        // progress past 100.
        Step listing;
        listing.receive = [](JobRunner& r, const std::string& line) {
            r.stopTimeout();
            if (line == "ETX") {
                r.startTimeout(kAnswerTimeoutMs);
                r.next();
                return;
            }
            r.response().member("result").append(jsonx::json(line));
            r.startTimeout(kAnswerTimeoutMs);
            r.counter() += 5;
            r.progress(r.counter());
        };
        listing.timeout = failWith("Timeout in receive");

        Step final;
        final.receive = [](JobRunner& r, const std::string& line) {
            if (!isAcknowledge(line))
                return;
            r.stopTimeout();
            r.progress(100);
            r.finish();
        };
        final.timeout = failWith("Timeout in final");

        return makeJob({readingPromptStep(1), menuStep("K", 12, "Timeout waiting for OK"), open, listing, final});
    }();
    return job;
}


}  // namespace

void addProgramCommands(CommandTable& table) {
    table["setPC"] = params::checkedHandler(setPCJob, program::entryText);
    table["PCclear"] = params::checkedHandler(clearJob);
    table["PCdownload"] = params::checkedHandler(downloadJob);
}

}  // namespace jobs
