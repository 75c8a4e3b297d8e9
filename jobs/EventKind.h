// The kinds of the main loop's queue events (tcu::Event). The jobs post some
// of them through their channel, so the type lives with the jobs, below the
// link that carries the events.
#pragma once

namespace jobs {

// Event kinds of the main loop's queue.
enum EventKind : int {
    kHostCommand = 0,
    kJobResponse = 1,
    kException = 2,
    kMonitor = 3,
    kProgress = 4,
    kStartTimer = 5,
    kStopTimer = 6,
    kTimerExpired = 7,
    kQuit = 8,
    // Numbered apart from the kinds above, which the protocol of the queue
    // fixes. The ports may have changed (the device watcher); no payload.
    kPortsChanged = 16,
    // The channel's device has gone (hang-up, or a read or write that says
    // so): {"reason": text, "attachment": the attachment it ended}.
    kChannelLost = 17,
};

}  // namespace jobs
