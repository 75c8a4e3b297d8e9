// The few process-wide services that differ between operating systems: the
// calling thread's priority, the program's own path, where devices are
// searched, and what a write to a vanished reader does. The platform halves
// are system_linux.cpp and system_win.cpp.
#pragma once

#include <string>

namespace common {

// Raises the calling thread to the highest priority that serves a serial
// link (real-time on Linux, time-critical on Windows). False, with the
// system's reason in why, when the system refuses it.
bool raiseCurrentThreadPriority(std::string& why);

// The running program's full path, or empty when the system cannot say.
std::string executablePath();

// The folder the port listing searches by default ("/sys" on Linux; empty
// where the listing asks the system instead).
std::string systemDeviceRoot();

// Makes a write to a pipe whose reader has gone fail instead of ending the
// process (no such signal on Windows).
void ignoreBrokenPipe();

// True when files can be created in folder.
bool folderWritable(const std::string& folder);

}  // namespace common
