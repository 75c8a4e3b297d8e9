#include "sim/FrameStorm.h"

#include <utility>

namespace sim {

namespace {

// Mean gap between the frames sent between dialogues while streaming.
constexpr std::chrono::milliseconds kMeanGap{4};

}  // namespace

void FrameStorm::stream(bool on, unsigned seed, bool everyLine) {
    streaming_ = on;
    answerChance_ = everyLine ? 8 : 4;
    random_.seed(seed != 0 ? seed : std::random_device{}());
    nextBetween_ = Clock::now();
}

std::pair<std::string, std::string> FrameStorm::split(const std::string& line) {
    std::size_t at = line.find(':');
    if (streaming_ && !once_ && line.size() > 1)
        at = std::uniform_int_distribution<std::size_t>(1, line.size() - 1)(random_);
    if (at == std::string::npos || at == 0)
        at = line.size() / 2;
    return {line.substr(0, at), line.substr(at) + "\r"};
}

std::string FrameStorm::aroundPrompt(const std::string& ack, const FrameText& frame) {
    Place place = Place::None;
    if (once_) {
        place = *once_;
        once_.reset();
    } else if (streaming_) {
        // Always somewhere: every wake-up meets a frame.
        place = static_cast<Place>(std::uniform_int_distribution<int>(static_cast<int>(Place::BeforeAck),
                                                                      static_cast<int>(Place::AfterPrompt))(random_));
    }
    const std::string line = frame();
    switch (place) {
    case Place::None:
        return ack + ":";
    case Place::Split:  // its head never went out: the whole frame comes first
    case Place::BeforeAck:
        return line + "\r" + ack + ":";
    case Place::AfterAck:
        return ack + line + "\r:";
    case Place::AroundAck: {
        const auto [head, tail] = split(line);
        return head + ack + tail + ":";
    }
    case Place::AfterPrompt:
        return ack + ":" + line + "\r";
    }
    return ack + ":";
}

std::string FrameStorm::intoAnswer(const std::string& bytes, const FrameText& frame) {
    if (!streaming_)
        return bytes;
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        if (chance(answerChance_))
            out += frame() + "\r";
        const std::size_t end = bytes.find('\r', at);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        out.append(bytes, at, next - at);
        at = next;
    }
    return out;
}

std::string FrameStorm::takeTail() {
    std::string tail;
    tail.swap(tail_);
    return tail;
}

std::string FrameStorm::between(Clock::time_point now, const FrameText& frame) {
    if (holding())
        return {};
    if (once_ == Place::Split) {
        once_.reset();
        auto [head, tail] = split(frame());
        tail_ = std::move(tail);
        return head;
    }
    if (!streaming_ || now < nextBetween_)
        return {};
    nextBetween_ = now + std::chrono::microseconds(
                             std::uniform_int_distribution<long>(0, 2 * kMeanGap.count() * 1000)(random_));
    if (chance(2))
        return frame() + "\r";
    auto [head, tail] = split(frame());
    tail_ = std::move(tail);
    return head;
}

std::optional<FrameStorm::Clock::time_point> FrameStorm::nextBetween() const {
    if (holding())
        return std::nullopt;
    if (once_ == Place::Split)
        return Clock::now();
    if (!streaming_)
        return std::nullopt;
    return nextBetween_;
}

}  // namespace sim
