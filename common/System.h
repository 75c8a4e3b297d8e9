// The few process-wide services that differ between operating systems: the
// calling thread's priority, the program's own path, where devices are
// searched, and what a write to a vanished reader does. The platform halves
// are system_linux.cpp and system_win.cpp.
#pragma once

#include <ctime>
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

// Makes standard input and output carry bytes unchanged (Windows' C runtime
// would otherwise write a line feed as CR LF); nothing to do on Linux.
void useBinaryStandardStreams();

// The broken-down local time of a moment, thread-safe; false when the
// system cannot give it.
bool localTime(std::time_t moment, std::tm& local);

// True when files can be created in folder.
bool folderWritable(const std::string& folder);

// The system's text for one of its error codes (an errno on Linux, a
// GetLastError code on Windows), without a trailing line break.
std::string systemErrorText(int code);

}  // namespace common
