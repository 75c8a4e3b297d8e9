// Texts the jobs, the channel and the main loop report in more than one
// place. The host matches on them, so each is written once, here.
#pragma once

namespace jobs {

// A job (or a break) wanted the port of a channel that has none open.
constexpr const char* kNotAttached = "COM port not attached";
// A job, handler or link fault ended by something that is not a
// std::exception, so there is no text of its own to report.
constexpr const char* kUnidentifiedFailure = "Unidentified failure";
// The acknowledgement a step waits for after its answer did not come.
constexpr const char* kAckTimeout = "Timeout in waiting for ACK";
// The acknowledgement of a text the job sent did not come.
constexpr const char* kAckAfterSendTimeout = "Timeout waiting for ACK";

}  // namespace jobs
