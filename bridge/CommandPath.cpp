/*
 * Carries commands from broker messages to the driver and the driver's answers back to their
 * senders. A message runs through the stages in one call, and passed() joins them: it unwraps the
 * form for the next stage, or answers the refusal and ends the way. Commands that arrive during
 * start-up are parked in pending_ and resume through goOn(), so the owner has to call
 * startUpEnded() or expire() for them to move. In the driver's input the sender's id is replaced
 * by one from pending_.add(), and onDriverAnswer() uses that id to find the command and put the
 * sender's id back. Finished answers go into answers_, where seenBefore() finds them when a
 * command is repeated.
 */
#include "bridge/CommandPath.h"

#include <ctime>
#include <iostream>
#include <set>

#include "bridge/Controls.h"
#include "common/ErrorLine.h"
#include "common/System.h"
#include "protocol/FixedTexts.h"

namespace bridge {

namespace {

// Answers of the driver for commands that never ran on the TCU: a command
// sent again after one of these runs then, rather than getting it again.
bool nothingRan(const jsonx::json& answer) {
    // The whole exception text has to match one of these; any other exception counts as a command
    // that ran, and its answer is remembered.
    static const std::set<std::string> texts{protocol::kCommandQueueFull, "Not connected to TCU"};
    const jsonx::json& exception = answer.find("exception");
    return exception.kind() == jsonx::json::String && texts.count(exception.text()) != 0;
}

// "data" small enough to be a setting is kept for the bridge's own view of
// the TCU; large data (a scenery upload) is not kept while the command runs.
constexpr std::size_t kKeptDataBytes = 1024;

// The result has no "id" yet: queue() and own() add the one pending_ gives them. "data" is left
// out, not sent as null, when the command carried none.
jsonx::json driverCommand(const std::string& cmd, int ch, const jsonx::json& data) {
    jsonx::json out = jsonx::json::make(jsonx::json::Object);
    out.member("cmd") = cmd;
    out.member("ch") = ch;
    if (data.kind() != jsonx::json::Undefined) out.member("data") = data;
    return out;
}

// The bridge's own answer to a sender: {"exception","reason","id"} and the
// channel when the command had one.
std::string exceptionAnswer(const std::string& exception, const std::string& reason, const std::string& id, int ch) {
    // A negative ch means that no channel is known, and the member is then left out; refuse()
    // passes -1 for this.
    jsonx::json answer = jsonx::json::make(jsonx::json::Object);
    answer.member("exception") = exception;
    answer.member("reason") = reason;
    answer.member("id") = id;
    if (ch >= 0) answer.member("ch") = ch;
    return answer.dump();
}

}  // namespace

CommandPath::CommandPath(std::string site, std::string stateTopics, CommandPathHooks hooks)
    : site_(std::move(site)), stateTopics_(std::move(stateTopics)), hooks_(std::move(hooks)) {}

// Refusals of the stages are answered here and nowhere else, so a caller that gets nullopt just
// returns; answering again would give the sender two final answers.
template <typename Form>
std::optional<Form> CommandPath::passed(Step<Form> step) {
    if (auto* refused = std::get_if<Refused>(&step)) {
        refuse(*refused);
        return std::nullopt;
    }
    if (std::holds_alternative<Ended>(step)) return std::nullopt;
    return std::move(std::get<Form>(step));
}

void CommandPath::take(const std::string& tcu, const IncomingMessage& message, Clock::time_point now) {
    fromSeenBefore(check(tcu, message, now), now);
}

void CommandPath::takeControl(const std::string& tcu, const std::string& name, const IncomingMessage& message,
                              Clock::time_point now) {
    fromSeenBefore(control(tcu, name, message, now), now);
}

// Entered with the result of check() or control(), which may already be a refusal; the first
// passed() deals with that.
void CommandPath::fromSeenBefore(Step<Checked> first, Clock::time_point now) {
    std::optional<Checked> checked = passed(std::move(first));
    if (!checked) return;
    std::optional<PendingCommand> fresh = passed(seenBefore(std::move(*checked), now));
    if (!fresh) return;
    std::optional<Placed> placed = passed(waitForStartUp(std::move(*fresh), false));
    if (!placed) return;
    if (std::optional<Queued> queued = passed(queue(std::move(*placed)))) send(*queued);
}

// Passing true for waited keeps the command from being parked a second time when expire() releases
// it before start-up has ended.
void CommandPath::goOn(PendingCommand command) {
    std::optional<Placed> placed = passed(waitForStartUp(std::move(command), true));
    if (!placed) return;
    if (std::optional<Queued> queued = passed(queue(std::move(*placed)))) send(*queued);
}

// --- the stages ------------------------------------------------------------

CommandPath::Step<CommandPath::Checked> CommandPath::check(const std::string& tcu, const IncomingMessage& message,
                                                           Clock::time_point now) const {
    CheckResult result = checkCommand(message.payload);
    Route route{tcu, {}, message.responseTopic, message.correlation};
    if (auto* refusal = std::get_if<Refusal>(&result)) {
        // May be empty, when the payload had no usable id; the refusal then goes out with an empty
        // id.
        route.id = refusal->id;
        return Refused{std::move(route), "Command refused", refusal->reason};
    }
    CheckedCommand& command = std::get<CheckedCommand>(result);
    route.id = command.id;
    return checked(std::move(route), std::move(command), now);
}

CommandPath::Step<CommandPath::Checked> CommandPath::control(const std::string& tcu, const std::string& name,
                                                             const IncomingMessage& message, Clock::time_point now) {
    // One reading of the clock serves both the id and the local time. The third use of control "x"
    // at 1700000000 gets the id "set-x-1700000000-3": the counter separates uses within one
    // second, the time separates runs, as the counter starts from 0 again.
    const std::time_t wall = std::time(nullptr);
    // A fresh id for each use: a control pressed again is a new command.
    Route route{tcu, "set-" + name + "-" + std::to_string(wall) + "-" + std::to_string(++controlUses_),
                message.responseTopic, message.correlation};
    std::tm local{};
    if (!common::localTime(wall, local))
        return Refused{std::move(route), "Command refused", "control " + name + ": this PC's local time is not known"};
    auto command = controlCommand(name, message.payload, local);
    // The reason gets the control's name in front only when the control exists; for an unknown
    // name it goes out as controlCommand() worded it.
    if (const auto* why = std::get_if<std::string>(&command))
        return Refused{std::move(route), "Command refused", findControl(name) ? "control " + name + ": " + *why : *why};
    ControlCommand& c = std::get<ControlCommand>(command);
    // The route is copied, not moved, because route.id is read in the same argument list and the
    // order of evaluation there is not fixed.
    return checked(route, CheckedCommand{std::move(c.cmd), route.id, std::move(c.data)}, now);
}

CommandPath::Step<CommandPath::Checked> CommandPath::checked(Route route, CheckedCommand command,
                                                             Clock::time_point now) const {
    // Tested after the payload, so a malformed command still gets its own refusal while the bridge
    // stops.
    if (stopping_)
        return Refused{std::move(route), "Bridge stopping",
                       "the bridge is shutting down: send the command again when it is back"};
    Checked out;
    // A repeat is the same command with the same data, however it was spelt.
    const std::string data = command.data.kind() == jsonx::json::Undefined ? std::string() : command.data.dump();
    // The line break keeps command and data apart: "ab" with 1 and "a" with "b1" would otherwise
    // run together. The data is hashed as dumped again from the parsed value, so spacing in the
    // payload does not matter.
    out.payloadHash = std::hash<std::string>{}(command.cmd + '\n' + data);
    out.dataBytes = data.size();
    out.route = std::move(route);
    out.command = std::move(command);
    out.arrived = now;
    return out;
}

CommandPath::Step<PendingCommand> CommandPath::seenBefore(Checked checked, Clock::time_point now) {
    // A reference into checked, also held by the lambda: both are good only until the route is
    // moved out below, so the refusals before that copy it.
    const Route& route = checked.route;
    const auto reused = [&route] {
        return "id \"" + route.id + "\" was used for another command: each command needs its own id";
    };
    // An equal hash means a redelivery, which gets no answer of its own. A different hash is
    // another command under a used id, and the false sends its refusal to the TCU's general reply
    // topic.
    if (const std::optional<std::size_t> open = pending_.openWith(route.tcu, route.id)) {
        if (*open != checked.payloadHash) return Refused{route, "Command refused", reused(), false};
        common::ErrorLine() << "VarnoBridge: command " << route.id << " for " << route.tcu
                  << " came again while it is open; it runs and is answered once\n";
        return Ended{};
    }
    if (const AnswerCache::Entry* done = answers_.find(route.tcu, route.id, now)) {
        if (done->payloadHash != checked.payloadHash) return Refused{route, "Command refused", reused(), false};
        ++counts_.answered;
        // The stored text goes out on the route of the new message, so its own response topic and
        // correlation apply.
        hooks_.answer(route, done->answer);
        return Ended{};
    }
    PendingCommand command;
    command.route = std::move(checked.route);
    command.payloadHash = checked.payloadHash;
    command.cmd = std::move(checked.command.cmd);
    command.data = std::move(checked.command.data);
    command.dataBytes = checked.dataBytes;
    command.arrived = checked.arrived;
    return command;
}

CommandPath::Step<CommandPath::Placed> CommandPath::waitForStartUp(PendingCommand command, bool waited) {
    if (!startUpOver_ && !waited) {
        // What waits is bounded as the queue after it is: the same answer, only sooner.
        const std::size_t waiting = pending_.waitingFor(command.route.tcu);
        // The count is per TCU, the bytes are for all TCUs together. With 4,100,000 bytes waiting,
        // a command with 100,000 more is refused, as 4,200,000 exceeds the limit of 4,194,304.
        if (waiting >= PendingCommands::kMaxPerChannel || pending_.waitingBytes() + command.dataBytes > kMaxDriverInput)
            return Refused{std::move(command.route), protocol::kCommandQueueFull,
                           std::to_string(waiting) + " commands wait for the driver's start-up for this TCU, " +
                               std::to_string(pending_.waitingBytes()) +
                               " bytes of data in all: send it again once some are answered"};
        // The channel has not been looked up yet, so a command for an unknown TCU waits too and is
        // refused only afterwards.
        pending_.wait(std::move(command));
        return Ended{};
    }
    const std::optional<int> ch = hooks_.channelOf(command.route.tcu);
    if (!ch) {
        const std::string where = "no TCU " + command.route.tcu + " on site " + site_;
        return Refused{std::move(command.route), "Unknown TCU",
                       (startUpOver_ ? where : where + " within 60 s of the driver's start-up") + ": see " +
                           stateTopics_ + " for the TCUs there"};
    }
    command.ch = *ch;
    return Placed{std::move(command)};
}

CommandPath::Step<CommandPath::Queued> CommandPath::queue(Placed placed) {
    PendingCommand& command = placed.command;
    const std::size_t open = pending_.countFor(command.ch);
    // The backlog is compared without this command's own bytes, so a single command may carry it
    // past the limit; the next one is then refused.
    if (open >= PendingCommands::kMaxPerChannel || hooks_.driverBacklog() > kMaxDriverInput)
        return Refused{std::move(command.route), protocol::kCommandQueueFull,
                       std::to_string(open) + " commands are open for this TCU: send it again once some are answered"};
    // Built before the data is cleared and the command moved into pending_, since it needs both.
    jsonx::json forDriver = driverCommand(command.cmd, command.ch, command.data);
    // Kept only when small: the command now lives in the driver's queue.
    if (command.dataBytes > kKeptDataBytes) command.data.clear();
    forDriver.member("id") = pending_.add(std::move(command));
    return Queued{std::move(forDriver)};
}

void CommandPath::send(const Queued& queued) { hooks_.toDriver(queued.forDriver); }

// --- around the stages -------------------------------------------------------

void CommandPath::refuse(const Refused& refused) {
    ++counts_.refused;
    // A burst past the queue would write a line per command.
    if (refused.exception != protocol::kCommandQueueFull)
        common::ErrorLine() << "VarnoBridge: command for " << refused.route.tcu << " answered \"" << refused.exception
                  << "\": " << refused.reason << "\n";
    const std::string answer = exceptionAnswer(refused.exception, refused.reason, refused.route.id, -1);
    if (refused.onReplyOfId) {
        hooks_.answer(refused.route, answer);
        return;
    }
    // Only the route loses its id; the answer text made above still names it.
    Route root = refused.route;
    root.id.clear();
    hooks_.answer(root, answer);
}

void CommandPath::startUpEnded() {
    if (startUpOver_) return;
    // Set before the waiting commands go on, because the wording for an unknown TCU depends on it.
    startUpOver_ = true;
    for (PendingCommand& command : pending_.takeWaiting()) goOn(std::move(command));
}

std::optional<Clock::time_point> CommandPath::expire(Clock::time_point now) {
    // A command that arrived at second 10 is released by a call with now at 70 (70 - 60 = 10).
    // Releasing comes first, so the time returned below belongs to a command that still waits.
    for (PendingCommand& command : pending_.takeWaiting(now - kStartUpWait)) goOn(std::move(command));
    const std::optional<Clock::time_point> oldest = pending_.oldestWaiting();
    if (!oldest) return std::nullopt;
    return *oldest + kStartUpWait;
}

// Skips the stages: no wait for start-up, no queue limits and no check for repeats. With no route
// to answer, endAll() drops such a command without calling done.
void CommandPath::own(int ch, const std::string& cmd, const jsonx::json& data,
                      std::function<void(const jsonx::json&)> done) {
    PendingCommand command;
    command.ch = ch;
    command.cmd = cmd;
    command.own = std::move(done);
    jsonx::json forDriver = driverCommand(cmd, ch, data);
    forDriver.member("id") = pending_.add(std::move(command));
    hooks_.toDriver(forDriver);
}

bool CommandPath::onDriverAnswer(const jsonx::json& message, bool final) {
    const std::string driverId = message.find("id").toText();
    const PendingCommand* open = pending_.find(driverId);
    if (!open) return false;
    if (open->own) {
        if (final) {
            // Taken out of pending_ before done runs, because done may issue another command
            // through own(). The pointer open must not be used after this.
            const PendingCommand done = *pending_.take(driverId);
            done.own(message);
        }
        return true;
    }
    // A copy gets the sender's id; the message itself, still under the driver's id, goes to the
    // ran hook below.
    jsonx::json answer = message;
    answer.member("id") = open->route.id;
    if (!final) {
        hooks_.progress(open->route, answer.dump());
        return true;
    }
    const PendingCommand done = *pending_.take(driverId);
    const std::string text = answer.dump();
    ++counts_.answered;
    hooks_.answer(done.route, text);
    if (!nothingRan(message)) answers_.store(done.route.tcu, done.route.id, done.payloadHash, text, Clock::now());
    // Data above kKeptDataBytes was cleared in queue(), so the hook does not see large data here.
    if (hooks_.ran) hooks_.ran(done.ch, done.cmd, done.data, message);
    return true;
}

// These answers are not put into answers_, so they are not repeated from memory. They count as
// refused, since the bridge gave them and not the driver.
void CommandPath::endAll(const std::string& exception, const std::string& reason) {
    for (PendingCommand& command : pending_.takeAll()) {
        if (command.own) continue;
        ++counts_.refused;
        hooks_.answer(command.route, exceptionAnswer(exception, reason, command.route.id, command.ch));
    }
}

}  // namespace bridge
