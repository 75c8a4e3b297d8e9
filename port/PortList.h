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
// Lists afresh, describing only that port where the system allows it.
Serial findPort(const std::string& name);

}  // namespace RS232
