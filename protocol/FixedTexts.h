// Texts of the driver's messages that the hosts act on, written once for
// both sides: the driver reports them, a host recognises them.
#pragma once

namespace protocol {

// A TCU gave no prompt to a command's opening dialogue, asked again.
inline constexpr const char* kNoAnswerFromTcu = "No answer from TCU";
// The answer, at quit or at the end of input, to every command that still
// waits or runs.
inline constexpr const char* kDriverQuitting = "Driver quitting";
// The refusal of a command that finds its channel's queue (or a host's own
// queue in front of the driver) full.
inline constexpr const char* kCommandQueueFull = "Command queue full";
// The "serial" of a port that tells no device apart: the one a CP210x
// leaves the factory with, which many bridges keep (the udev rule names
// such a port after its USB path for the same reason). The driver and the
// hosts count it as none.
inline constexpr const char* kFactorySerial = "0001";

}  // namespace protocol
