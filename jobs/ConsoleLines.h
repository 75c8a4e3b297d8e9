// The TCU console's lines known by their shape alone: the acknowledgements
// that end a dialogue, and the radio frame reports the TCU writes at any
// moment, inside a dialogue too, which answer nothing.
#pragma once

#include <string>

namespace jobs {

// A line that begins with "#receive": the operation is complete.
bool isAcknowledge(const std::string& line);
// A line that begins with "#err".
bool isErrorAcknowledge(const std::string& line);

// The first bytes of a line that begin a report of the TCU's own ("#RX/12:05/
// ...", "#receive"): a colon among them is text, never the ":" prompt.
bool beginsReport(const std::string& partial);

// A whole radio frame line: "#", the direction (two characters: "RX" for a
// frame heard, "TX" for one sent), "/", the TCU's time "hh:mm", "/", and the
// rest. It belongs to the monitor only; no dialogue waits for it. The
// acknowledgements ("#receive", "#err") do not have this shape.
bool isRadioFrame(const std::string& line);

}  // namespace jobs
