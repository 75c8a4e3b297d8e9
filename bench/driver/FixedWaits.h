// The pauses that the link and the TCU dialogue themselves prescribe during
// start-up. They are waits by design, not work, so the start-up figure is
// the time to "init_done" minus what they add up to.
//
//   - kLinkStartPause: a new link thread pauses before its first read of the
//     port, so a channel cannot see its TCU's first ACK earlier than this
//     after the channel was constructed.
//   - kOpenSettle: open writes one carriage return to the port and then
//     pauses, once per channel, one channel after another in the port search.
//   - The clock correction (setRTC) pauses 500 ms between its menu letter and
//     its clock text. The simulated TCUs keep the PC's time, so it never runs
//     here; a run in which it did would show in the figure.
//
// The channels are initialised one after another once the port search is
// over; channel k is constructed right before its open, that is about
// k * kOpenSettle after the search began.
#pragma once

#include <algorithm>
#include <chrono>

namespace bench {

inline constexpr std::chrono::milliseconds kLinkStartPause{500};
inline constexpr std::chrono::milliseconds kOpenSettle{100};

// The time from the start of the port search to "init_done" that the waits
// above take for the given number of channels when the TCUs answer at once.
inline std::chrono::milliseconds prescribedStartupWait(int channels) {
    using std::chrono::milliseconds;
    milliseconds t = channels * kOpenSettle;  // the port search
    for (int k = 0; k < channels; ++k) {
        // Channel k's init waits for its link thread's first read.
        t = std::max(t, k * kOpenSettle + kLinkStartPause);
    }
    return t;
}

}  // namespace bench
