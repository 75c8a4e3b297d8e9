// What a job needs of the channel that runs it. The channel (link/TCU_Thread)
// implements this, so the jobs never depend on the serial link.
#pragma once

#include <string>

#include "jobs/EventKind.h"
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
    // The channel's "rm" flag: its TCU runs in mode R, where it acknowledges
    // slowly and paces its answers (read by the upload pacing on the link
    // thread).
    virtual bool slowPacedAcks() const = 0;
    // Writes the break byte 0x03 straight to the port: no CR, no ACK wait, no
    // "TX" line. Throws std::runtime_error("COM port not attached") when the
    // channel has no open port.
    virtual void writeBreak() = 0;
    // Posts an event of the given kind (kException, kMonitor, kProgress,
    // kQuit, ...) for this channel to the main loop. The payload is sent as is.
    virtual void postEvent(EventKind kind, const jsonx::json& payload) = 0;
    virtual UploadState& uploadState() = 0;
};

}  // namespace jobs
