// varnod's own lines on standard error (the journal, under systemd), each
// written whole in one write (common::ErrorLine): the driver's lines go to
// the same place, and a line written in pieces would have them cut into it.
#pragma once

#include <string>

namespace varnod {

// Writes "varnod: " line and a line feed.
void tell(const std::string& line);

}  // namespace varnod
