// Linux only, below RS232::Serial: which other processes have a device open,
// read from /proc, so that a busy or shared port can name its holder.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace RS232 {

// "process 1234 (screen)" for the process that holds a whole-file lock
// (flock) on the device, or empty when /proc does not show one.
std::string lockHolder(const struct stat& device);

// The same text for every other process that has the device open, leaving
// out this process and, for a pseudo-terminal, the processes that hold its
// master side (they are the device's other end, not a competitor).
// Processes whose files this user may not read are not seen.
std::vector<std::string> otherOpeners(const struct stat& device);

}  // namespace RS232
