/*
 * Turns brightness and debug commands into jobs: lists of steps that get a prompt, in most jobs
 * choose a menu by letter, then read or send a value and wait for the acknowledgement. Each step
 * acts through the JobRunner it is handed, which carries the command, the response and the
 * time-out. The jobs are built once and shared, so the steps here keep no state of a single run.
 * The functions that build a text from a command check its data on the way, and the table hands
 * them to checkedHandler as well.
 */
#include "jobs/BrightnessCommands.h"

#include <array>

#include "jobs/BrightnessValues.h"
#include "jobs/Commands.h"
#include "jobs/DialogueSteps.h"
#include "jobs/HostParameters.h"
#include "protocol/Commands.h"

namespace jobs {

namespace brightness {

// Only the table uses this; the job itself sends the setting with sendCommandData().
std::string controlSettingText(const jsonx::json& command) {
    return params::textAs(protocol::dataOf("setCS"), command.find("data"), "data");
}

// Each member is read against its own shape, with its path beside it, as in data.grNo. The group
// is narrowed to int after that reading, while the percentage goes on as 64 bits.
std::string fixedValueText(const jsonx::json& command) {
    const protocol::Parameter& shape = protocol::dataOf("setFixed");
    const jsonx::json& data = params::objectAs(shape, command.find("data"), "data");
    const std::int64_t group = params::integerAs(shape.member("grNo"), data.find("grNo"), "data.grNo");
    const std::int64_t percent = params::integerAs(shape.member("br"), data.find("br"), "data.br");
    return groupText(static_cast<int>(group), percent);
}

// Here data is the number itself, not an object with members.
std::string maxBrightnessText(const jsonx::json& command) {
    return maximumText(params::integerAs(protocol::dataOf("setMaxBr"), command.find("data"), "data"));
}

// setBR's values go through their text form, then the decimal parse.
std::string brightnessText(const jsonx::json& command) {
    const protocol::Parameter& shape = protocol::dataOf("setBR");
    const jsonx::json& data = params::objectAs(shape, command.find("data"), "data");
    const protocol::Parameter& address = shape.member("ip");
    const jsonx::array_t& ip = params::arrayAs(address, data.find("ip"), "data.ip");
    std::array<int, 4> bytes{};
    // Exactly four elements: three or five are invalid. The loop below indexes ip by the size of
    // bytes, so it relies on invalid() not returning.
    if (ip.size() != bytes.size())
        params::invalid("data.ip");
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<int>(
            params::integerThroughTextAs(address.element(), ip[i], params::elementPath("data.ip", i)));
    const int br = static_cast<int>(params::integerThroughTextAs(shape.member("br"), data.find("br"), "data.br"));
    return addressedText(bytes, br);
}

}  // namespace brightness

namespace {

using brightness::controlSettingText;

// The opening of most brightness jobs: "?" with progress 1, one resend.
Step promptOnce() {
    PromptStepOptions o;
    o.requestProgress = 1;
    o.retry = PromptRetry::Once;
    return promptStep(o);
}

// Sends letter, arms ms; a line that read yields a value (or nothing, to
// ignore it) becomes "result" with progress 100; then arm 5000 and next.
Step readStep(std::string letter, std::function<std::optional<jsonx::json>(const std::string&)> read,
              std::string timeoutText) {
    Step step;
    step.action = sendText(std::move(letter));
    // An ignored line leaves the running time-out alone, so a stream of unwanted lines cannot
    // stretch the wait. The time-out is stopped only once a value is there.
    step.receive = [read = std::move(read)](JobRunner& r, const std::string& line) {
        std::optional<jsonx::json> value = read(line);
        if (!value)
            return;
        r.stopTimeout();
        r.progress(100);
        r.response().member("result") = std::move(*value);
        // Armed before next(), because it bounds the step that follows, the wait for the
        // acknowledgement.
        r.startTimeout(kAnswerTimeoutMs);
        r.next();
    };
    step.timeout = failWith(std::move(timeoutText));
    return step;
}

// Sends the text that textOf builds from the command, arms ms.
Action sendBuilt(std::string (*textOf)(const jsonx::json&), int ms) {
    // The text is built when the step runs, from the command of that run, which is what lets one
    // shared job serve different values. If send returns false, no time-out is armed.
    return [textOf, ms](JobRunner& r) {
        if (r.send(textOf(r.command())))
            r.startTimeout(ms);
    };
}

// Sending and acknowledging are one step here, so the time-out armed by the action also bounds the
// reply, and there is no next() in between.
Step sendAndAcknowledge(std::string (*textOf)(const jsonx::json&), int ms, std::string timeoutText) {
    Step step;
    step.action = sendBuilt(textOf, ms);
    step.receive = acknowledgeWait(true);
    step.timeout = failWith(std::move(timeoutText));
    return step;
}

Job getCSJob() {
    // Built at the first call and copied out from then on, as in the other job functions.
    static const Job job = makeJob({
        readingPromptStep(1),
        menuStep("B", 50, "Timeout waiting for >"),
        readStep("R",
                 [](const std::string& line) -> std::optional<jsonx::json> {
                     if (!brightness::isControlSettingLine(line))
                         return std::nullopt;
                     // The line is kept whole, as a JSON string.
                     return jsonx::json(line);
                 },
                 "Timeout waiting for data"),
        acknowledgeStep(false, "Timeout in waiting for ACK"),
    });
    return job;
}

Job setCSJob() {
    static const Job job = makeJob({
        promptOnce(),
        menuStep("B", 50, "Timeout waiting for OK"),
        Step{nullptr, sendCommandData(), acknowledgeOrErrorWait(), failWith("Timeout waiting for ACK")},
    });
    return job;
}

Job getFixedJob() {
    static const Job job = makeJob({
        readingPromptStep(1),
        menuStep("U", 50, "Timeout waiting for >"),
        readStep("R",
                 [](const std::string& line) -> std::optional<jsonx::json> {
                     // A line that does not parse is passed over and the step goes on waiting. One
                     // that does gives an array of numbers in the order parsed.
                     const auto percents = brightness::parseFixedLine(line);
                     if (!percents)
                         return std::nullopt;
                     jsonx::json values = jsonx::json::make(jsonx::json::Array);
                     for (int p : *percents)
                         values.append(jsonx::json(p));
                     return values;
                 },
                 "Timeout waiting for fixed value mode"),
        acknowledgeStep(false, "Timeout in waiting for ACK"),
    });
    return job;
}

Job setFixedJob() {
    // The TCU may not prompt after "C": the step's time-out is then a pause.
    Step clear{nullptr, sendText("C"), menuWait(75), delay()};
    // clear is made on every call, but only the first call's goes into the job. It stands between
    // the menu and the new value, so "C" is sent before the value.
    static const Job job = makeJob({
        promptOnce(),
        menuStep("U", 50, "Timeout waiting for OK"),
        clear,
        sendAndAcknowledge(brightness::fixedValueText, 10000, "Timeout waiting for ACK"),
    });
    return job;
}

Job getMaxBrJob() {
    // Progress goes in thirds here: 33 at the prompt, 66 at the menu, then 100 from readStep. o is
    // read only when the job is first built.
    PromptStepOptions o;
    o.colonProgress = 33;
    o.retry = PromptRetry::PreCount;
    static const Job job = makeJob({
        promptStep(o),
        menuStep("Z", 66, "Timeout waiting for prompt"),
        // The first line after "R" is the value: no pattern.
        readStep("R", [](const std::string& line) -> std::optional<jsonx::json> {
                     return jsonx::json(brightness::parseMaxLine(line));
                 },
                 "Timeout waiting for data"),
        acknowledgeStep(false, "Timeout in waiting for ACK"),
    });
    return job;
}

Job setMaxBrJob() {
    PromptStepOptions o;
    o.colonProgress = 25;
    o.retry = PromptRetry::PreCount;
    // "S" is not answered; after a short pause the value follows.
    Step value;
    // This step has no receive handler: running out of its 500 ms is the normal way forward, not a
    // failure.
    value.action = sendText("S", 500);
    value.timeout = [](JobRunner& r) {
        r.progress(75);
        // When the send fails, the step neither arms a time-out nor moves on. Otherwise the
        // time-out armed next bounds the acknowledgement step.
        if (!r.send(brightness::maxBrightnessText(r.command())))
            return;
        r.startTimeout(kAnswerTimeoutMs);
        r.next();
    };
    static const Job job = makeJob({
        promptStep(o),
        menuStep("Z", 50, "Timeout waiting for prompt"),
        value,
        acknowledgeStep(true, "Timeout waiting for acknowledge"),
    });
    return job;
}

// Differs from setFixed in having no clearing step, and waits kAnswerTimeoutMs for the reply
// instead of 10000 ms.
Job setBRJob() {
    static const Job job = makeJob({
        promptOnce(),
        menuStep("S", 50, "Timeout waiting for OK"),
        sendAndAcknowledge(brightness::brightnessText, kAnswerTimeoutMs, "Timeout waiting for ACK"),
    });
    return job;
}

// debugOn and debugOff: the letter is the whole request; the acknowledgement
// may take long while the TCU switches its output.
Job debugJob(const char* letter) {
    Step toggle;
    // The letter is copied into the closure, which therefore does not depend on the pointer passed
    // in.
    toggle.action = [text = std::string(letter)](JobRunner& r) {
        if (!r.send(text))
            return;
        // Set before the acknowledgement arrives, as no later step of this job has a value to
        // store.
        r.response().member("result") = 0;
        r.startTimeout(16000);
        r.next();
    };
    return makeJob({readingPromptStep(std::nullopt), toggle, acknowledgeStep(false, "Timeout in waiting for ACK")});
}

Job debugOnJob() {
    // The static belongs here and not in debugJob, where the first letter used would be kept for
    // both commands.
    static const Job job = debugJob("D");
    return job;
}

Job debugOffJob() {
    static const Job job = debugJob("O");
    return job;
}

}  // namespace

// Assigning through the index replaces a handler already stored under the same name. The setters
// pass their text function along with the job, so a change to one affects the check too; the
// commands without data pass the job alone.
void addBrightnessCommands(CommandTable& table) {
    table["getCS"] = params::checkedHandler(getCSJob);
    table["setCS"] = params::checkedHandler(setCSJob, controlSettingText);
    table["getFixed"] = params::checkedHandler(getFixedJob);
    table["setFixed"] = params::checkedHandler(setFixedJob, brightness::fixedValueText);
    table["getMaxBr"] = params::checkedHandler(getMaxBrJob);
    table["setMaxBr"] = params::checkedHandler(setMaxBrJob, brightness::maxBrightnessText);
    table["setBR"] = params::checkedHandler(setBRJob, brightness::brightnessText);
    table["debugOn"] = params::checkedHandler(debugOnJob);
    table["debugOff"] = params::checkedHandler(debugOffJob);
}

}  // namespace jobs
