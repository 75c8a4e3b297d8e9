// A fake channel with a scripted TCU for the brightness, program and scenery
// job tests: every text a job sends is answered by the script, and the
// answers are delivered after the sending step has returned, as the link
// thread would. Time-outs are fired by the test (expire), never waited for.
//
// New job tests use this style: a ScriptedChannel whose script answers as the
// TCU would. FakeChannel with a DialogueScript stays for the tests of single
// steps and of the runner, where each answer is pushed by hand.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "FakeChannel.h"

namespace jobstest {

class ScriptedChannel : public FakeChannel {
public:
    using Script = std::function<std::vector<std::string>(const std::string& sent)>;

    explicit ScriptedChannel(Script script = {}) : script_(std::move(script)) {
        onSend = [this](const std::string& text) {
            if (script_)
                for (std::string& line : script_(text))
                    queued_.push_back(std::move(line));
        };
    }

    bool slowPacedAcks() const override { return rmFlag; }
    bool rmFlag = false;  // the TCU runs in mode R: slow, paced acknowledgements

    void setScript(Script script) { script_ = std::move(script); }

    // Runs the command through the command table, then delivers the answers.
    void run(const std::string& json) {
        runCommand(*this, command(json));
        pump();
    }
    // The armed timer expires.
    void expire() {
        runner().timeout();
        pump();
    }
    // A line from the TCU outside the script.
    void line(const std::string& text) {
        runner().receive(text);
        pump();
    }
    void pump() {
        while (!queued_.empty()) {
            const std::string next = queued_.front();
            queued_.pop_front();
            runner().receive(next);
        }
    }

    // The "send X" entries without their prefix.
    std::vector<std::string> sent() const { return strip("send "); }
    std::vector<std::string> progress() const { return strip("progress "); }
    std::vector<std::string> armed() const { return strip("arm "); }
    std::vector<std::string> errors() const { return strip("error "); }
    std::vector<std::string> responses() const { return strip("response "); }
    // Exception events posted by handlers (the connected guard).
    std::vector<std::string> exceptions() const {
        std::vector<std::string> out;
        for (const std::string& e : transcript())
            if (e.rfind("event 2 ", 0) == 0)
                out.push_back(e.substr(8));
        return out;
    }

private:
    std::vector<std::string> strip(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : entries(prefix))
            out.push_back(e.substr(prefix.size()));
        return out;
    }

    Script script_;
    std::deque<std::string> queued_;
};

// A TCU that answers "?" with ":" and every text in menus with the given
// answers; unlisted texts are not answered.
inline ScriptedChannel::Script answers(std::vector<std::pair<std::string, std::vector<std::string>>> table) {
    return [table = std::move(table)](const std::string& sent) -> std::vector<std::string> {
        if (sent == "?")
            return {":"};
        for (const auto& [text, lines] : table)
            if (text == sent)
                return lines;
        return {};
    };
}

using Lines = std::vector<std::string>;

// Runs the command against the TCU and fires expiries time-outs: the job ends
// with exactly error and no response.
inline void expectFailure(ScriptedChannel::Script tcu, const std::string& json, int expiries,
                          const std::string& error) {
    ScriptedChannel channel(std::move(tcu));
    channel.run(json);
    for (int i = 0; i < expiries; ++i)
        channel.expire();
    EXPECT_EQ(channel.errors(), Lines{error});
    EXPECT_TRUE(channel.responses().empty());
    EXPECT_FALSE(channel.runner().isRunning());
}

// On a channel without a port the connected guard refuses the command by
// name, whatever its data: nothing reaches the TCU.
inline void expectNotConnected(const std::string& name) {
    ScriptedChannel channel(answers({}));
    channel.attached = false;
    channel.run(R"({"id":"9","cmd":")" + name + "\"}");
    EXPECT_EQ(channel.exceptions(), Lines{"Not connected to TCU #9"});
    EXPECT_TRUE(channel.sent().empty());
}

}  // namespace jobstest
