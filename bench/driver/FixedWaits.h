// The pauses that the link and the TCU dialogue themselves prescribe during
// start-up. They are waits by design, not work, so the start-up figure is
// the time to "init_done" minus what they add up to.
//
// Subtracted:
//   - kOpenSettle: open writes one carriage return to the port and then
//     pauses, so that the console's answer comes before the channel is used;
//     once per channel, one channel after another in the port search.
//
// Prescribed but not subtracted, because they do not delay this start-up:
//   - The link thread's pause before its first read (500 ms). Our link
//     thread waits for the attachment instead, on a condition, so its first
//     read follows the open at once; subtracting it would hide real work.
//   - The clock correction's pause between its menu letter and its clock
//     text (500 ms). The simulated TCUs keep the PC's time, so no correction
//     runs here; a run in which one did would show in the figure.
//   - The pauses at quit (the port's settle and flush pauses, the link
//     thread's end): they come after "init_done".
#pragma once

#include <chrono>

namespace bench {

inline constexpr std::chrono::milliseconds kOpenSettle{100};

// What the waits above add to the time from starting the driver to
// "init_done" when the given number of TCUs answer at once.
inline std::chrono::milliseconds prescribedStartupWait(int channels) {
    return channels * kOpenSettle;
}

}  // namespace bench
