// What a job needs of the channel that runs it. The channel (link/TCU_Thread)
// implements this, so the jobs never depend on the serial link.
#pragma once

#include <string>

#include "json/jsonx.h"

namespace jobs {

// Per-channel state of a running SceneryUpload; only touched under the
// runner's lock by the upload's steps.
struct UploadState {
    std::size_t nextIndex = 0;
    bool delayedAck = false;
};

class JobOwner {
public:
    virtual ~JobOwner() = default;

    virtual int number() const = 0;
    // The port is open and in use by the channel (the "connected" guard).
    virtual bool isAttached() const = 0;
    // The channel's "rm" flag (read by the upload pacing on the link thread).
    virtual bool rm() const = 0;
    // Writes the break byte 0x03 straight to the port: no CR, no ACK wait, no
    // "TX" line. Throws std::runtime_error("COM port not attached") when the
    // channel has no open port.
    virtual void writeBreak() = 0;
    // Posts an event of the given kind (2 exception, 3 monitor, 4 progress,
    // 8 quit, ...) for this channel to the main loop. The payload is sent as is.
    virtual void postEvent(int kind, const jsonx::json& payload) = 0;
    virtual UploadState& uploadState() = 0;
};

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

// {"exception": text, "ch": number, "tm": now} plus "id" when id is not empty.
jsonx::json exceptionPayload(int channel, const std::string& text, const std::string& id);
// {"monitor": line, "ch": number, "tm": now}
jsonx::json monitorPayload(int channel, const std::string& line);
// {"progress": value, "ch": number, "tm": now} plus "id" when id is not empty.
jsonx::json progressPayload(int channel, int value, const std::string& id);

}  // namespace jobs
