/*
 * Holds both dialogues with a simulated TCU as a plain sequence of writes and waits on one port.
 * Each opens with the same handshake, the 0x06 byte and then the colon prompt, before it sends its
 * own letter. One deadline, set as the call begins, covers the whole dialogue, so time lost on an
 * early answer is missing later.
 */
#include "bench/driver/FloorClient.h"

#include <stdexcept>

namespace bench {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// A deadline already passed gives a zero wait, not a negative one.
milliseconds leftUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : milliseconds(0);
}

}  // namespace

FloorClient::FloorClient(const std::string& device) : port_(device) { port_.flush(); }

std::string FloorClient::awaitLine(Clock::time_point deadline) {
    for (;;) {
        auto line = port_.line(leftUntil(deadline));
        if (!line) throw std::runtime_error("no line from the simulated TCU");
        if (!line->empty()) return *line;
    }
}

void FloorClient::uploadScenery(const std::vector<std::string>& lines, milliseconds bound) {
    auto deadline = Clock::now() + bound;
    auto expect = [&](const char* text) {
        if (awaitLine(deadline) != text) throw std::runtime_error(std::string("the simulated TCU did not answer ") + text);
    };
    port_.write("?");
    if (!port_.skipPast('\x06', leftUntil(deadline))) throw std::runtime_error("no answer from the simulated TCU");
    port_.write("\r");
    if (!port_.skipPast(':', leftUntil(deadline))) throw std::runtime_error("no answer from the simulated TCU");
    port_.write("F\r");
    expect(">");
    port_.write("<\r");
    expect("ACK");
    for (const std::string& line : lines) {
        // Text and CR in one write, as the driver's link writes them.
        port_.write(line + "\r");
        // Waiting here keeps at most one line unanswered.
        expect("ACK");
    }
    port_.write(">\r");
}

std::string FloorClient::readClock(milliseconds bound) {
    auto deadline = Clock::now() + bound;
    port_.write("?");
    if (!port_.skipPast('\x06', leftUntil(deadline))) throw std::runtime_error("no answer from the simulated TCU");
    port_.write("\r");
    if (!port_.skipPast(':', leftUntil(deadline))) throw std::runtime_error("no answer from the simulated TCU");
    port_.write("T\r");
    std::string clock = awaitLine(deadline);
    for (;;) {
        // Reading up to this line ends the dialogue, so the time measured takes in the whole
        // answer and not just the clock line.
        if (awaitLine(deadline).rfind("#receive", 0) == 0) return clock;
    }
}

}  // namespace bench
