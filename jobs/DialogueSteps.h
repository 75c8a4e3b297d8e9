// The building blocks of every TCU job: the slots that wake the console,
// send menu letters, wait for prompts and acknowledgements, and react to
// time-outs. Each returns a callable for one slot of a Step (JobRunner.h);
// none keeps state of its own, so a job built from them can be shared by all
// runs of its command.
//
// Conventions every slot here follows:
// - "send X and arm T": send X, and arm T only when the job survived the send
//   (a failed write may already have ended it).
// - "accept a line": stopTimeout before anything else.
// - a receive slot ignores the lines it does not accept; the timer keeps running.
#pragma once

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "jobs/ConsoleLines.h"
#include "jobs/JobRunner.h"
#include "json/jsonx.h"

namespace jobs {

using Action = std::function<void(JobRunner&)>;
using Receive = std::function<void(JobRunner&, const std::string&)>;
using Timeout = std::function<void(JobRunner&)>;

// Nominal wait for a TCU answer, in milliseconds (the main loop may lengthen it).
inline constexpr int kAnswerTimeoutMs = 5000;

// ---- line tests ---------------------------------------------------------

// The whole line matches the pattern (ECMAScript, anchored at both ends).
bool matchesLine(const std::regex& pattern, const std::string& line, std::smatch& groups);

// ---- actions --------------------------------------------------------------

// Send "?", arm 5000; with a value, then report that progress.
Action promptRequest(std::optional<int> progress = std::nullopt);
// Send text (a menu letter or a short command text), arm ms.
Action sendText(std::string text, int ms = kAnswerTimeoutMs);
// Send the text form of the command's "data" member, arm ms.
Action sendCommandData(int ms = kAnswerTimeoutMs);
// Only arm ms (the enter slot of a pause, paired with delay()).
Action arm(int ms);

// ---- receive slots --------------------------------------------------------

// A line equal to ":": accept, progress when given, next.
Receive colonWait(std::optional<int> progress = std::nullopt);
// A line equal to ">": accept, progress when given, next.
Receive menuWait(std::optional<int> progress = std::nullopt);
// A line that begins with "#receive": accept; with withResult, progress 100 and
// "result" = 0; finish.
Receive acknowledgeWait(bool withResult = false);
// "#receive" (result 0) or "#err" (result -1): accept, progress 100, "result"
// = the result, finish.
Receive acknowledgeOrErrorWait();
// A line that matches pattern: accept and hand the groups to onMatch, which
// stores results and moves on (next/finish). The pattern must outlive the job
// (patterns are compiled once, as function-local statics).
Receive dataLine(const std::regex& pattern,
                 std::function<void(JobRunner&, const std::smatch&)> onMatch);

// ---- time-out slots -------------------------------------------------------

// Fail the job with the fixed text.
Timeout failWith(std::string text);
// Add 1 to the counter; when it is then 0: progress (if given), send "?",
// arm 5000; otherwise fail protocol::kNoAnswerFromTcu. The counter is
// never -1 when this runs (it starts at 0, and steps only count it up or
// set it to 0 or a progress value), so this fails on the first time-out:
// the "?" is never sent again. promptRetryOnce is the step that retries.
Timeout promptRetryPreCount(std::optional<int> progress = std::nullopt);
// When the counter is 0: add 1, progress 2, send "?", arm 5000; otherwise add
// 1 and fail protocol::kNoAnswerFromTcu.
Timeout promptRetryOnce();
// The step's timer was a pause: next.
Timeout delay();

// ---- whole steps ------------------------------------------------------------

// How the opening prompt step reacts to its time-out.
enum class PromptRetry {
    PreCount,  // promptRetryPreCount(retryProgress): fails on the first time-out
    Once,      // promptRetryOnce()
};

struct PromptStepOptions {
    std::optional<int> requestProgress;  // progress after sending "?"
    std::optional<int> colonProgress;    // progress when ":" arrives
    PromptRetry retry = PromptRetry::PreCount;
    std::optional<int> retryProgress;    // only for PreCount
};

// Opening form 1: prompt request / colon wait / prompt retry.
Step promptStep(const PromptStepOptions& options = {});
// Opening form 1 of the reading jobs: prompt request (then requestProgress
// when given) / colon wait / promptRetryPreCount(1).
Step readingPromptStep(std::optional<int> requestProgress);
// Opening form 2 and every menu letter: send letter, arm ms / menu wait with
// progress / fail timeoutText.
Step menuStep(std::string letter, std::optional<int> progress, std::string timeoutText,
              int ms = kAnswerTimeoutMs);
// The start of a listing: send letter, arm 5000 / a line equal to opener:
// accept, counter and progress = progress, arm ms, next / fail timeoutText.
Step listingOpenStep(std::string letter, std::string opener, int progress, int ms, std::string timeoutText);
// A pause: enter arms ms, the time-out moves on.
Step delayStep(int ms);
// A step that only waits for the acknowledgement: - / acknowledgeWait / fail.
Step acknowledgeStep(bool withResult, std::string timeoutText);

// An immutable job from its steps.
Job makeJob(std::vector<Step> steps);

// ---- handler helpers --------------------------------------------------------

// The connected guard: when the runner's channel is not attached, posts the
// exception "Not connected to TCU" for the channel (with the command's "id"
// only when that is a JSON text) and returns false; otherwise true.
bool checkConnected(JobRunner& runner, const jsonx::json& command);

}  // namespace jobs
