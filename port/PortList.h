// The machine's serial ports with their device descriptions; the listing
// itself is portlist_linux.cpp or portlist_win.cpp.
#pragma once

#include <string>
#include <vector>

#include "port/Serial.h"

namespace RS232 {

// Every present port, closed, initial settings, sorted by name in byte order.
std::vector<Serial> listPorts();
// The first listed port whose name equals name exactly; "Not found: " + name.
Serial findPort(const std::string& name);

}  // namespace RS232
