// Which other programs hold a serial port, so that a busy or shared port
// can name them ("process 1234 (screen)"). What the system shows of it is
// read in port_holders_linux.cpp (/proc) and port_holders_win.cpp.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace RS232 {

// The programs that hold the port: the one that has locked it, else every
// other one that has it open, joined by ", "; empty when none can be seen.
std::string portHolders(const std::string& portName);

// For each of the ports that programs besides this one have open without a
// lock: those programs, joined by ", " (ports nobody else has open are left
// out). One walk over the system's processes serves all the ports, so a
// port search pays for it once. stopped, when given, is asked between
// processes; the walk then ends with what it has found.
std::map<std::string, std::string> sharedPorts(const std::vector<std::string>& portNames,
                                               const std::function<bool()>& stopped = {});

}  // namespace RS232
