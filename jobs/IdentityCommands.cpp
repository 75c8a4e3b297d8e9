// getIP, getMAC, getMode, getRTC, setRTC and init: the TCU's identity and clock.
// GCC 12 reports a false maybe-uninitialized inside the regex compiler of
// the standard library when sanitizers instrument it; nothing here is affected.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <regex>
#include <string>

#include "jobs/Clock.h"
#include "jobs/Commands.h"
#include "jobs/DialogueSteps.h"
#include "jobs/FixedTexts.h"
#include "jobs/HostParameters.h"

namespace jobs {

namespace {

constexpr int kLongAnswerMs = 10000;

// "012.034." : the two bytes of the network address.
const std::regex& addressLine() {
    static const std::regex pattern(R"(^(\d{3})\.(\d{3})\.$)", std::regex::ECMAScript);
    return pattern;
}

// "01-02-03-04" : the four numbers of the radio address.
const std::regex& radioAddressLine() {
    static const std::regex pattern(R"(^(\d{2})-(\d{2})-(\d{2})-(\d{2})$)", std::regex::ECMAScript);
    return pattern;
}

// "05.03.24-02 14:07:09" : day, month, year, day of week, hour, minute, second.
const std::regex& clockLine() {
    static const std::regex pattern(
        "^([[:digit:]]{2})\\.([[:digit:]]{2})\\.([[:digit:]]{2})-([[:digit:]]{2}) "
        "([[:digit:]]{2}):([[:digit:]]{2}):([[:digit:]]{2})$",
        std::regex::ECMAScript);
    return pattern;
}

// Groups first..last as an array of integers (the patterns admit digits only).
jsonx::json numbers(const std::smatch& groups, std::size_t first, std::size_t last) {
    jsonx::json array = jsonx::json::make(jsonx::json::Array);
    for (std::size_t i = first; i <= last; ++i)
        array.append(static_cast<std::int64_t>(std::stoi(groups[i].str())));
    return array;
}

jsonx::json clockObject(const std::smatch& groups) {
    static const char* const keys[] = {"day", "month", "year", "dow", "hour", "min", "sec"};
    jsonx::json clock = jsonx::json::make(jsonx::json::Object);
    for (std::size_t i = 0; i < 7; ++i)
        clock.member(keys[i]) = static_cast<std::int64_t>(std::stoi(groups[i + 1].str()));
    return clock;
}

Step step(Action action, Receive receive, Timeout timeout) {
    Step s;
    s.action = std::move(action);
    s.receive = std::move(receive);
    s.timeout = std::move(timeout);
    return s;
}

Job getIPJob() {
    static const Job job = makeJob({
        readingPromptStep(std::nullopt),
        step(sendText("H"),
             dataLine(addressLine(),
                      [](JobRunner& r, const std::smatch& m) {
                          r.progress(100);
                          r.response().member("result") = numbers(m, 1, 2);
                          r.startTimeout(kAnswerTimeoutMs);
                          r.next();
                      }),
             failWith("Timeout waiting for IP")),
        acknowledgeStep(false, kAckTimeout),
    });
    return job;
}

// Ends on the radio address line; the acknowledgement that follows finds no
// job and is dropped.
Job getMACJob() {
    static const Job job = makeJob({
        readingPromptStep(std::nullopt),
        step(sendText("M"),
             dataLine(radioAddressLine(),
                      [](JobRunner& r, const std::smatch& m) {
                          r.progress(100);
                          r.response().member("result") = numbers(m, 1, 4);
                          r.finish();
                      }),
             failWith("Timeout waiting for MAC")),
    });
    return job;
}

// The TCU lists its mode ("D" or "R", possibly more than once) and then
// acknowledges; the last mode line wins.
void modeLine(JobRunner& r, const std::string& line) {
    if (line == "D" || line == "R") {
        r.response().member("result") = (line == "R");
        r.progress(75);
    } else if (isAcknowledge(line)) {
        r.stopTimeout();
        r.progress(100);
        r.finish();
    }
}

const Job& getModeJob() {
    static const Job job = makeJob({
        readingPromptStep(1),
        menuStep("G", 50, "Timeout waiting for >", kLongAnswerMs),
        step(sendText("X", kLongAnswerMs), modeLine, failWith("Timeout waiting for radio mode")),
    });
    return job;
}

Job getRTCJob() {
    static const Job job = makeJob({
        readingPromptStep(1),
        step(sendText("T"),
             dataLine(clockLine(),
                      [](JobRunner& r, const std::smatch& m) {
                          r.progress(100);
                          r.response().member("result") = clockObject(m);
                          r.startTimeout(kAnswerTimeoutMs);
                          r.next();
                      }),
             failWith("Timeout waiting for Realtime Clock")),
        acknowledgeStep(false, kAckTimeout),
    });
    return job;
}

// The handler has checked "data", so building the text cannot fail here.
void sendClockText(JobRunner& r) {
    const std::string text = clockText(clockFieldsFromData(r.command().find("data")));
    if (r.send(text))
        r.startTimeout(kAnswerTimeoutMs);
}

Job setRTCJob() {
    static const Job job = makeJob({
        readingPromptStep(1),
        menuStep("R", 50, "Timeout waiting for OK"),
        delayStep(500),
        step(sendClockText, acknowledgeWait(true), failWith(kAckAfterSendTimeout)),
    });
    return job;
}

// "E" makes the TCU list its radio address, address, mode and clock, then
// acknowledge; each step waits for its line and ignores the others.
const Job& initJob() {
    static const Job job = makeJob({
        readingPromptStep(std::nullopt),
        step(sendText("E", kLongAnswerMs),
             dataLine(radioAddressLine(),
                      [](JobRunner& r, const std::smatch& m) {
                          r.progress(20);
                          r.response().member("result").member("mac") = numbers(m, 1, 4);
                          r.startTimeout(kLongAnswerMs);
                          r.next();
                      }),
             failWith("Timeout waiting for mac")),
        step(nullptr,
             dataLine(addressLine(),
                      [](JobRunner& r, const std::smatch& m) {
                          r.progress(40);
                          r.response().member("result").member("ip") = numbers(m, 1, 2);
                          r.startTimeout(kLongAnswerMs);
                          r.next();
                      }),
             failWith("Timeout waiting for ip")),
        step(nullptr,
             [](JobRunner& r, const std::string& line) {
                 if (line != "D" && line != "R")
                     return;
                 r.stopTimeout();
                 r.response().member("result").member("rm") = (line == "R");
                 r.next();
                 r.progress(60);
                 r.startTimeout(kLongAnswerMs);
             },
             failWith("Timeout waiting for radio mode")),
        step(nullptr,
             dataLine(clockLine(),
                      [](JobRunner& r, const std::smatch& m) {
                          r.progress(80);
                          r.response().member("result").member("time") = clockObject(m);
                          r.startTimeout(kLongAnswerMs);
                          r.next();
                      }),
             failWith("Timeout waiting for time")),
        step(nullptr,
             [](JobRunner& r, const std::string& line) {
                 if (!isAcknowledge(line))
                     return;
                 r.stopTimeout();
                 r.progress(100);
                 r.finish();
             },
             failWith("Timeout waiting for acknowledge")),
    });
    return job;
}

}  // namespace

void addIdentityCommands(CommandTable& table) {
    table["getIP"] = params::checkedHandler(getIPJob);
    table["getMAC"] = params::checkedHandler(getMACJob);
    table["getMode"] = [](JobRunner& runner, const jsonx::json& command) {
        runner.start(getModeJob(), command);
    };
    table["getRTC"] = params::checkedHandler(getRTCJob);
    // "data" is checked before anything is sent: a bad field must neither
    // reach the TCU nor leave it inside its clock menu.
    table["setRTC"] = params::checkedHandler(setRTCJob, [](const jsonx::json& command) {
        return clockText(clockFieldsFromData(command.find("data")));
    });
    table["init"] = [](JobRunner& runner, const jsonx::json& command) {
        runner.start(initJob(), command);
    };
}

}  // namespace jobs
