// The way of a command from its topic to the driver, one stage a function:
// payload check (or a control's translation) -> TCU -> seen before? -> wait
// for start-up -> queue -> driver. Each stage returns the form the next one takes, or one refusal,
// or the end of the way (answered again from memory, a redelivery of a
// command still open, a command that waits for the driver's start-up).
// Answers come back the same way: exactly one final answer per command, on
// the routes its sender gave, and progress beside it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "bridge/AnswerCache.h"
#include "bridge/CommandCheck.h"
#include "bridge/MqttSession.h"
#include "bridge/PendingCommands.h"
#include "json/jsonx.h"

namespace bridge {

// How long a command that came before the end of the driver's start-up waits for it.
inline constexpr std::chrono::seconds kStartUpWait{60};
// Driver input queued beyond this answers further commands "Command queue full".
inline constexpr std::size_t kMaxDriverInput = 4 * 1024 * 1024;

struct CommandPathHooks {
    // The driver channel that speaks for a TCU id now, if any.
    std::function<std::optional<int>(const std::string& tcu)> channelOf;
    // Bytes written for the driver and not yet taken by it.
    std::function<std::size_t()> driverBacklog;
    std::function<void(const jsonx::json& command)> toDriver;
    // The one final answer of a command (JSON text), and its progress.
    std::function<void(const Route& route, const std::string& answer)> answer;
    std::function<void(const Route& route, const std::string& progress)> progress;
    // A sender's command the driver answered: what it was, and the answer.
    std::function<void(int ch, const std::string& cmd, const jsonx::json& data, const jsonx::json& answer)> ran;
};

struct CommandCounts {
    unsigned long long answered = 0;  // final answers of the driver, and of memory
    unsigned long long refused = 0;   // answers the bridge gave itself
};

class CommandPath {
public:
    // site and stateTopics (the state topics' pattern) name the way to the
    // TCUs in the answer "Unknown TCU".
    CommandPath(std::string site, std::string stateTopics, CommandPathHooks hooks);

    // A message on the command topic of tcu.
    void take(const std::string& tcu, const IncomingMessage& message, Clock::time_point now);
    // A message on control name of tcu (<tcu>/set/<name>): the driver
    // command it stands for, under a fresh id, goes the same way.
    void takeControl(const std::string& tcu, const std::string& name, const IncomingMessage& message,
                     Clock::time_point now);
    // The driver's start-up has ended: commands that waited go on.
    void startUpEnded();
    bool startUpOver() const { return startUpOver_; }
    // Commands that waited their 60 s go on as they can. Returns when the
    // next one's wait ends, if any waits.
    std::optional<Clock::time_point> expire(Clock::time_point now);
    // The bridge's own command, with no sender: straight to the driver, its
    // final answer to done.
    void own(int ch, const std::string& cmd, const jsonx::json& data, std::function<void(const jsonx::json&)> done);
    // A message of the driver with an id: true when it belonged to an open
    // command (final: its response or exception; else progress).
    bool onDriverAnswer(const jsonx::json& message, bool final);
    // From now on every command is answered "Bridge stopping".
    void stop() { stopping_ = true; }
    // Answers every open command with exception and reason (the driver ended,
    // the bridge stops).
    void endAll(const std::string& exception, const std::string& reason);

    const CommandCounts& counts() const { return counts_; }
    std::size_t open() const { return pending_.size(); }

private:
    struct Refused {
        Route route;
        std::string exception;
        std::string reason;
        // False for an id that is another command's: its reply/<id> carries
        // that command's answer alone, so the refusal goes to <tcu>/reply.
        bool onReplyOfId = true;
    };
    struct Ended {};  // nothing more to do for this message
    template <typename Form>
    using Step = std::variant<Form, Refused, Ended>;

    struct Checked {
        Route route;
        CheckedCommand command;
        std::size_t payloadHash = 0;  // of the command and its data, not of their spelling
        std::size_t dataBytes = 0;
        Clock::time_point arrived{};
    };
    struct Placed {
        PendingCommand command;  // with its channel
    };
    struct Queued {
        jsonx::json forDriver;  // the command as the driver takes it, under the bridge's id
    };

    // The stages.
    Step<Checked> check(const std::string& tcu, const IncomingMessage& message, Clock::time_point now) const;
    Step<Checked> control(const std::string& tcu, const std::string& name, const IncomingMessage& message,
                          Clock::time_point now);
    // The end of either first stage: a command that passed, unless the bridge stops.
    Step<Checked> checked(Route route, CheckedCommand command, Clock::time_point now) const;
    // A command not seen before goes on as an open command, not yet placed.
    Step<PendingCommand> seenBefore(Checked checked, Clock::time_point now);
    Step<Placed> waitForStartUp(PendingCommand command, bool waited);
    Step<Queued> queue(Placed placed);
    void send(const Queued& queued);
    // The stages from "seen before?" on.
    void fromSeenBefore(Step<Checked> first, Clock::time_point now);
    // The stages from the TCU's channel on, for a command that waited.
    void goOn(PendingCommand command);

    // The end of a stage: its form, or nothing when the message's way ended here.
    template <typename Form>
    std::optional<Form> passed(Step<Form> step);
    void refuse(const Refused& refused);

    std::string site_;
    std::string stateTopics_;
    CommandPathHooks hooks_;
    PendingCommands pending_;
    AnswerCache answers_;
    CommandCounts counts_;
    unsigned long long controlUses_ = 0;
    bool startUpOver_ = false;
    bool stopping_ = false;
};

}  // namespace bridge
