// Radio frames where they are most in the way: around the TCU's answer to
// the wake-up "?", before its answers and between their lines (a listing's
// too), and begun between dialogues but ended only after the driver's next
// text. Once at a chosen place, or at
// random while streaming. It only decides where frames go; the Simulator
// sends them, under its own lock.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "sim/Simulator.h"

namespace sim {

class FrameStorm {
public:
    using Clock = std::chrono::steady_clock;
    using Place = Simulator::FramePlace;
    // Makes one frame line (without its carriage return).
    using FrameText = std::function<std::string()>;

    void once(Place place) { once_ = place; }
    // seed 0 draws one. everyLine: a frame before every line of every
    // answer, not only before some.
    void stream(bool on, unsigned seed, bool everyLine = false);
    bool streaming() const { return streaming_; }
    // A split frame's tail waits for the driver's next text.
    bool holding() const { return !tail_.empty(); }

    // The wake-up's answer (the ACK, when given, and ":") with a frame
    // placed before, inside or after it.
    std::string aroundPrompt(const std::string& ack, const FrameText& frame);
    // The answer's bytes with, while streaming, frame lines before some of
    // its lines (or before each); every line stays whole.
    std::string intoAnswer(const std::string& bytes, const FrameText& frame);
    // What the driver's next text releases first: the held tail, if any.
    std::string takeTail();
    // The head of a frame to send now between dialogues, its tail held for
    // the driver's next text: an armed split at once, and while streaming
    // when the next idle frame is due (then now and then a whole frame).
    std::string between(Clock::time_point now, const FrameText& frame);
    // While streaming: when between() next has something to send.
    std::optional<Clock::time_point> nextBetween() const;
    // The driver closed the port or the cable was pulled: nothing held.
    void reset() { tail_.clear(); }

private:
    // The frame's first bytes up to its first colon (a frame's time is
    // "hh:mm") and the rest with its carriage return; at random while
    // streaming.
    std::pair<std::string, std::string> split(const std::string& line);
    bool chance(unsigned inEight) { return std::uniform_int_distribution<unsigned>(0, 7)(random_) < inEight; }

    std::optional<Place> once_;
    bool streaming_ = false;
    unsigned answerChance_ = 4;  // in eight: a frame before an answer's line
    std::mt19937 random_;
    Clock::time_point nextBetween_{};
    std::string tail_;
};

}  // namespace sim
